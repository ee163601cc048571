#pragma once
// Scenes of net game managers on loopback: a stand-in for the game that
// owns each manager (its roster, score sheet cells and game type loads,
// and the game's handling of the list events), and a log of every event a
// manager raises. Every wait is bounded.

#include "model/clsPlayers.h"
#include "net/clsNetGame.h"
#include "net/clsNetGameHost.h"
#include "tests/socket/SocketTestKit.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

namespace nettest {

using sockettest::waitFor;

class FakeGame : public QObject, public clsNetGameHost {
public:
    clsPlayers roster;
    QMap<QPair<int, int>, QString> cells;
    QStringList loadedGameTypes;
    QList<bool> diceResetValues;
    int nextPlayerCalls = 0;

    clsPlayers* NetPlayers() override { return &roster; }
    void NetCellText(int LineIndex, int CellIndex, const QString& Value) override
    {
        cells[{LineIndex, CellIndex}] = Value;
    }
    void NetLoadGameType(const QString& sFile) override { loadedGameTypes << sFile; }
    void NetDiceResetValue(bool b) override { diceResetValues << b; }
    void NetNextPlayer() override { ++nextPlayerCalls; }
};

// One program: its game stand-in and its manager, with every event logged
// as one line ("Connected", "Message Anna|Bert|hi", "Respond 500 Name not unique.").
struct Program {
    FakeGame game;
    clsNetGame net;
    QStringList log;

    explicit Program(const QString& name)
    {
        net.setName(name);
        net.setParentGame(&game);
        net.setLocalIP(QStringLiteral("127.0.0.1"));
        net.setRespondTimeout(3000);
        net.setSendTimeout(3000);
        const auto joined = [](const QStringList& l) { return l.join(u','); };
        QObject::connect(&net, &clsNetGame::Connected, [this] { log << "Connected"; });
        QObject::connect(&net, &clsNetGame::ErrorConnect, [this] { log << "ErrorConnect"; });
        QObject::connect(&net, &clsNetGame::Disconnect, [this] { log << "Disconnect"; });
        QObject::connect(&net, &clsNetGame::ClientAdded, [this] { log << "ClientAdded"; });
        QObject::connect(&net, &clsNetGame::StatusChanged, [this] { log << "StatusChanged"; });
        QObject::connect(&net, &clsNetGame::DebugEvent, [this](const QString& t) { log << "Debug " + t; });
        QObject::connect(&net, &clsNetGame::ClientClosed, [this](int i) { log << QString("ClientClosed %1").arg(i); });
        QObject::connect(&net, &clsNetGame::Respond,
                         [this](int n, const QString& t) { log << QString("Respond %1 %2").arg(n).arg(t); });
        QObject::connect(&net, &clsNetGame::Message, [this](const QString& s, const QString& r, const QString& m) {
            log << "Message " + s + "|" + r + "|" + m;
        });
        QObject::connect(&net, &clsNetGame::Dices, [this, joined](const QStringList& d) { log << "Dices " + joined(d); });
        QObject::connect(&net, &clsNetGame::PongRecived, [this](const QString& n) { log << "Pong " + n; });
        QObject::connect(&net, &clsNetGame::DataBroadCast, [this](const QString& d) { log << "BroadCast " + d; });
        QObject::connect(&net, &clsNetGame::DataRecived, [this](int i, const QString& d) {
            log << QString("Recived %1 %2").arg(i).arg(d);
        });
        // What the game does with the lists.
        QObject::connect(&net, &clsNetGame::ClientList, [this, joined](const QStringList& l) {
            net.setClientList(l);
            log << "ClientList " + joined(l);
        });
        QObject::connect(&net, &clsNetGame::PlayerList, [this, joined](const QStringList& l, bool reset) {
            if (reset) {
                game.roster.ClearPlayers();
                for (qsizetype i = 0; i + 1 < l.size(); i += 2)
                    game.roster.setPlayerLocal(game.roster.AddPlayer(l[i]), l[i + 1] == u"-1");
            }
            log << "PlayerList " + joined(l) + (reset ? " reset" : "");
        });
    }

    bool has(const QString& entry) const { return log.contains(entry); }
    // The last logged entry that starts with prefix, or an empty text.
    QString last(const QString& prefix) const
    {
        for (qsizetype i = log.size() - 1; i >= 0; --i)
            if (log[i].startsWith(prefix))
                return log[i];
        return {};
    }
    qsizetype count(const QString& prefix) const
    {
        return std::count_if(log.begin(), log.end(), [&](const QString& e) { return e.startsWith(prefix); });
    }
    bool waitLogged(const QString& entry, int ms = sockettest::Timeout)
    {
        return waitFor([&] { return has(entry); }, ms);
    }
};

// A host listening on a free port of 127.0.0.1.
struct Host : Program {
    explicit Host(const QString& name = QStringLiteral("Host")) : Program(name) { net.StartServer(0); }
    int port() const { return net.PrimarySocket()->LocalPort(); }
};

// A client that has connected to the host and had its HELO answered.
inline std::unique_ptr<Program> join(Host& host, const QString& name)
{
    auto client = std::make_unique<Program>(name);
    client->net.Connect(QStringLiteral("127.0.0.1"), host.port());
    Program* c = client.get();
    waitFor([c] { return c->has("Connected") || c->has("ErrorConnect"); });
    // Lets the host's lists, sent right behind the reply, arrive too.
    if (c->has("Connected"))
        waitFor([c] { return c->count("PlayerList") > 0; });
    return client;
}

// Lets events run for a short while: for checks that something does not arrive.
inline void settle(int ms = 100)
{
    waitFor([] { return false; }, ms);
}

} // namespace nettest

// The net game manager: a real host and real clients on loopback, all in
// this process and one event loop.
#include <gtest/gtest.h>

#include "NetTestKit.h"
#include "TestFiles.h"
#include "net/clsCommands.h"
#include "support/ScriptAccess.h"
#include "support/modStrings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

// Defined with the line format's tests, in the same test program.
void PrintTo(const QString& text, std::ostream* os);

using namespace nettest;
using sockettest::RawPeer;

namespace {

QString built(const char* word, const QList<clsCommands::Argument>& arguments = {})
{
    return clsCommands::BuildLine(QString::fromLatin1(word), arguments);
}

// The lines a raw peer has received so far, appended to lines.
void readLines(RawPeer& peer, QByteArray& pending, QStringList& lines, bool* closed = nullptr)
{
    lines += clsCommands::Frame(pending, peer.read(closed)).lines;
}

} // namespace

TEST(NetGame, StartServerAnnouncesItselfAlone)
{
    Program host(QStringLiteral("Host"));
    host.net.StartServer(0);
    EXPECT_EQ(host.log, (QStringList{"ClientList Host", "Debug Server started"}));
    EXPECT_EQ(host.net.NetType(), 0);
    EXPECT_GT(host.net.PrimarySocket()->LocalPort(), 0);
}

// Registration: the reply to HELO, the lists each side then holds, and the
// refusals, each of which leaves the connection open and nameless.
TEST(NetGame, RegistrationAndTheRefusedNames)
{
    Host host;
    host.net.AddPlayer(QStringLiteral("Hana"));
    auto anna = join(host, QStringLiteral("Anna"));
    ASSERT_TRUE(anna->has("Connected"));
    EXPECT_TRUE(anna->net.isConnected());
    EXPECT_TRUE(anna->has("Respond 200 Name ok."));
    EXPECT_EQ(anna->last("ClientList"), "ClientList Host,Anna");
    EXPECT_EQ(anna->last("PlayerList"), "PlayerList Hana,0 reset");
    EXPECT_TRUE(host.has("ClientAdded"));
    EXPECT_EQ(host.last("ClientList"), "ClientList Host,Anna");

    struct Case {
        const char* name;
        const char* reply;
    };
    const Case refused[] = {
        {"Anna", "Respond 500 Name not unique."},
        {"A,B", "Respond 500 Name must not contain a comma."},
        // The host's players have the host's name as their source.
        {"Host", "Respond 500 Name not unique."},
    };
    std::vector<std::unique_ptr<Program>> others; // kept connected
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const qsizetype hostListsBefore = host.count("ClientList");
        others.push_back(join(host, QString::fromLatin1(c.name)));
        Program* other = others.back().get();
        EXPECT_TRUE(other->has("ErrorConnect"));
        EXPECT_FALSE(other->net.isConnected());
        EXPECT_EQ(other->last("Respond"), c.reply);
        settle(50);
        EXPECT_EQ(other->count("ClientList"), 0) << "a refused client hears no list";
        EXPECT_EQ(host.count("ClientList"), hostListsBefore) << "no list is sent anew";
    }

    // Names compare with letter case; the refused connections stay, nameless.
    auto lower = join(host, QStringLiteral("anna"));
    EXPECT_TRUE(lower->has("Connected"));
    EXPECT_EQ(lower->last("ClientList"), "ClientList Host,Anna,,,,anna");
    EXPECT_EQ(host.net.ClientCount(), 5);
    EXPECT_EQ(host.net.FindClient(QStringLiteral("anna")), 4);
    EXPECT_EQ(host.net.FindClient(QStringLiteral("")), -1);
}

// The roster travels as the host's player list, flagged per receiver; the
// host decides on every add and remove.
TEST(NetGame, PlayersAddedAndRemovedThroughTheHost)
{
    Host host;
    host.net.AddPlayer(QStringLiteral("Hana"));
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));

    anna->net.AddPlayer(QStringLiteral("Bob"));
    ASSERT_TRUE(anna->waitLogged("Respond 200 Player added."));
    EXPECT_EQ(host.game.roster.PlayerSource(1), "Anna");
    EXPECT_EQ(host.last("PlayerList"), "PlayerList Hana,-1,Bob,0");
    ASSERT_TRUE(bert->waitLogged("PlayerList Hana,0,Bob,0 reset"));
    EXPECT_EQ(anna->last("PlayerList"), "PlayerList Hana,0,Bob,-1 reset");
    EXPECT_TRUE(anna->game.roster.PlayerLocal(1));

    struct Case {
        const char* name;
        const char* reply;
    };
    const Case refused[] = {
        {"hana", "Respond 503 Player name not unique."},
        {"x,y", "Respond 503 Player name must not contain a comma."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        anna->net.AddPlayer(QString::fromLatin1(c.name));
        EXPECT_TRUE(anna->waitLogged(c.reply));
    }
    EXPECT_EQ(host.game.roster.PlayerCount(), 2);

    // Bert does not play Bob: his own manager sends nothing, and a line he
    // sends anyway is refused.
    const qsizetype hostLines = host.count("Recived");
    bert->net.RemovePlayer(1);
    settle(50);
    EXPECT_EQ(host.count("Recived"), hostLines);
    bert->net.Broadcast(built("REMOVEPLAYER", {1}));
    EXPECT_TRUE(bert->waitLogged("Respond 420 Player not authorized"));
    EXPECT_EQ(host.game.roster.PlayerCount(), 2);

    const qsizetype bertLists = bert->count("PlayerList");
    anna->net.RemovePlayer(1);
    ASSERT_TRUE(waitFor([&] { return bert->count("PlayerList") > bertLists; }));
    EXPECT_EQ(bert->last("PlayerList"), "PlayerList Hana,0 reset");
    EXPECT_EQ(host.game.roster.PlayerCount(), 1);
}

// A throw and an entry reach everybody but the program where they were
// made, the host included; the start of the game reaches every client.
TEST(NetGame, DicesAndQuerryAreRelayedToTheOthers)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));
    anna->net.setNetStatus(1);

    const qsizetype hostLines = host.count("Recived");
    anna->net.SendDices(QStringLiteral("3,255"));
    settle(50);
    EXPECT_EQ(host.count("Recived"), hostLines) << "no DICES before the game runs";

    // Ann (Anna's) has the turn; Ben (Bert's) waits.
    anna->net.AddPlayer(QStringLiteral("Ann"));
    bert->net.AddPlayer(QStringLiteral("Ben"));
    ASSERT_TRUE(waitFor([&] { return host.game.roster.PlayerCount() == 2; }));
    host.game.roster.setCurrentPlayer(0);
    host.net.setNetStatus(2);
    ASSERT_TRUE(anna->waitLogged("StatusChanged"));
    ASSERT_TRUE(bert->waitLogged("StatusChanged"));
    EXPECT_EQ(anna->net.NetStatus(), 2);

    // Out of turn, a participant's dice and entries go nowhere.
    bert->net.SendDices(QStringLiteral("1,0"));
    bert->net.SendQuerry(4, 2, QStringLiteral("99"));
    bert->net.Broadcast(QStringLiteral("PING"));
    ASSERT_TRUE(bert->waitLogged("Pong "));
    EXPECT_FALSE(host.has("Dices 1,0"));
    EXPECT_TRUE(host.game.cells.isEmpty());

    anna->net.SendDices(QStringLiteral("3,255,4,0"));
    ASSERT_TRUE(bert->waitLogged("Dices 3,255,4,0"));
    EXPECT_TRUE(host.has("Dices 3,255,4,0"));

    anna->net.SendQuerry(5, 2, QStringLiteral("18"));
    ASSERT_TRUE(waitFor([&] { return bert->game.cells.value({5, 2}) == "18"; }));
    EXPECT_EQ(host.game.cells.value({5, 2}), "18");

    // The host's own throw goes to every client.
    host.net.SendDices(QStringLiteral("6,0"));
    ASSERT_TRUE(anna->waitLogged("Dices 6,0"));
    ASSERT_TRUE(bert->waitLogged("Dices 6,0"));
    EXPECT_FALSE(anna->has("Dices 3,255,4,0")) << "the sender does not get its own throw back";
    EXPECT_TRUE(anna->game.cells.isEmpty());

    // A client relays nothing: the lines it gets end with it.
    const qsizetype hostBefore = host.count("Recived");
    host.net.SendQuerry(1, 1, QStringLiteral("7"));
    ASSERT_TRUE(waitFor([&] { return anna->game.cells.value({1, 1}) == "7"; }));
    settle(50);
    EXPECT_EQ(host.count("Recived"), hostBefore);
}

TEST(NetGame, PrivateMessagesAreRoutedUnderTheSendersOwnName)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));

    // Anna claims to be Bert; the host puts her own name in.
    anna->net.Broadcast(built("PRIVMSG", {QStringLiteral("Bert"), QStringLiteral("Bert"), QStringLiteral("hi")}));
    ASSERT_TRUE(bert->waitLogged("Message Anna|Bert|hi"));
    EXPECT_TRUE(anna->waitLogged("Respond 200 Message sent."));
    EXPECT_TRUE(host.has("Message Anna|Bert|hi"));
    EXPECT_FALSE(anna->has("Message Anna|Bert|hi"));

    anna->net.SendMessage(QStringLiteral("to all"), QString());
    EXPECT_TRUE(bert->waitLogged("Message Anna||to all"));
    EXPECT_TRUE(anna->waitLogged("Message Anna||to all")) << "the sender gets a public message too";

    anna->net.SendMessage(QStringLiteral("hello host"), QStringLiteral("Host"));
    EXPECT_TRUE(anna->waitLogged("Respond 501 User not found."));
    EXPECT_TRUE(host.has("Message Anna|Host|hello host"));

    host.net.SendMessage(QStringLiteral("yo"), QStringLiteral("Bert"));
    EXPECT_TRUE(host.has("Message Host|Bert|yo"));
    EXPECT_TRUE(bert->waitLogged("Message Host|Bert|yo"));
    settle(50);
    EXPECT_FALSE(anna->has("Message Host|Bert|yo"));
}

// A client leaves from the last slot: the game still reads its name in
// ClientClosed, its players drop out, the others get both lists anew, and
// the next client takes the freed slot, empty.
TEST(NetGame, AClientLeavesAndItsSlotIsTakenAgain)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));
    bert->net.AddPlayer(QStringLiteral("Bob"));
    ASSERT_TRUE(bert->waitLogged("Respond 200 Player added."));

    QString nameInEvent;
    QObject::connect(&host.net, &clsNetGame::ClientClosed,
                     [&](int i) { nameInEvent = host.net.Clients(i) ? host.net.Clients(i)->Name() : "none"; });
    bert->net.CloseConnection();
    ASSERT_TRUE(host.waitLogged("ClientClosed 1"));
    EXPECT_EQ(nameInEvent, "Bert");
    EXPECT_TRUE(host.game.roster.PlayerDisabled(0));
    // A free slot is not listed.
    EXPECT_EQ(host.last("ClientList"), "ClientList Host,Anna");
    EXPECT_TRUE(anna->waitLogged("ClientList Host,Anna"));
    EXPECT_EQ(host.net.Clients(1)->Name(), "");
    EXPECT_EQ(host.net.FindClient(QStringLiteral("Bert")), -1);

    auto cara = join(host, QStringLiteral("Bert"));
    EXPECT_TRUE(cara->has("Connected")) << "the former client's name is not held against the next one";
    EXPECT_EQ(host.net.ClientCount(), 2);
    EXPECT_EQ(host.net.FindClient(QStringLiteral("Bert")), 1);
}

TEST(NetGame, TheHostClosingDisconnectsEveryClient)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));
    host.net.CloseConnection();
    EXPECT_EQ(host.net.ClientCount(), 0);
    EXPECT_TRUE(anna->waitLogged("Disconnect"));
    EXPECT_TRUE(bert->waitLogged("Disconnect"));
    EXPECT_FALSE(anna->net.isConnected());
    // A send on the closed link is dropped.
    anna->net.SendMessage(QStringLiteral("anyone?"), QString());
}

// The wait for the reply to HELO ends at its timeout, or at once when the
// host closes; either way the client goes on as refused. The wait runs
// inside the connect event, so the peer acts from a timer.
TEST(NetGame, AHeloThatIsNeverAnswered)
{
    struct Case {
        const char* what;
        bool peerCloses;
    };
    for (const Case& c : {Case{"silent host", false}, Case{"host that closes", true}}) {
        SCOPED_TRACE(c.what);
        RawPeer silent;
        const int port = silent.listen();
        QByteArray heard;
        if (c.peerCloses)
            QTimer::singleShot(200, [&] {
                silent.fd = ::accept4(silent.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                heard = silent.read();
                silent.close();
            });
        Program client(QStringLiteral("Anna"));
        client.net.setRespondTimeout(c.peerCloses ? 5000 : 200);
        QElapsedTimer clock;
        clock.start();
        client.net.Connect(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(client.waitLogged("ErrorConnect"));
        EXPECT_LT(clock.elapsed(), 3000);
        EXPECT_FALSE(client.net.isConnected());
        if (c.peerCloses) {
            EXPECT_EQ(heard, "HELO \"Anna\"\r\n");
            EXPECT_TRUE(client.has("Disconnect"));
        }
    }
}

// A send waited for whose completion never comes: the client reads nothing,
// so the host's send buffer stays full, and the wait gives up at its timeout.
TEST(NetGame, ASendWaitEndsAtItsTimeout)
{
    Host host;
    host.net.setSendTimeout(200);
    RawPeer stuck;
    ASSERT_TRUE(stuck.connectTo(host.port()));
    ASSERT_TRUE(waitFor([&] { return host.net.ClientCount() == 1; }));
    host.net.Broadcast(QString(4 << 20, u'x')); // more than the socket buffers take
    QElapsedTimer clock;
    clock.start();
    host.net.Broadcast(QStringLiteral("PING"), QString(), true);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_LT(clock.elapsed(), 2000);
}

// A wait beneath a script's call (a member that sends and waits) runs the
// program's events: what they do is the program's own, not the script's,
// so a game type the network brings meanwhile is saved as the program saves
// it. The call goes on as a script's afterwards.
TEST(NetGame, EventsDuringAWaitAreNoPartOfTheScriptsCall)
{
    Host host;
    host.net.setSendTimeout(200);
    RawPeer stuck;
    ASSERT_TRUE(stuck.connectTo(host.port()));
    ASSERT_TRUE(waitFor([&] { return host.net.ClientCount() == 1; }));
    host.net.Broadcast(QString(4 << 20, u'x')); // fills the socket buffers: the next send waits

    const nelvo::ScriptCallScope scriptCall;
    std::optional<bool> scriptDuringWait;
    QTimer::singleShot(0, [&] { scriptDuringWait = nelvo::ScriptCallScope::active(); });
    host.net.Broadcast(QStringLiteral("PING"), QString(), true);
    ASSERT_TRUE(scriptDuringWait.has_value()) << "the event ran during the wait";
    EXPECT_FALSE(*scriptDuringWait);
    EXPECT_TRUE(nelvo::ScriptCallScope::active());
}

// What the host answers a raw peer: nothing before HELO, 400 for the
// commands only a client acts on; a line without end closes the connection.
TEST(NetGame, TheHostsAnswersOnTheWire)
{
    Host host;
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(host.port()));
    QByteArray pending;
    QStringList lines;
    peer.send("ADDPLAYER \"Eve\"\r\nHELO \"Raw\"\r\n");
    ASSERT_TRUE(waitFor([&] { readLines(peer, pending, lines); return lines.size() >= 3; }));
    EXPECT_EQ(lines, (QStringList{"Stat 200, \"Name ok.\"", "CLIENTLIST \"Host,Raw\"", "PLAYERLIST \"\""}));
    EXPECT_EQ(host.game.roster.PlayerCount(), 0) << "an unregistered connection adds no player";

    lines.clear();
    for (const char* l : {"GAMETYPE \"x.gtf\"", "STATUSCHANGED 2", "CLIENTLIST \"a\"", "SENDFILE \"x.gtf\", False"})
        peer.send(QByteArray(l) + "\r\n");
    ASSERT_TRUE(waitFor([&] { readLines(peer, pending, lines); return lines.size() >= 4; }));
    EXPECT_EQ(lines, QStringList(4, "Stat 400, \"Premission denied\""));
    EXPECT_EQ(host.net.NetStatus(), 0);

    peer.send(QByteArray(clsCommands::MaxLineBytes + 10, 'a'));
    ASSERT_TRUE(host.waitLogged("ClientClosed 0"));
    bool closed = false;
    EXPECT_TRUE(waitFor([&] { peer.read(&closed); return closed; }));
}

// A game type file travels in sections and is rebuilt byte for byte, only
// inside the program's folder and only as a ".gtf" file.
TEST(NetGame, AGameTypeFileTravelsIntoTheProgramsFolderOnly)
{
    QTemporaryDir hostDir, clientDir;
    ASSERT_TRUE(hostDir.isValid() && clientDir.isValid());
    QByteArray content;
    for (int i = 0; i < 2500; ++i)
        content += char(i % 256);
    content += "\r\n\"quoted\"";
    const QString source = hostDir.filePath("Yacht.gtf");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    anna->net.setProgramFolder(clientDir.path());
    const QString received = QDir(clientDir.path()).filePath("Yacht.gtf");

    for (const bool toAll : {true, false}) {
        SCOPED_TRACE(toAll ? "to every client" : "to one connection");
        QFile::remove(received);
        host.net.SendFile(toAll ? nullptr : host.net.Clients(0), source, toAll);
        ASSERT_TRUE(waitFor([&] { return QFileInfo(received).size() == content.size(); }));
        QFile r(received);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        EXPECT_EQ(r.readAll(), content);
    }

    // Names from the host are reduced to their bare name; other kinds of file are refused.
    const auto send = [&](const QString& name, int index, const QByteArray& bytes) {
        host.net.Broadcast(built("SENDFILE", {name, false}));
        host.net.Broadcast(built("WRITEFILE", {index, modStrings::HexEncode(QString::fromLatin1(bytes))}));
        host.net.Broadcast(QStringLiteral("PING"));
    };
    send(QStringLiteral("..\\x.gtf"), 1, "ab");
    send(QStringLiteral("../../y.GTF"), 1, "cd");
    send(QStringLiteral("x.lpk"), 1, "ef");
    send(QStringLiteral("w.gtf"), int(clsNetGame::MaxReceivedFile) - 1, "ij"); // ends at 1 MiB exactly
    send(QStringLiteral("z.gtf"), int(clsNetGame::MaxReceivedFile), "kl");     // would pass it
    // The system ends a name at a NUL: "v" must not be written.
    send(QStringLiteral("v\x02") + QChar(0) + QStringLiteral(".gtf"), 1, "op");
    send(QStringLiteral("u\n.gtf"), 1, "qr");
    // Qt reads a path that begins with ":" as one of its resources: the name is a file all the same.
    send(QStringLiteral("\\:r.gtf"), 1, "st");
    // Lines are handled in order: once the last PING is in, so is every section.
    ASSERT_TRUE(waitFor([&] { return anna->log.filter("Recived -1 PING").size() == 8; }));
    // A link of that name is replaced, not written through.
    const QString outside = hostDir.filePath("outside.gtf");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::link(outside, QDir(clientDir.path()).filePath("link.gtf")));
    send(QStringLiteral("link.gtf"), 1, "mn");
    ASSERT_TRUE(waitFor([&] { return anna->log.filter("Recived -1 PING").size() == 9; }));
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    EXPECT_FALSE(QFileInfo(QDir(clientDir.path()).filePath("link.gtf")).isSymLink());

    QStringList files = QDir(clientDir.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{":r.gtf", "Yacht.gtf", "link.gtf", "w.gtf", "x.gtf", "y.GTF"}));
    EXPECT_EQ(testfiles::readAll(clientDir.path() + "/:r.gtf"), "st");
    EXPECT_EQ(QFileInfo(QDir(clientDir.path()).filePath("w.gtf")).size(), clsNetGame::MaxReceivedFile);
    EXPECT_FALSE(QFileInfo::exists(QDir(clientDir.path()).filePath("x.lpk")));
    EXPECT_FALSE(QFileInfo::exists(QDir(clientDir.path()).filePath("../x.gtf")));
    EXPECT_FALSE(QFileInfo::exists(QDir(clientDir.path()).filePath("../y.GTF")));
}

TEST(NetGame, FileSectionWalksTheFileIn1024ByteSteps)
{
    QTemporaryDir dir;
    struct Case {
        int size;
        QList<int> starts;
    };
    for (const Case& c : {Case{2048, {1, 1025}}, Case{1500, {1, 1025}}, Case{0, {}}}) {
        SCOPED_TRACE(c.size);
        const QString path = dir.filePath(QString("f%1").arg(c.size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(c.size, 'A'));
        f.close();
        clsNetGame net;
        QList<int> starts;
        int index = 1;
        for (QString s = net.FileSection(path, index); !s.isEmpty(); s = net.FileSection(path, index))
            starts << std::get<qint32>(clsCommands::Parse(s)->arguments[0]);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(index, c.size + 1);
    }
}

// What the host tells the clients at the start of a game and at each turn,
// and who may end a turn.
TEST(NetGame, SettingsTurnsAndWhoMayFinishATurn)
{
    QTemporaryDir folder;
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));
    anna->net.setProgramFolder(folder.path());
    anna->net.AddPlayer(QStringLiteral("Ann"));
    bert->net.AddPlayer(QStringLiteral("Ben"));
    ASSERT_TRUE(waitFor([&] { return anna->game.roster.PlayerCount() == 2 && bert->game.roster.PlayerCount() == 2; }));

    host.net.SetSettings(QStringLiteral("Yacht.gtf"), true);
    host.net.Broadcast(built("GAMETYPE", {QStringLiteral("..\\..\\etc/Evil.gtf")}));
    host.net.Broadcast(built("GAMETYPE", {QStringLiteral("up/..")}));
    host.net.Broadcast(built("GAMETYPE", {QStringLiteral("English.lpk")})); // only game type files
    host.net.Broadcast(built("GAMETYPE", {QStringLiteral(".gtf")}));
    host.net.Broadcast(built("NEXTPLAYER", {1, 3, true}));
    ASSERT_TRUE(waitFor([&] { return anna->game.roster.CurrentPlayer() == 1; }));
    EXPECT_EQ(anna->game.loadedGameTypes,
              (QStringList{QDir(folder.path()).filePath("Yacht.gtf"), QDir(folder.path()).filePath("Evil.gtf")}));
    EXPECT_EQ(anna->game.diceResetValues, QList<bool>{true});
    EXPECT_EQ(anna->game.roster.PlayerThrows(), 3);
    EXPECT_TRUE(anna->game.roster.JustChanged());

    // Ben (Bert's) has the turn at the host: only Bert may end it.
    host.game.roster.setCurrentPlayer(1);
    host.net.setNetStatus(2);
    ASSERT_TRUE(anna->waitLogged("StatusChanged"));
    EXPECT_TRUE(bert->net.LocalPlayer());
    EXPECT_FALSE(anna->net.LocalPlayer());
    EXPECT_FALSE(host.net.LocalPlayer());
    anna->net.Broadcast(QStringLiteral("PLAYERFINISHED"));
    anna->net.Broadcast(QStringLiteral("PING"));
    ASSERT_TRUE(anna->waitLogged("Pong "));
    EXPECT_EQ(host.game.nextPlayerCalls, 0);
    bert->net.Broadcast(QStringLiteral("PLAYERFINISHED"));
    EXPECT_TRUE(waitFor([&] { return host.game.nextPlayerCalls == 1; }));

    // Writing the status at a client tells nobody.
    const qsizetype hostLines = host.count("Recived");
    anna->net.setNetStatus(2);
    EXPECT_EQ(anna->count("StatusChanged"), 2);
    settle(50);
    EXPECT_EQ(host.count("Recived"), hostLines);
}

// A broadcast leaves out the client named, and without a name reaches every
// client, one that has not registered too; an empty line goes nowhere.
TEST(NetGame, BroadcastReachesTheChosenClients)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));
    RawPeer nameless;
    ASSERT_TRUE(nameless.connectTo(host.port()));
    ASSERT_TRUE(waitFor([&] { return host.net.ClientCount() == 3; }));

    host.net.Broadcast(QString());
    EXPECT_EQ(host.count("BroadCast"), 0);

    host.net.Broadcast(built("DICES", {QStringLiteral("1")}), QStringLiteral("Anna"));
    host.net.Broadcast(built("DICES", {QStringLiteral("2")}));
    QByteArray pending;
    QStringList lines;
    ASSERT_TRUE(waitFor([&] { readLines(nameless, pending, lines); return lines.size() == 2; }));
    EXPECT_EQ(lines, (QStringList{"DICES \"1\"", "DICES \"2\""}));
    ASSERT_TRUE(bert->waitLogged("Dices 2"));
    EXPECT_TRUE(bert->has("Dices 1"));
    ASSERT_TRUE(anna->waitLogged("Dices 2"));
    EXPECT_FALSE(anna->has("Dices 1"));
}

TEST(NetGame, PingPongAndKick)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    host.net.SendPing(host.net.Clients(0));
    EXPECT_TRUE(host.net.Clients(0)->PingWaiting());
    EXPECT_TRUE(host.waitLogged("Pong Anna"));
    anna->net.SendPing(nullptr);
    EXPECT_TRUE(anna->waitLogged("Pong "));

    host.net.KillClient(0);
    EXPECT_TRUE(anna->waitLogged("Disconnect"));
    EXPECT_TRUE(host.waitLogged("ClientClosed 0"));
    EXPECT_EQ(host.last("ClientList"), "ClientList Host");
}

// The waits let events run: a client that leaves while the host waits for
// a send, and a ClientClosed handler that empties the table inside that
// wait, must leave the broadcast to finish cleanly.
TEST(NetGame, ClientsLeavingWhileTheHostWaitsForASend)
{
    Host host;
    auto anna = join(host, QStringLiteral("Anna"));
    auto bert = join(host, QStringLiteral("Bert"));
    auto cara = join(host, QStringLiteral("Cara"));
    QObject::connect(&host.net, &clsNetGame::ClientClosed, [&](int i) {
        if (i == 2)
            host.net.KillClients();
    });
    QTimer::singleShot(0, [&] { bert->net.CloseConnection(); });
    QTimer::singleShot(0, [&] { cara->net.CloseConnection(); });
    host.net.SetSettings(QStringLiteral("Yacht.gtf"), false);
    EXPECT_EQ(host.net.ClientCount(), 0);
    EXPECT_TRUE(anna->waitLogged("Disconnect"));
    EXPECT_TRUE(anna->has("Recived -1 GAMETYPE \"Yacht.gtf\""));
}

// A host whose line never ends is dropped like a closed one.
TEST(NetGame, AClientDropsAHostThatSendsALineWithoutEnd)
{
    RawPeer host;
    const int port = host.listen();
    QTimer::singleShot(100, [&] {
        host.fd = ::accept4(host.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        host.send("Stat 200, \"Name ok.\"\r\n");
    });
    Program client(QStringLiteral("Anna"));
    client.net.Connect(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(client.waitLogged("Connected"));
    host.send(QByteArray(clsCommands::MaxLineBytes + 10, 'a'));
    ASSERT_TRUE(client.waitLogged("Disconnect"));
    EXPECT_FALSE(client.net.isConnected());
    EXPECT_EQ(client.net.PrimarySocket(), nullptr);
    bool closed = false;
    EXPECT_TRUE(waitFor([&] { host.read(&closed); return closed; }));
}

#include "net/clsNetGame.h"

#include "model/clsPlayers.h"
#include "net/clsCommands.h"
#include "net/clsNetGameHost.h"
#include "socket/clsSocket.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "support/Text.h"
#include "support/clsFileSystem.h"
#include "support/modStrings.h"
#include "vbscript/Error.h"

#include <QDir>

#include <algorithm>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

#include <cmath>

namespace {

using Args = QList<clsCommands::Argument>;

QString line(const char* word, const Args& arguments = {})
{
    return clsCommands::BuildLine(QString::fromLatin1(word), arguments);
}

// The receivers split lists at every comma, whatever the quotes; nothing
// gives no pieces at all rather than one empty one.
QStringList pieces(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(u',');
}

// A participant's name is a player's source.
void checkParticipantName(const QString& name, const QString& source)
{
    nelvo::checkScriptCap(name.size(), nelvo::caps::PlayerName, "characters in a participant's name", source);
}

int secondsSinceMidnight()
{
    return int(std::lround(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
}

const QString kDenied = QStringLiteral("Premission denied");

} // namespace

// The command set: each handler does what its row of the command table
// says for the role this program plays. A reply goes back on the connection
// the line came on; a relay goes to every other client, without waiting.
class clsNetGame::CommandSet : public clsCommandHandler {
public:
    explicit CommandSet(clsNetGame& game) : g(game) {}

    void Helo(clsConnection* c, const QString& sName) override
    {
        if (!g.isHost())
            return;
        // A name travels in comma-separated lists, and an empty one is what
        // an unregistered connection has.
        if (sName.isEmpty())
            return reply(c, 500, QStringLiteral("Name must not be empty."));
        if (sName.contains(u','))
            return reply(c, 500, QStringLiteral("Name must not contain a comma."));
        // The host's own name too: a player's source names the program that
        // plays him, and the host's players have the host's name.
        if (sName == g.name_)
            return reply(c, 500, QStringLiteral("Name not unique."));
        for (int i = 0; i < g.ClientCount(); ++i)
            if (g.inUse(i) && g.clients_[i] != c && g.clients_[i]->Name() == sName)
                return reply(c, 500, QStringLiteral("Name not unique."));
        c->setName(sName);
        reply(c, 200, QStringLiteral("Name ok."));
        g.InvokeEvent(5, {});
        g.UpdateClientList();
        g.UpdatePlayerList();
    }

    void Ping(clsConnection* c) override { c->SendData(QStringLiteral("PONG")); }

    void Pong(clsConnection* c) override { g.InvokeEvent(6, {g.isHost() ? c->Name() : QString()}); }

    void Stat(clsConnection*, int Number, const QString& sMessage) override { g.InvokeEvent(3, {Number, sMessage}); }

    void AddPlayer(clsConnection* c, const QString& sName) override
    {
        if (!g.isHost() || !registered(c))
            return;
        clsPlayers* players = g.players();
        if (!players)
            return;
        if (sName.isEmpty())
            return reply(c, 503, QStringLiteral("Player name must not be empty."));
        if (sName.contains(u','))
            return reply(c, 503, QStringLiteral("Player name must not contain a comma."));
        if (players->FindPlayer(sName) >= 0)
            return reply(c, 503, QStringLiteral("Player name not unique."));
        const int index = players->AddPlayer(sName);
        players->setPlayerSource(QVariant(index), c->Name());
        g.UpdatePlayerList();
        reply(c, 200, QStringLiteral("Player added."));
    }

    void RemovePlayer(clsConnection* c, int lngIndex) override
    {
        if (!g.isHost() || !registered(c))
            return;
        clsPlayers* players = g.players();
        const QString source = players && players->IsPlayer(lngIndex) ? players->PlayerSource(QVariant(lngIndex)) : QString();
        if (source.isEmpty() || source != c->Name())
            return reply(c, 420, QStringLiteral("Player not authorized"));
        g.RemovePlayer(lngIndex);
    }

    void Dices(clsConnection* c, const QString& sDices) override
    {
        if (g.isHost() && !hasTurn(c))
            return;
        // Shown here first, then relayed: the host's game answers a throw
        // with the lowered count, which the others must have before the
        // dice, or the count's line would open the turn again over them.
        g.InvokeEvent(1, {pieces(sDices)});
        if (g.isHost())
            g.Broadcast(line("DICES", {sDices}), c->Name(), false);
    }

    void Querry(clsConnection* c, int LineIndex, int CellIndex, const QString& Value) override
    {
        if (g.isHost() && !hasTurn(c))
            return;
        if (clsNetGameHost* host = g.host())
            host->NetCellText(LineIndex, CellIndex, Value);
        if (g.isHost())
            g.Broadcast(line("QUERRY", {LineIndex, CellIndex, Value}), c->Name(), false);
    }

    void PrivMsg(clsConnection* c, const QString& sSender, const QString& sReciver, const QString& sMessage) override
    {
        if (!g.isHost())
            return g.InvokeEvent(0, {sSender, sReciver, sMessage});
        if (registered(c))
            g.routeMessage(c, sReciver, sMessage); // under c's own name, whatever sSender says
    }

    void StatusChanged(clsConnection* c, int lngStatus) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        if (lngStatus >= 0 && lngStatus <= 2)
            g.setNetStatus(lngStatus);
    }

    void NextPlayer(clsConnection* c, int lngPlayer, int lngTurns, bool JustChanged) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        clsPlayers* players = g.players();
        if (!players)
            return;
        players->setCurrentPlayer(lngPlayer);
        players->setPlayerThrows(lngTurns);
        players->setJustChanged(JustChanged);
    }

    void PlayerFinished(clsConnection* c) override
    {
        if (!g.isHost() || !hasTurn(c))
            return;
        if (clsNetGameHost* host = g.host())
            host->NetNextPlayer();
    }

    void GameType(clsConnection* c, const QString& sGameType) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        // Only a game type file, as SENDFILE receives only those: the host
        // names the file it has just sent.
        const QString name = bareName(sGameType);
        clsNetGameHost* host = g.host();
        if (!isGameTypeFile(name) || g.programFolder_.isEmpty() || !host)
            return;
        host->NetLoadGameType(g.receivedPath(name));
    }

    void DiceResetValue(clsConnection* c, bool bDiceResetValue) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        if (clsNetGameHost* host = g.host())
            host->NetDiceResetValue(bDiceResetValue);
    }

    void ClientList(clsConnection* c, const QString& sList) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        g.clientList_ = pieces(sList);
        g.InvokeEvent(4, {g.clientList_});
    }

    void PlayerList(clsConnection* c, const QString& sList) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        g.InvokeEvent(2, {pieces(sList)});
    }

    // Only the host sends files: a client must not write into the host's folder.
    void SendFile(clsConnection* c, const QString& sFile, bool Append) override
    {
        if (g.isHost())
            return reply(c, 400, kDenied);
        g.receiveFile(sFile, Append);
    }

    void WriteFile(clsConnection*, int Index, const QString& Data) override
    {
        if (!g.isHost())
            g.writeFile(Index, Data);
    }

    void SendStat(clsConnection* c, int lngNumber, const QString& sMessage) override { reply(c, lngNumber, sMessage); }

private:
    static void reply(clsConnection* c, int number, const QString& text) { c->SendData(line("Stat", {number, text})); }
    // At the host, a connection acts only once its HELO has been accepted.
    static bool registered(const clsConnection* c) { return !c->Name().isEmpty(); }

    // Only the participant whose player has the turn throws, enters and
    // ends it; the host takes no such line from anybody else.
    bool hasTurn(const clsConnection* c) const
    {
        const clsPlayers* players = g.players();
        return registered(c) && players && players->IsPlayer(players->CurrentPlayer()) &&
               players->PlayerSource() == c->Name();
    }

    clsNetGame& g;
};

clsNetGame::clsNetGame(QObject* parent)
    : QObject(parent), commandSet_(std::make_unique<CommandSet>(*this))
{
    commands_ = new clsCommands(*commandSet_, this);
    hostLink_ = new clsConnection(-1, nullptr, this);
}

clsNetGame::~clsNetGame()
{
    // The children go after this body; none of them may report back to a half-destroyed manager.
    for (clsConnection* c : std::as_const(clients_))
        c->setTrapper(nullptr);
    if (primary_)
        QObject::disconnect(primary_, nullptr, this, nullptr);
}

void clsNetGame::setParentGame(QObject* game)
{
    parentGame_ = game;
}

void clsNetGame::setName(const QString& value)
{
    checkParticipantName(value, QStringLiteral("clsNetGame.Name"));
    name_ = value;
}

void clsNetGame::setClientList(const QStringList& value)
{
    const QString source = QStringLiteral("clsNetGame.ClientList");
    nelvo::checkScriptCap(value.size(), nelvo::caps::Participants, "participants in the client list", source);
    for (const QString& name : value)
        checkParticipantName(name, source);
    clientList_ = value;
}

clsNetGameHost* clsNetGame::host() const
{
    return dynamic_cast<clsNetGameHost*>(parentGame_.data());
}

clsPlayers* clsNetGame::players() const
{
    clsNetGameHost* h = host();
    return h ? h->NetPlayers() : nullptr;
}

bool clsNetGame::inUse(int Index) const
{
    return IsClient(Index) && clients_[Index]->Socket();
}

clsConnection* clsNetGame::Clients(int Index) const
{
    return IsClient(Index) ? clients_[Index] : nullptr;
}

void clsNetGame::setClients(int Index, clsConnection* vNewObject)
{
    if (!IsClient(Index) || !vNewObject || vNewObject == clients_[Index])
        return;
    clsConnection* old = std::exchange(clients_[Index], vNewObject);
    vNewObject->setParent(this);
    old->setTrapper(nullptr);
    old->deleteLater();
}

void clsNetGame::setNetStatus(int value)
{
    netStatus_ = value;
    if (isHost() && value == 2)
        Broadcast(line("STATUSCHANGED", {value}), QString(), false);
    emit StatusChanged();
}

// --- Setting up ---------------------------------------------------------

void clsNetGame::releasePrimary()
{
    hostLink_->setSocket(nullptr);
    if (!primary_)
        return;
    clsSocket* socket = primary_;
    primary_ = nullptr;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    closeQuietly(socket);
    // Deferred: this may run inside one of the socket's own events.
    socket->deleteLater();
}

void clsNetGame::closeQuietly(clsSocket* socket)
{
    try {
        socket->CloseSocket();
    } catch (const vbs::Error&) {
    }
}

void clsNetGame::StartServer(int Port)
{
    CloseConnection();
    primary_ = new clsSocket(this);
    netType_ = 0;
    connected_ = false;
    connect(primary_, &clsSocket::OnConnectionRequest, this, &clsNetGame::onConnectionRequest);
    connect(primary_, &clsSocket::OnError, this,
            [this](qint16 Number, const QString& Description, int, const QString&, const QString&, int, bool&) {
                emit SocketError(Number, Description);
            });
    try {
        if (localIP_.isEmpty())
            primary_->setLocalPort(Port);
        else
            primary_->Bind(Port, localIP_);
        primary_->Listen();
    } catch (const vbs::Error& e) {
        emit SocketError(e.number(), QString::fromStdString(e.description()));
        return;
    }
    UpdateClientList();
    emit DebugEvent(QStringLiteral("Server started"));
}

void clsNetGame::Connect(const QString& sServer, int Port)
{
    CloseConnection();
    primary_ = new clsSocket(this);
    netType_ = 1;
    connected_ = false;
    primaryBuffer_.clear();
    hostLink_->setSocket(primary_);
    clsSocket* socket = primary_;
    connect(socket, &clsSocket::OnConnect, this, &clsNetGame::onPrimaryConnect);
    connect(socket, &clsSocket::OnDataArrival, this, &clsNetGame::onPrimaryData);
    connect(socket, &clsSocket::OnClose, this, &clsNetGame::onPrimaryClose);
    connect(socket, &clsSocket::OnSendComplete, this, [this, socket] { onSendComplete(socket); });
    connect(socket, &clsSocket::OnError, this,
            [this](qint16 Number, const QString& Description, int, const QString&, const QString&, int, bool&) {
                emit SocketError(Number, Description);
            });
    try {
        socket->Connect(sServer, Port);
    } catch (const vbs::Error& e) {
        emit SocketError(e.number(), QString::fromStdString(e.description()));
        return;
    }
    emit DebugEvent(QStringLiteral("Connecting"));
}

void clsNetGame::CloseConnection()
{
    releasePrimary();
    connected_ = false;
    if (isHost())
        KillClients();
}

void clsNetGame::KillClient(int Index)
{
    if (!inUse(Index))
        return;
    closeQuietly(clients_[Index]->Socket());
}

// The sockets close now, not when the connections are deleted: deletion
// waits for the event loop, and the clients must see the close at once.
void clsNetGame::KillClients()
{
    for (clsConnection* c : std::exchange(clients_, {})) {
        c->setTrapper(nullptr);
        if (clsSocket* socket = c->Socket()) {
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            closeQuietly(socket);
        }
        c->deleteLater();
    }
}

// --- Client role --------------------------------------------------------

void clsNetGame::onPrimaryConnect()
{
    QPointer<clsSocket> socket = primary_;
    StartWaitForRespond();
    clsConnection::SendLine(socket, line("HELO", {name_}));
    const int number = WaitForRespond();
    if (socket != primary_ || !socket)
        return; // closed or replaced while we waited: that has been reported
    if (number == 200) {
        connected_ = true;
        emit Connected();
    } else {
        emit ErrorConnect();
    }
}

void clsNetGame::onPrimaryData()
{
    if (!primary_)
        return;
    QVariant data;
    primary_->GetData(data, 8209);
    Arrived(-1, data.toByteArray());
}

void clsNetGame::onPrimaryClose()
{
    connected_ = false;
    // The host has closed; closing our side too releases the socket.
    if (primary_)
        closeQuietly(primary_);
    wakeWaits();
    emit Disconnect();
}

// --- Host role ----------------------------------------------------------

int clsNetGame::AllocateClient()
{
    for (int i = 0; i < ClientCount(); ++i)
        if (!clients_[i]->Socket())
            return i;
    clients_.append(new clsConnection(ClientCount(), this, this));
    return ClientCount() - 1;
}

void clsNetGame::onConnectionRequest(int requestID)
{
    if (!isHost())
        return;
    const int index = AllocateClient();
    clsConnection* c = clients_[index];
    auto* socket = new clsSocket;
    c->setSocket(socket);
    try {
        socket->Accept(requestID);
    } catch (const vbs::Error&) {
        c->setSocket(nullptr);
        delete socket;
        return;
    }
    emit DebugEvent(QStringLiteral("Connection request %1").arg(requestID));
}

void clsNetGame::SocketEvent(int Index, const QString& EventType, const QVariantList&)
{
    if (!isHost() || !inUse(Index))
        return;
    clsConnection* c = clients_[Index];
    if (EventType == u"OnSendComplete")
        onSendComplete(c->Socket());
    else if (EventType == u"OnDataArrival")
        receive(c, Index);
    else if (EventType == u"OnClose")
        clientGone(Index);
}

void clsNetGame::receive(clsConnection* c, int Index)
{
    QVariant data;
    c->Socket()->GetData(data, 8209);
    Arrived(Index, data.toByteArray());
}

void clsNetGame::Arrived(int Index, const QByteArray& Bytes)
{
    if (Index < 0) {
        if (isHost())
            return;
        QPointer<clsSocket> socket = primary_;
        const clsCommands::Framed framed = clsCommands::Frame(primaryBuffer_, Bytes);
        for (const QString& l : framed.lines) {
            emit DataRecived(-1, l);
            if (primary_ != socket)
                return;
            RunCommand(hostLink_, l);
            if (primary_ != socket)
                return;
        }
        if (framed.mustClose) {
            // A host that sends a line without end is broken or hostile.
            releasePrimary();
            onPrimaryClose();
        }
        return;
    }
    if (!isHost() || !inUse(Index))
        return;
    clsConnection* c = clients_[Index];
    QPointer<clsConnection> guard = c;
    const clsCommands::Framed framed = clsCommands::Frame(c->Buffer(), Bytes);
    // Every step may close the connection: the loop stops once it has.
    const auto gone = [&] { return !guard || !guard->Socket() || clients_.value(Index) != c; };
    for (const QString& l : framed.lines) {
        emit DataRecived(Index, l);
        if (gone())
            return;
        RunCommand(c, l);
        if (gone())
            return;
    }
    if (framed.mustClose)
        clientGone(Index);
}

// The closed connection stays in its slot, socketless and still named,
// until ClientClosed has been handled; the lists sent before that already
// leave it out. Then the slot gets a fresh, nameless connection.
void clsNetGame::clientGone(int Index)
{
    clsConnection* c = clients_[Index];
    if (clsSocket* socket = c->Socket()) {
        c->setSocket(nullptr);
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        closeQuietly(socket); // after the peer's close this releases it at once
        socket->deleteLater();
    }
    c->Buffer().clear();
    wakeWaits();
    const QString name = c->Name();
    if (!name.isEmpty()) {
        if (clsPlayers* players = this->players())
            for (int i = 0; i < players->PlayerCount(); ++i)
                if (players->PlayerSource(QVariant(i)) == name)
                    players->setPlayerDisabled(QVariant(i), true);
        UpdatePlayerList();
        UpdateClientList();
    }
    emit ClientClosed(Index);
    if (clients_.value(Index) == c) {
        clients_[Index] = new clsConnection(Index, this, this);
        c->setTrapper(nullptr);
        c->deleteLater();
    }
}

int clsNetGame::FindClient(const QString& sName) const
{
    if (sName.isEmpty())
        return -1;
    for (int i = 0; i < ClientCount(); ++i)
        if (inUse(i) && clients_[i]->Name() == sName)
            return i;
    return -1;
}

// A free slot shows as an empty entry, so list position k is slot k - 1.
// A free slot (its client has left) has no entry: the lists on screen show
// the participants there are. A connected client without a name yet has
// an empty one.
QString clsNetGame::GenerateClientList() const
{
    QString list = name_;
    for (const clsConnection* c : clients_)
        if (c->Socket())
            list += u',' + c->Name();
    return list;
}

int clsNetGame::ClientSlotAt(int Position) const
{
    int position = 0;
    for (int i = 0; i < ClientCount(); ++i)
        if (clients_[i]->Socket() && ++position == Position)
            return i;
    return -1;
}

void clsNetGame::SendClientList(clsConnection* Connection)
{
    if (Connection)
        Connection->SendData(line("CLIENTLIST", {GenerateClientList()}));
}

void clsNetGame::SendPlayerList(clsConnection* Connection)
{
    clsPlayers* p = players();
    if (Connection)
        Connection->SendData(line("PLAYERLIST", {p ? p->ToString(Connection->Name()) : QString()}));
}

// Lists go to registered clients only: a connection hears nothing before its HELO is accepted.
void clsNetGame::UpdateClientList()
{
    if (!isHost())
        return;
    for (int i = 0; i < ClientCount(); ++i)
        if (inUse(i) && !clients_[i]->Name().isEmpty())
            SendClientList(clients_[i]);
    clientList_ = pieces(GenerateClientList());
    InvokeEvent(4, {clientList_});
}

void clsNetGame::UpdatePlayerList()
{
    if (!isHost())
        return;
    for (int i = 0; i < ClientCount(); ++i)
        if (inUse(i) && !clients_[i]->Name().isEmpty())
            SendPlayerList(clients_[i]);
    clsPlayers* p = players();
    emit PlayerList(pieces(p ? p->ToString(name_) : QString()), false);
}

// --- Sending ------------------------------------------------------------

void clsNetGame::Broadcast(const QString& sMessage, const QString& IgnoreClient, bool bWaitForSend)
{
    if (sMessage.isEmpty())
        return;
    emit DataBroadCast(sMessage);
    if (!isHost()) {
        clsConnection::SendLine(primary_, sMessage);
        return;
    }
    // By index, not by iterator: a wait lets the table change under us.
    for (int i = 0; i < ClientCount(); ++i) {
        clsSocket* socket = clients_[i]->Socket();
        if (!socket || (!IgnoreClient.isEmpty() && clients_[i]->Name() == IgnoreClient))
            continue;
        if (bWaitForSend)
            sendAndWait(socket, sMessage);
        else
            clsConnection::SendLine(socket, sMessage);
    }
}

void clsNetGame::SendDices(const QString& sDices)
{
    if (netStatus_ == 2)
        Broadcast(line("DICES", {sDices}), QString(), false);
}

void clsNetGame::SendQuerry(int LineIndex, int CellIndex, const QString& sText)
{
    Broadcast(line("QUERRY", {LineIndex, CellIndex, sText}), QString(), false);
}

void clsNetGame::SendMessage(const QString& sMessage, const QString& sReciver)
{
    if (!isHost()) {
        Broadcast(line("PRIVMSG", {name_, sReciver, sMessage}), QString(), false);
        return;
    }
    // The host's own message is routed as a received one; its reply goes nowhere.
    clsConnection self(-1, nullptr);
    self.setName(name_);
    routeMessage(&self, sReciver, sMessage);
}

// The sender is the connection's name: a client cannot send under another.
void clsNetGame::routeMessage(clsConnection* Connection, const QString& sReciver, const QString& sMessage)
{
    const QString sSender = Connection->Name();
    const QString relay = line("PRIVMSG", {sSender, sReciver, sMessage});
    const auto reply = [&](int number, const QString& text) {
        Connection->SendData(line("Stat", {number, text}));
    };
    if (sReciver.isEmpty()) {
        Broadcast(relay, QString(), false);
        reply(200, QStringLiteral("Message sent."));
    } else if (const int index = FindClient(sReciver); index >= 0) {
        clients_[index]->SendData(relay);
        reply(200, QStringLiteral("Message sent."));
    } else {
        reply(501, QStringLiteral("User not found."));
    }
    InvokeEvent(0, {sSender, sReciver, sMessage});
}

void clsNetGame::SendPing(clsConnection* Connection)
{
    if (isHost()) {
        if (!Connection)
            return;
        Connection->SendData(QStringLiteral("PING"));
        Connection->setPingWaiting(true);
        Connection->setPingTime(secondsSinceMidnight());
    } else {
        Broadcast(QStringLiteral("PING"), QString(), false);
        pingWaiting_ = true;
        pingTime_ = secondsSinceMidnight();
    }
}

QString clsNetGame::FileSection(const QString& sFile, int& Index) const
{
    QString bytes;
    try {
        bytes = clsFileSystem().LoadFile(sFile, Index, 1024);
    } catch (const vbs::Error&) {
        return {};
    }
    if (bytes.isEmpty())
        return {};
    const QString section = line("WRITEFILE", {Index, modStrings::HexEncode(bytes)});
    Index += int(bytes.size());
    return section;
}

void clsNetGame::SendFile(clsConnection* Connection, const QString& sFile, bool bBroadcast)
{
    QPointer<clsConnection> to = Connection;
    const QString first = line("SENDFILE", {clsFileSystem().GetFileName(sFile), false});
    if (bBroadcast)
        Broadcast(first, QString(), true);
    else if (to)
        to->SendData(first);
    int index = 1;
    for (;;) {
        if (!bBroadcast && (!to || !clsConnection::CanSend(to->Socket())))
            return; // nobody left to read the rest for
        const QString section = FileSection(sFile, index);
        if (section.isEmpty())
            return;
        if (bBroadcast) {
            Broadcast(section, QString(), true);
        } else {
            QPointer<clsSocket> socket = to->Socket();
            sendWaiting_ = true;
            sendWaitSocket_ = socket;
            to->SendData(section);
            waitUntil([&] { return !sendWaiting_ || !clsConnection::CanSend(socket); }, sendTimeout_);
            sendWaiting_ = false;
        }
    }
}

void clsNetGame::SetSettings(const QString& sGameType, bool bDiceSave)
{
    Broadcast(line("GAMETYPE", {sGameType}), QString(), true);
    Broadcast(line("DICERESETVALUE", {bDiceSave}), QString(), true);
}

void clsNetGame::AddPlayer(const QString& sName)
{
    if (!isHost()) {
        Broadcast(line("ADDPLAYER", {sName}), QString(), false);
        return;
    }
    clsPlayers* p = players();
    if (!p)
        return;
    // The source is set after the player is added: a name too long for it
    // must be refused before.
    checkParticipantName(name_, QStringLiteral("clsNetGame.AddPlayer"));
    const int index = p->AddPlayer(sName);
    p->setPlayerSource(QVariant(index), name_);
    UpdatePlayerList();
}

void clsNetGame::RemovePlayer(int lngIndex)
{
    clsPlayers* p = players();
    if (!p || !p->IsPlayer(lngIndex))
        return;
    if (!isHost()) {
        if (p->PlayerLocal(QVariant(lngIndex)))
            Broadcast(line("REMOVEPLAYER", {lngIndex}), QString(), false);
        return;
    }
    p->RemovePlayer(lngIndex);
    UpdatePlayerList();
}

bool clsNetGame::LocalPlayer() const
{
    if (netStatus_ == 0)
        return true;
    clsPlayers* p = players();
    if (!p)
        return false;
    return isHost() ? p->PlayerSource() == name_ : p->PlayerLocal();
}

// --- Waits --------------------------------------------------------------

// Lets events run until done() holds or ms have passed; true when done.
// What can end a wait (a send completing, a reply, a close) wakes it at
// once through wakeWaits(); the poll only backs that up.
bool clsNetGame::waitUntil(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll, limit;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(10);
    limit.start(ms);
    waits_.push_back({&loop, &done});
    {
        // What arrives meanwhile is the network's doing, not the script's
        // that may have asked for the wait.
        const nelvo::ScriptCallPause ownCode;
        loop.exec();
    }
    waits_.pop_back();
    return done();
}

void clsNetGame::wakeWaits()
{
    // Nested waits: each quits when its own condition holds; an outer one
    // returns once the inner ones have.
    for (const Wait& w : waits_)
        if ((*w.done)())
            w.loop->quit();
}

bool clsNetGame::sendAndWait(clsSocket* socket, const QString& l)
{
    QPointer<clsSocket> watched = socket;
    sendWaiting_ = true;
    sendWaitSocket_ = socket;
    if (!clsConnection::SendLine(socket, l)) {
        sendWaiting_ = false;
        return false;
    }
    waitUntil([&] { return !sendWaiting_ || !clsConnection::CanSend(watched); }, sendTimeout_);
    const bool completed = !sendWaiting_;
    sendWaiting_ = false;
    return completed;
}

void clsNetGame::onSendComplete(const clsSocket* socket)
{
    if (!sendWaitSocket_ || sendWaitSocket_ == socket)
        sendWaiting_ = false;
    wakeWaits();
}

void clsNetGame::StartWaitForSend()
{
    sendWaiting_ = true;
    sendWaitSocket_ = nullptr;
}

bool clsNetGame::WaitForSend()
{
    waitUntil([this] { return !sendWaiting_ || (!isHost() && !clsConnection::CanSend(primary_)); }, sendTimeout_);
    const bool completed = !sendWaiting_;
    sendWaiting_ = false;
    return completed;
}

void clsNetGame::StartWaitForRespond()
{
    respondWaiting_ = true;
    respondNumber_ = 0;
}

int clsNetGame::WaitForRespond()
{
    waitUntil([this] { return !respondWaiting_ || !clsConnection::CanSend(primary_); }, respondTimeout_);
    if (respondWaiting_) {
        // No reply in time, or the host has gone: treated as a refusal.
        respondWaiting_ = false;
        respondNumber_ = 0;
    }
    return respondNumber_;
}

// --- Lines and events ---------------------------------------------------

void clsNetGame::RunCommand(clsConnection* Connection, const QString& l)
{
    commands_->HandleLine(Connection, l);
}

void clsNetGame::InvokeEvent(int EventID, const QVariantList& Paramenters)
{
    const auto at = [&](qsizetype i) { return Paramenters.value(i); };
    switch (EventID) {
    case 0: emit Message(at(0).toString(), at(1).toString(), at(2).toString()); break;
    case 1: emit Dices(at(0).toStringList()); break;
    case 2: emit PlayerList(at(0).toStringList(), !isHost()); break;
    case 3:
        if (respondWaiting_) {
            respondNumber_ = at(0).toInt();
            respondWaiting_ = false;
            wakeWaits();
        }
        emit Respond(at(0).toInt(), at(1).toString());
        break;
    case 4: emit ClientList(at(0).toStringList()); break;
    case 5: emit ClientAdded(); break;
    case 6: emit PongRecived(at(0).toString()); break;
    case 7: emit DataSent(at(0).toInt(), at(1).toString()); break;
    default: break;
    }
}

// --- Receiving a game type file ----------------------------------------

// A bare name with something before its ".gtf", and no control character:
// the system would end the name at a NUL, and no Windows host names a file
// with any of them.
bool clsNetGame::isGameTypeFile(const QString& name)
{
    return name.size() > 4 && name.endsWith(u".gtf", Qt::CaseInsensitive) &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// The part behind the last "\" or "/"; "." and ".." name no file.
QString clsNetGame::bareName(const QString& sFile)
{
    const qsizetype cut = qMax(sFile.lastIndexOf(u'\\'), sFile.lastIndexOf(u'/'));
    const QString name = sFile.mid(cut + 1);
    return name == u"." || name == u".." ? QString() : name;
}

// Where a received game type of that bare name lies. Joined by hand: QDir
// takes a name that begins with ":" for one of Qt's resources, not a file.
QString clsNetGame::receivedPath(const QString& name) const
{
    return programFolder_ + u'/' + name;
}

void clsNetGame::receiveFile(const QString& sFile, bool Append)
{
    file_.clear();
    const QString name = bareName(sFile);
    if (programFolder_.isEmpty() || !isGameTypeFile(name))
        return;
    const QString path = receivedPath(name);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!info.isFile() && !info.isSymLink())
            return; // a folder of that name stays
        // A link is replaced, never written through.
        if ((!Append || info.isSymLink()) && !QFile::remove(path))
            return;
    }
    file_ = path;
}

void clsNetGame::writeFile(int Index, const QString& Data)
{
    if (file_.isEmpty() || Index < 1)
        return;
    const QByteArray bytes = nelvo::byteTextToBytes(modStrings::HexDecode(Data));
    if (qint64(Index) - 1 + bytes.size() > MaxReceivedFile || QFileInfo(file_).isSymLink())
        return;
    QFile f(file_);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(Index - 1))
        return; // a section the file system refuses is dropped
    f.write(bytes);
}

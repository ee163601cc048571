#pragma once
// The net game manager: one host with a table of client connections, or one
// client with its connection to the host. It sends the protocol's lines,
// hands every received line to Commands, carries out the commands in its
// role, and reports what happens as signals.
//
// The one thread runs everything. The two waits (a completed send, the
// host's reply to HELO) run a nested event loop, so events arrive inside
// them; each ends at its timeout or when its connection closes, and the
// caller then goes on as if the send failed or the reply refused.

#include "net/clsCommandHandler.h"
#include "net/clsConnection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

class clsCommands;
class clsNetGameHost;
class clsPlayers;
class clsSocket;

class clsNetGame : public QObject, public clsConnectionEvents {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE setName)
    Q_PROPERTY(int NetType READ NetType WRITE setNetType)
    Q_PROPERTY(int NetStatus READ NetStatus WRITE setNetStatus)
    Q_PROPERTY(bool Connected READ isConnected)
    Q_PROPERTY(int ClientCount READ ClientCount)
    Q_PROPERTY(QStringList ClientList READ clientList WRITE setClientList)

public:
    static constexpr int DefaultRespondTimeout = 10000; // ms for the reply to HELO
    static constexpr int DefaultSendTimeout = 30000;    // ms for one send to complete
    // The largest game type file a host may send us.
    static constexpr qint64 MaxReceivedFile = qint64(1) << 20;

    explicit clsNetGame(QObject* parent = nullptr);
    ~clsNetGame() override;

    // The game; it implements clsNetGameHost, through which the manager
    // reaches the roster and what the commands change.
    Q_INVOKABLE QObject* Parent() const { return parentGame_; }
    void setParentGame(QObject* game);

    clsCommands* Commands() const { return commands_; }

    // Received game type files go into this folder and nowhere else; empty
    // refuses them all.
    QString ProgramFolder() const { return programFolder_; }
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    // The address StartServer listens on; empty: every address.
    void setLocalIP(const QString& address) { localIP_ = address; }

    void setRespondTimeout(int ms) { respondTimeout_ = ms; }
    void setSendTimeout(int ms) { sendTimeout_ = ms; }

    // A script's call sets names of at most caps::PlayerName characters and
    // lists of at most caps::Participants (support/ScriptCaps.h), else 7.
    QString Name() const { return name_; }
    void setName(const QString& value);
    int NetType() const { return netType_; }
    void setNetType(int value) { netType_ = value; }
    int NetStatus() const { return netStatus_; }
    // In the host role, 2 tells every client the game has started.
    void setNetStatus(int value);
    bool isConnected() const { return connected_; }
    int ClientCount() const { return int(clients_.size()); }
    QStringList clientList() const { return clientList_; }
    void setClientList(const QStringList& value);
    Q_INVOKABLE clsSocket* PrimarySocket() const { return primary_; }

    Q_INVOKABLE void StartServer(int Port);
    Q_INVOKABLE void Connect(const QString& sServer, int Port);
    Q_INVOKABLE void CloseConnection();
    Q_INVOKABLE void KillClient(int Index);
    Q_INVOKABLE void KillClients();
    Q_INVOKABLE bool IsClient(int Index) const { return Index >= 0 && Index < ClientCount(); }
    Q_INVOKABLE clsConnection* Clients(int Index) const;
    // Takes ownership of vNewObject; the old connection is released.
    Q_INVOKABLE void setClients(int Index, clsConnection* vNewObject);
    Q_INVOKABLE int FindClient(const QString& sName) const;
    Q_INVOKABLE QString GenerateClientList() const;
    // The slot of the client at Position (1 the first after the host) of
    // the client list; -1 for none.
    int ClientSlotAt(int Position) const;
    Q_INVOKABLE void SendClientList(clsConnection* Connection);
    Q_INVOKABLE void SendPlayerList(clsConnection* Connection);
    Q_INVOKABLE void UpdateClientList();
    Q_INVOKABLE void UpdatePlayerList();
    Q_INVOKABLE void Broadcast(const QString& sMessage, const QString& IgnoreClient = QString(),
                               bool bWaitForSend = false);
    Q_INVOKABLE void SendDices(const QString& sDices);
    Q_INVOKABLE void SendQuerry(int LineIndex, int CellIndex, const QString& sText);
    Q_INVOKABLE void SendMessage(const QString& sMessage, const QString& sReciver);
    Q_INVOKABLE void SendPing(clsConnection* Connection);
    Q_INVOKABLE void SendFile(clsConnection* Connection, const QString& sFile, bool bBroadcast);
    Q_INVOKABLE QString FileSection(const QString& sFile, int& Index) const;
    Q_INVOKABLE void SetSettings(const QString& sGameType, bool bDiceSave);
    Q_INVOKABLE void AddPlayer(const QString& sName);
    Q_INVOKABLE void RemovePlayer(int lngIndex);
    Q_INVOKABLE bool LocalPlayer() const;

    Q_INVOKABLE void StartWaitForSend();
    // False when the wait ended without the send completing.
    Q_INVOKABLE bool WaitForSend();
    Q_INVOKABLE void StartWaitForRespond();
    // The number of the Stat reply, or 0 when none came in time.
    Q_INVOKABLE int WaitForRespond();

    void InvokeEvent(int EventID, const QVariantList& Paramenters) override;
    void SocketEvent(int Index, const QString& EventType, const QVariantList& Paramenters) override;

    // Bytes that arrived from client Index or, in the client role, from the
    // host (Index -1): framed into lines, each run as a command. The socket
    // events feed it; the fuzzer feeds it directly.
    void Arrived(int Index, const QByteArray& Bytes);

    // The file that the last accepted SENDFILE prepares; empty when refused.
    QString File() const { return file_; }

signals:
    void DataRecived(int Index, const QString& Data);
    void DataBroadCast(const QString& Data);
    void DataSent(int Index, const QString& Data);
    void Message(const QString& Sender, const QString& Reciver, const QString& Message);
    void Dices(const QStringList& aDices);
    void PlayerList(const QStringList& aPlayers, bool bResetObject);
    void ClientList(const QStringList& aPlayers);
    void Respond(int Number, const QString& Text);
    void DebugEvent(const QString& Text);
    void PongRecived(const QString& ClientName);
    void ClientClosed(int Index);
    void ClientAdded();
    void Connected();
    void StatusChanged();
    void ErrorConnect();
    void Disconnect();
    // An error of the primary socket; the window shows "Error " + Number + ": " + Description.
    void SocketError(int Number, const QString& Description);

private:
    class CommandSet;
    friend class CommandSet;
    // The handler fuzzer (net/fuzz_net_handlers.cpp) opens client slots
    // with sockets that never connect.
    friend struct NetFuzzScene;

    clsNetGameHost* host() const;
    clsPlayers* players() const;
    bool isHost() const { return netType_ == 0; }
    bool inUse(int Index) const;
    void RunCommand(clsConnection* Connection, const QString& line);
    int AllocateClient();
    void releasePrimary();
    static void closeQuietly(clsSocket* socket);
    void onPrimaryConnect();
    void onConnectionRequest(int requestID);
    void onPrimaryData();
    void onPrimaryClose();
    void onSendComplete(const clsSocket* socket);
    void receive(clsConnection* connection, int Index);
    void clientGone(int Index);
    void routeMessage(clsConnection* Connection, const QString& sReciver, const QString& sMessage);
    bool sendAndWait(clsSocket* socket, const QString& line);
    bool waitUntil(const std::function<bool()>& done, int ms);
    void wakeWaits();
    void receiveFile(const QString& sFile, bool Append);
    void writeFile(int Index, const QString& Data);
    static QString bareName(const QString& sFile);
    static bool isGameTypeFile(const QString& name);
    QString receivedPath(const QString& name) const;

    std::unique_ptr<CommandSet> commandSet_;
    clsCommands* commands_ = nullptr;
    QPointer<QObject> parentGame_;
    QString programFolder_;
    QString localIP_;
    int respondTimeout_ = DefaultRespondTimeout;
    int sendTimeout_ = DefaultSendTimeout;

    QString name_;
    int netType_ = 0;
    int netStatus_ = 0;
    bool connected_ = false;
    QPointer<clsSocket> primary_;
    QList<clsConnection*> clients_; // owned; slots never move
    clsConnection* hostLink_ = nullptr; // client role: what replies to the host go out on
    QStringList clientList_;
    QByteArray primaryBuffer_;
    bool sendWaiting_ = false;
    const clsSocket* sendWaitSocket_ = nullptr; // none: any send completes the wait; only compared
    bool respondWaiting_ = false;
    int respondNumber_ = 0;
    bool pingWaiting_ = false;
    int pingTime_ = 0;
    QString file_;
    struct Wait {
        QEventLoop* loop;
        const std::function<bool()>* done;
    };
    std::vector<Wait> waits_; // the running waits, innermost last
};

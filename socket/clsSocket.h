#pragma once
// An asynchronous TCP (or UDP) socket over IPv4 with an event interface.
// Every operation returns at once; what completes later arrives as a signal
// on the UI thread, delivered by modSocketSupport. Data on the wire is bytes;
// the text forms are byte texts (one character per byte).
//
// States: 0 closed, 2 listening, 4 resolving host, 5 host resolved,
// 6 connecting, 7 connected, 8 closing, 9 error.
//
// Errors raised to the caller are vbs::Error with the WinSock number and text
// and a Source such as "clsSocket.SendData". Errors while a notification is
// handled never leave the object; those of the connection arrive as OnError.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class clsSocket : public QObject {
    Q_OBJECT
    Q_PROPERTY(int State READ State)
    Q_PROPERTY(int Protocol READ Protocol WRITE setProtocol)
    Q_PROPERTY(QString LocalHostName READ LocalHostName)
    Q_PROPERTY(QString LocalIP READ LocalIP)
    Q_PROPERTY(int LocalPort READ LocalPort WRITE setLocalPort)
    Q_PROPERTY(QString RemoteHost READ RemoteHost WRITE setRemoteHost)
    Q_PROPERTY(QString RemoteHostIP READ RemoteHostIP)
    Q_PROPERTY(int RemotePort READ RemotePort WRITE setRemotePort)
    Q_PROPERTY(int SocketHandle READ SocketHandle)
    Q_PROPERTY(int BytesReceived READ BytesReceived)

public:
    enum SocketState {
        StateClosed = 0,
        StateListening = 2,
        StateResolvingHost = 4,
        StateHostResolved = 5,
        StateConnecting = 6,
        StateConnected = 7,
        StateClosing = 8,
        StateError = 9,
    };
    enum SocketProtocol { ProtocolTCP = 0, ProtocolUDP = 1 };

    // The error of a TCP send without a connection.
    static constexpr int WrongProtocolOrState = 40006;

    explicit clsSocket(QObject* parent = nullptr);
    ~clsSocket() override;

    int State() const { return state_; }
    int Protocol() const { return protocol_; }
    // Ignored while the object has a socket.
    Q_INVOKABLE void setProtocol(int value);
    QString LocalHostName() const { return localHostName_; }
    QString LocalIP() const { return localIP_; }
    int LocalPort() const { return localPort_; }
    Q_INVOKABLE void setLocalPort(int value) { localPort_ = value; }
    QString RemoteHost() const { return remoteHost_; }
    // A dotted address also becomes RemoteHostIP (and sets the broadcast
    // option of a UDP socket for an address ending in ".255"); a name is
    // resolved later, by Connect or by a UDP send.
    Q_INVOKABLE void setRemoteHost(const QString& value);
    QString RemoteHostIP() const { return remoteHostIP_; }
    int RemotePort() const { return remotePort_; }
    Q_INVOKABLE void setRemotePort(int value) { remotePort_ = value; }
    int SocketHandle() const { return handle_; }
    int BytesReceived() const { return bytesReceived_; }

    // Starts a connection; a host that is not a dotted address is resolved
    // first (states 4 and 5). An empty host or port keeps RemoteHost or
    // RemotePort.
    Q_INVOKABLE void Connect(const QVariant& strRemoteHost = QVariant(), const QVariant& lngRemotePort = QVariant());
    // Binds (LocalPort, LocalIP) unless bound already and listens, backlog 5.
    Q_INVOKABLE void Listen();
    // Takes over the connection that OnConnectionRequest reported. Call it
    // inside that event: a connection nobody takes is closed afterwards.
    Q_INVOKABLE void Accept(int requestID);
    // Port 0 keeps LocalPort, an empty address keeps LocalIP (empty: any).
    // Afterwards LocalPort is the port actually bound.
    Q_INVOKABLE void Bind(int lngLocalPort = 0, const QString& strLocalIP = QString());
    // varData replaces the send buffer: a QString (byte text), a QByteArray
    // or a list of bytes as they stand; a number in its little-endian bytes
    // (bool 2, byte 1, short 2, int 4, qint64 8, float 4, double 8, date 8 as
    // a day serial). OnSendProgress follows inside the call, OnSendComplete
    // later from the event loop.
    Q_INVOKABLE void SendData(const QVariant& varData);
    // Takes (GetData) or copies (PeekData) up to maxLen bytes (all when 0,
    // missing or larger) into varData by the type code: none or 8 a byte
    // text, 8209 a QByteArray, 2 short, 3 int, 4 float, 5 double, 6 currency
    // (as double), 7 date (QDateTime), 11 bool, 17 byte (uchar). Missing bytes
    // of a numeric code count as zero. An empty buffer or an unknown code
    // leaves varData unchanged.
    Q_INVOKABLE void GetData(QVariant& varData, const QVariant& varType = QVariant(), const QVariant& maxLen = QVariant());
    Q_INVOKABLE void PeekData(QVariant& varData, const QVariant& varType = QVariant(), const QVariant& maxLen = QVariant());
    // Connected: state 8, and the sending direction is shut down once the
    // send buffer is out; OnClose follows when the peer closes. Otherwise the
    // socket is released at once without an event.
    Q_INVOKABLE void CloseSocket();

    // The bytes given to SendData that the platform has not taken yet.
    QByteArray SendBuffer() const { return sendBuffer_.mid(sendPos_); }

    // Called by modSocketSupport: a notification of kind 1 read, 2 write,
    // 8 accept, 16 connect, 32 close, with a WinSock error number or 0.
    void PostSocketEvent(int kind, int error);
    // Called by modSocketSupport with the answer to a host lookup; Address
    // in network byte order. An answer that is not the awaited one is ignored.
    void PostGetHostEvent(int request, uint32_t address, const QString& name, int error);

signals:
    void OnClose();
    void OnConnect();
    void OnConnectionRequest(int requestID);
    void OnDataArrival(int bytesTotal);
    void OnError(qint16 Number, const QString& Description, int Scode, const QString& Source,
                 const QString& HelpFile, int HelpContext, bool& CancelDisplay);
    void OnSendComplete();
    void OnSendProgress(int bytesSent, int bytesRemaining);

private:
    enum ResolvePurpose { ResolveForConnect = 0, ResolveForSend = 1 };

    void ensureSocket();
    void setReadSize();
    void destroySocket();
    void startConnect(uint32_t address, const QString& source);
    void flushSendBuffer(const QString& source);
    int recvToBuffer(bool* closed = nullptr);
    void readReceiveBuffer(QVariant& varData, const QVariant& varType, const QVariant& maxLen, bool peek);
    void fillLocalEnd(bool dottedName);
    void handleNotification(int kind);
    void raiseOnError(int number, const QString& description, const QString& source);

    int state_ = StateClosed;
    int protocol_ = ProtocolTCP;
    int handle_ = -1;
    QString localHostName_, localIP_;
    int localPort_ = 0;
    QString remoteHost_, remoteHostIP_;
    int remotePort_ = 0;
    int bytesReceived_ = 0;
    QByteArray receiveBuffer_;
    QByteArray sendBuffer_;
    qsizetype sendPos_ = 0;   // start of the bytes not yet taken
    std::vector<char> scratch_; // one read, read size long
    int readSize_ = 0;
    int largestDatagram_ = 0;
    int resolvePurpose_ = ResolveForConnect;
    int pendingRequest_ = 0;
    bool bound_ = false;
    bool sending_ = false;
    bool broadcast_ = false;
    bool shutdownPending_ = false; // CloseSocket came while the send buffer held data
};

#pragma once
// One remote client as the host sees it: its socket, the name it registered
// under, the partial line still waiting for its CR LF, and its ping state.
// The socket's events go on to the event target (the manager) with the
// connection's slot number.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "socket/clsSocket.h"

// What a connection reports to: the manager.
class clsConnectionEvents {
public:
    virtual ~clsConnectionEvents() = default;
    // The manager's events by number; 7 is DataSent(Index, line).
    virtual void InvokeEvent(int EventID, const QVariantList& Paramenters) = 0;
    // A socket event by its name ("OnDataArrival", "OnClose", ...) and arguments.
    virtual void SocketEvent(int Index, const QString& EventType, const QVariantList& Paramenters) = 0;
};

class clsConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Index READ Index)
    Q_PROPERTY(QString Name READ Name WRITE setName)
    Q_PROPERTY(bool PingWaiting READ PingWaiting WRITE setPingWaiting)
    Q_PROPERTY(int PingTime READ PingTime WRITE setPingTime)
public:
    explicit clsConnection(int Index = -1, clsConnectionEvents* Trapper = nullptr, QObject* parent = nullptr);

    int Index() const { return index_; }
    QString Name() const { return name_; }
    void setName(const QString& value) { name_ = value; }
    bool PingWaiting() const { return pingWaiting_; }
    void setPingWaiting(bool value) { pingWaiting_ = value; }
    int PingTime() const { return pingTime_; }
    void setPingTime(int value) { pingTime_ = value; }

    // The pending partial line, as bytes, for clsCommands::Frame.
    QByteArray& Buffer() { return buffer_; }

    clsConnectionEvents* Trapper() const { return trapper_; }
    void setTrapper(clsConnectionEvents* value) { trapper_ = value; }

    // None for a free slot.
    Q_INVOKABLE clsSocket* Socket() const { return socket_; }
    // Its events now go to the event target. A socket without a QObject
    // parent becomes the connection's; none detaches the old one, which
    // keeps its parent.
    void setSocket(clsSocket* socket);

    // Sends sData and CR LF when the socket is connected, reporting it as
    // DataSent first; otherwise drops it.
    Q_INVOKABLE void SendData(const QString& sData);

    // The one way a line reaches a socket: only a connected socket sends,
    // and what an earlier send left unsent goes out first. False when the
    // line was dropped.
    static bool SendLine(clsSocket* socket, const QString& sData);
    static bool CanSend(const clsSocket* socket);

private:
    void forward(const QString& EventType, const QVariantList& Paramenters);

    int index_;
    QString name_;
    QByteArray buffer_;
    bool pingWaiting_ = false;
    int pingTime_ = 0;
    clsConnectionEvents* trapper_;
    QPointer<clsSocket> socket_;
};

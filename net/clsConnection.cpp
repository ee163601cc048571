#include "net/clsConnection.h"

#include "net/clsCommands.h"
#include "socket/clsSocket.h"
#include "vbscript/Error.h"

clsConnection::clsConnection(int Index, clsConnectionEvents* Trapper, QObject* parent)
    : QObject(parent), index_(Index), trapper_(Trapper)
{
}

void clsConnection::setSocket(clsSocket* socket)
{
    if (socket_)
        QObject::disconnect(socket_, nullptr, this, nullptr);
    socket_ = socket;
    if (!socket)
        return;
    if (!socket->parent())
        socket->setParent(this);
    connect(socket, &clsSocket::OnConnect, this, [this] { forward(QStringLiteral("OnConnect"), {}); });
    connect(socket, &clsSocket::OnConnectionRequest, this,
            [this](int requestID) { forward(QStringLiteral("OnConnectionRequest"), {requestID}); });
    connect(socket, &clsSocket::OnDataArrival, this,
            [this](int bytesTotal) { forward(QStringLiteral("OnDataArrival"), {bytesTotal}); });
    connect(socket, &clsSocket::OnSendComplete, this, [this] { forward(QStringLiteral("OnSendComplete"), {}); });
    connect(socket, &clsSocket::OnSendProgress, this, [this](int sent, int remaining) {
        forward(QStringLiteral("OnSendProgress"), {sent, remaining});
    });
    connect(socket, &clsSocket::OnClose, this, [this] { forward(QStringLiteral("OnClose"), {}); });
    connect(socket, &clsSocket::OnError, this,
            [this](qint16 Number, const QString& Description, int, const QString&, const QString&, int, bool&) {
                forward(QStringLiteral("OnError"), {int(Number), Description});
            });
}

void clsConnection::forward(const QString& EventType, const QVariantList& Paramenters)
{
    if (trapper_)
        trapper_->SocketEvent(index_, EventType, Paramenters);
}

void clsConnection::SendData(const QString& sData)
{
    if (!CanSend(socket_))
        return;
    if (trapper_)
        trapper_->InvokeEvent(7, {index_, sData});
    SendLine(socket_, sData);
}

bool clsConnection::CanSend(const clsSocket* socket)
{
    return socket && socket->State() == clsSocket::StateConnected;
}

bool clsConnection::SendLine(clsSocket* socket, const QString& sData)
{
    if (!CanSend(socket))
        return false;
    // SendData replaces the socket's send buffer, so a line sent while an
    // earlier one is still partly queued must carry that rest in front.
    try {
        socket->SendData(socket->SendBuffer() + clsCommands::LineBytes(sData));
    } catch (const vbs::Error&) {
        return false; // the close or error event that follows tells the rest
    }
    return true;
}

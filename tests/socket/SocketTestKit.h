#pragma once
// Loopback scenes for the socket tests: a listening clsSocket that accepts
// every request, a plain POSIX peer for the end the test must control
// byte by byte, and an event log for order checks. Every wait is bounded.

#include "socket/clsSocket.h"
#include "socket/modSocketSupport.h"
#include "vbscript/Error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sockettest {

constexpr int Timeout = 10000; // ms; a test never waits longer for one step

// Runs the event loop until pred() holds or ms have passed. Unlike
// QTest::qWaitFor it does not sleep between rounds, so a transfer of
// megabytes takes milliseconds; a 5 ms tick wakes the loop, so conditions
// on plain POSIX sockets are checked often enough.
template <typename Pred>
bool waitFor(Pred pred, int ms = Timeout)
{
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(5);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A listening object on 127.0.0.1 with a port from the system; every request
// is accepted into a new object, and hooked (if set) before events arrive.
struct Server {
    clsSocket listener;
    std::vector<std::unique_ptr<clsSocket>> accepted;
    std::function<void(clsSocket&)> hook;

    Server()
    {
        listener.Bind(0, QStringLiteral("127.0.0.1"));
        listener.Listen();
        QObject::connect(&listener, &clsSocket::OnConnectionRequest, [this](int id) {
            auto s = std::make_unique<clsSocket>();
            s->Accept(id);
            if (hook)
                hook(*s);
            accepted.push_back(std::move(s));
        });
    }
    int port() const { return listener.LocalPort(); }
};

// One line per event, "data N", "progress A B", "error N", ...
struct EventLog {
    QStringList events;
    int lastError = 0;
    QString lastErrorText, lastErrorSource;

    void attach(clsSocket& s)
    {
        QObject::connect(&s, &clsSocket::OnConnect, [this] { events << "connect"; });
        QObject::connect(&s, &clsSocket::OnClose, [this] { events << "close"; });
        QObject::connect(&s, &clsSocket::OnDataArrival, [this](int n) { events << QString("data %1").arg(n); });
        QObject::connect(&s, &clsSocket::OnSendComplete, [this] { events << "complete"; });
        QObject::connect(&s, &clsSocket::OnSendProgress,
                         [this](int a, int b) { events << QString("progress %1 %2").arg(a).arg(b); });
        QObject::connect(&s, &clsSocket::OnConnectionRequest, [this](int id) { events << QString("request %1").arg(id >= 0); });
        QObject::connect(&s, &clsSocket::OnError,
                         [this](qint16 n, const QString& d, int, const QString& src, const QString&, int, bool&) {
                             events << QString("error %1").arg(n);
                             lastError = n;
                             lastErrorText = d;
                             lastErrorSource = src;
                         });
    }
    bool has(const QString& e) const { return events.contains(e); }
};

// The vbs::Error that f raises, or number 0.
template <typename F>
vbs::Error caught(F f)
{
    try {
        f();
    } catch (const vbs::Error& e) {
        return e;
    }
    return vbs::Error(0, "none");
}

inline sockaddr_in loopback(int port)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(uint16_t(port));
    return sa;
}

inline int localPortOf(int fd)
{
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// A port on 127.0.0.1 that nobody listens on (bound once, then freed).
inline int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    const int port = localPortOf(fd);
    ::close(fd);
    return port;
}

// A plain POSIX end of a connection, non-blocking once connected.
struct RawPeer {
    int fd = -1;
    int listenFd = -1;

    RawPeer() = default;
    RawPeer(const RawPeer&) = delete;
    ~RawPeer()
    {
        if (fd >= 0)
            ::close(fd);
        if (listenFd >= 0)
            ::close(listenFd);
    }

    bool connectTo(int port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa = loopback(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return false;
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        return true;
    }

    // Listens on 127.0.0.1; receiveBuffer > 0 fixes the accepted socket's
    // receive buffer (no autotuning), so a sender fills it quickly.
    int listen(int receiveBuffer = 0)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(listenFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in sa = loopback(0);
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(listenFd, 5);
        ::fcntl(listenFd, F_SETFL, O_NONBLOCK);
        return localPortOf(listenFd);
    }

    bool accept()
    {
        waitFor([this] {
            fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return fd >= 0;
        });
        return fd >= 0;
    }

    void send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        waitFor([&] {
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n > 0)
                done += n;
            return done == bytes.size();
        });
    }

    // What has arrived so far; sets closed when the other end has closed.
    QByteArray read(bool* closed = nullptr)
    {
        QByteArray out;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                out.append(buf, n);
                continue;
            }
            if (n == 0 && closed)
                *closed = true;
            break;
        }
        return out;
    }

    void close()
    {
        ::close(fd);
        fd = -1;
    }
};

} // namespace sockettest

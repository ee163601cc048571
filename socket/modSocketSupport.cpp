#include "socket/modSocketSupport.h"

#include "socket/clsSocket.h"
#include "support/Text.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace modSocketSupport {

namespace {

// The largest UDP payload of IPv4 (65535 less the IP and UDP headers).
constexpr int LargestDatagram = 65507;

struct Entry {
    QPointer<clsSocket> object;
    uint64_t generation = 0;
    int type = SOCK_STREAM;
    bool listening = false;
    bool connecting = false;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;
};

struct Posted {
    int handle;
    uint64_t generation;
    int kind;
    int error;
};

struct Module {
    bool started = false;
    bool window = false;
    uint64_t nextGeneration = 1;
    int nextRequest = 0;
    std::unordered_map<int, Entry> sockets;
    std::unordered_map<int, QPointer<clsSocket>> requests;
    std::unordered_set<int> offered;
    std::deque<Posted> queue;
    QPointer<QTimer> queueTimer;
    PendingError error;
};

// Never destroyed: the notifiers inside must not outlive the application by
// a static destructor, and every socket object releases its entry anyway.
Module& mod()
{
    static Module* m = new Module;
    return *m;
}

void setError(int number, const QString& source)
{
    mod().error = {number, SocketErrorText(number), source};
}

Entry* find(int handle, uint64_t generation)
{
    auto it = mod().sockets.find(handle);
    if (it == mod().sockets.end() || it->second.generation != generation)
        return nullptr;
    return &it->second;
}

// Hands one notification to the object that registered the socket, if it is
// still the same registration. Nothing escapes into the event loop.
void deliver(int handle, uint64_t generation, int kind, int error)
{
    Entry* e = find(handle, generation);
    if (!e || !e->object)
        return;
    QPointer<clsSocket> object = e->object;
    try {
        object->PostSocketEvent(kind, error);
    } catch (...) {
    }
}

// Delivers the queued notifications in the order they were posted, as many
// as were waiting when it began (a handler that sends again must not keep
// the event loop from the sockets). A nested event loop inside a handler
// takes the next ones from the same queue, so the order holds.
void drainQueue()
{
    std::deque<Posted>& queue = mod().queue;
    for (size_t n = queue.size(); n > 0 && !queue.empty(); --n) {
        const Posted p = queue.front();
        queue.pop_front();
        deliver(p.handle, p.generation, p.kind, p.error);
    }
}

// Queues a notification behind everything pending. A zero timer runs the
// queue once the current event is handled; unlike a posted event it costs
// no wake-up of the event loop, which matters for one completion per send.
void post(int handle, uint64_t generation, int kind, int error)
{
    Module& m = mod();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (!m.queueTimer) {
        m.queueTimer = new QTimer(app); // ends with the application
        m.queueTimer->setSingleShot(true);
        m.queueTimer->setInterval(0);
        QObject::connect(m.queueTimer, &QTimer::timeout, m.queueTimer, [] {
            drainQueue();
            if (!mod().queue.empty())
                mod().queueTimer->start();
        });
    }
    m.queue.push_back({handle, generation, kind, error});
    if (!m.queueTimer->isActive())
        m.queueTimer->start();
}

bool isListening(int fd)
{
    int on = 0;
    socklen_t len = sizeof on;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &on, &len) == 0 && on;
}

// Read readiness of a stream socket means data, the peer's close or an
// error, which the object's read tells apart (see PeerClosed); on a
// listening socket it means a waiting connection.
void onReadable(int fd, uint64_t generation)
{
    Entry* e = find(fd, generation);
    if (!e)
        return;
    if (e->type == SOCK_STREAM && e->listening)
        deliver(fd, generation, NotifyAccept, 0);
    else
        deliver(fd, generation, NotifyRead, 0);
}

void onWritable(int fd, uint64_t generation)
{
    Entry* e = find(fd, generation);
    if (!e)
        return;
    e->writer->setEnabled(false);
    if (!e->connecting) {
        deliver(fd, generation, NotifyWrite, 0);
        return;
    }
    e->connecting = false;
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
        soError = errno;
    if (soError == 0)
        e->reader->setEnabled(true);
    deliver(fd, generation, NotifyConnect, soError ? ErrnoToWinsock(soError) : 0);
    // As WinSock does: a connected socket is writable from the start.
    if (soError == 0)
        post(fd, generation, NotifyWrite, 0);
}

struct HostAnswer {
    int error = 0;
    uint32_t address = 0; // network order
    QString name;         // the official (canonical) name
};

// Blocking; runs on a worker thread. Only IPv4 is asked for, and a literal
// address is taken as it stands, never looked up in reverse.
HostAnswer lookupIPv4(const QString& name)
{
    if (name.isEmpty())
        return {11001, 0, {}};
    QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty())
        ace = name.toUtf8();
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(ace.constData(), nullptr, &hints, &found);
    if (rc != 0)
        return {AddrInfoErrorToWinsock(rc, errno), 0, {}};
    HostAnswer answer;
    answer.address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    answer.name = found->ai_canonname ? QString::fromUtf8(found->ai_canonname) : name;
    ::freeaddrinfo(found);
    return answer;
}

void onHostAnswer(int request, const HostAnswer& answer)
{
    auto it = mod().requests.find(request);
    if (it == mod().requests.end())
        return;
    QPointer<clsSocket> object = it->second;
    mod().requests.erase(it);
    if (!object)
        return;
    try {
        object->PostGetHostEvent(request, answer.error ? 0 : answer.address,
                                 answer.error ? QString() : answer.name, answer.error);
    } catch (...) {
    }
}

} // namespace

int InitWinsockService()
{
    // POSIX has no service to start: only the bookkeeping remains.
    mod().started = true;
    return LargestDatagram;
}

void StopSocketService()
{
    if (mod().started && mod().sockets.empty())
        mod().started = false;
}

bool IsServiceStarted()
{
    return mod().started;
}

bool RegisterSocket(int Handle, clsSocket* Object)
{
    const QString source = QStringLiteral("MSocketSupport.RegisterSocket");
    Module& m = mod();
    m.error = {};
    if (!QCoreApplication::instance()) {
        setError(10093, source); // no event loop to deliver through
        return false;
    }
    if (Handle < 0 || m.sockets.count(Handle))
        return false;

    const int flags = ::fcntl(Handle, F_GETFL);
    int type = 0;
    socklen_t len = sizeof type;
    if (flags < 0 || ::fcntl(Handle, F_SETFL, flags | O_NONBLOCK) < 0
        || ::getsockopt(Handle, SOL_SOCKET, SO_TYPE, &type, &len) != 0) {
        setError(ErrnoToWinsock(errno), source);
        return false;
    }

    m.window = true;
    Entry& e = m.sockets[Handle];
    e.object = Object;
    e.generation = m.nextGeneration++;
    e.type = type;
    const uint64_t generation = e.generation;

    bool watchRead = type != SOCK_STREAM;
    if (type == SOCK_STREAM) {
        sockaddr_in peer {};
        socklen_t plen = sizeof peer;
        e.listening = isListening(Handle);
        watchRead = e.listening || ::getpeername(Handle, reinterpret_cast<sockaddr*>(&peer), &plen) == 0;
    }
    e.reader = std::make_unique<QSocketNotifier>(Handle, QSocketNotifier::Read);
    e.writer = std::make_unique<QSocketNotifier>(Handle, QSocketNotifier::Write);
    e.reader->setEnabled(watchRead);
    e.writer->setEnabled(false);
    QObject::connect(e.reader.get(), &QSocketNotifier::activated, e.reader.get(),
                     [Handle, generation] { onReadable(Handle, generation); });
    QObject::connect(e.writer.get(), &QSocketNotifier::activated, e.writer.get(),
                     [Handle, generation] { onWritable(Handle, generation); });
    m.offered.erase(Handle);
    return true;
}

bool ReleaseSocket(int Handle)
{
    Module& m = mod();
    if (m.sockets.empty() || Handle == -1)
        return false;
    auto it = m.sockets.find(Handle);
    if (it == m.sockets.end())
        return false;
    // Deleting a notifier from inside its own activation is safe in Qt; the
    // descriptor itself is closed by the object after this returns.
    it->second.reader->setEnabled(false);
    it->second.writer->setEnabled(false);
    m.sockets.erase(it);
    if (m.sockets.empty())
        m.window = false;
    return true;
}

int ResolveHost(const QString& Name, clsSocket* Object)
{
    Module& m = mod();
    m.error = {};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        setError(10093, QStringLiteral("MSocketSupport.ResolveHost"));
        return 0;
    }
    do {
        m.nextRequest = m.nextRequest == INT32_MAX ? 1 : m.nextRequest + 1;
    } while (m.requests.count(m.nextRequest));
    const int request = m.nextRequest;
    m.requests[request] = Object;
    // getaddrinfo rather than QHostInfo: only it tells the official name of
    // the answer. The answer is always posted back to the UI thread, so the
    // caller has stored the handle before it arrives.
    QThreadPool::globalInstance()->start([request, Name, app] {
        const HostAnswer answer = lookupIPv4(Name);
        QMetaObject::invokeMethod(app, [request, answer] { onHostAnswer(request, answer); }, Qt::QueuedConnection);
    });
    return request;
}

QString SocketErrorText(int Number)
{
    switch (Number) {
    case 10004: return QStringLiteral("Interrupted function call.");
    case 10013: return QStringLiteral("Permission denied.");
    case 10014: return QStringLiteral("Bad address.");
    case 10022: return QStringLiteral("Invalid argument.");
    case 10024: return QStringLiteral("Too many open files.");
    case 10035: return QStringLiteral("Resource temporarily unavailable.");
    case 10036: return QStringLiteral("Operation now in progress.");
    case 10037: return QStringLiteral("Operation already in progress.");
    case 10038: return QStringLiteral("Socket operation on nonsocket.");
    case 10039: return QStringLiteral("Destination address required.");
    case 10040: return QStringLiteral("Message too long.");
    case 10041: return QStringLiteral("Protocol wrong type for socket.");
    case 10042: return QStringLiteral("Bad protocol option.");
    case 10043: return QStringLiteral("Protocol not supported.");
    case 10044: return QStringLiteral("Socket type not supported.");
    case 10045: return QStringLiteral("Operation not supported.");
    case 10046: return QStringLiteral("Protocol family not supported.");
    case 10047: return QStringLiteral("Address family not supported by protocol family.");
    case 10048: return QStringLiteral("Address already in use.");
    case 10049: return QStringLiteral("Cannot assign requested address.");
    case 10050: return QStringLiteral("Network is down.");
    case 10051: return QStringLiteral("Network is unreachable.");
    case 10052: return QStringLiteral("Network dropped connection on reset.");
    case 10053: return QStringLiteral("Software caused connection abort.");
    case 10054: return QStringLiteral("Connection reset by peer.");
    case 10055: return QStringLiteral("No buffer space available.");
    case 10056: return QStringLiteral("Socket is already connected.");
    case 10057: return QStringLiteral("Socket is not connected.");
    case 10058: return QStringLiteral("Cannot send after socket shutdown.");
    case 10060: return QStringLiteral("Connection timed out.");
    case 10061: return QStringLiteral("Connection refused.");
    case 10064: return QStringLiteral("Host is down.");
    case 10065: return QStringLiteral("No route to host.");
    case 10067: return QStringLiteral("Too many processes.");
    case 10091: return QStringLiteral("Network subsystem is unavailable.");
    case 10092: return QStringLiteral("Winsock.dll version out of range.");
    case 10093: return QStringLiteral("Successful WSAStartup not yet performed.");
    case 10101: return QStringLiteral("Graceful shutdown in progress.");
    case 10107: return QStringLiteral("System call failure.");
    case 10109: return QStringLiteral("Class type not found.");
    case 11001: return QStringLiteral("Host not found.");
    case 11002: return QStringLiteral("Nonauthoritative host not found.");
    case 11003: return QStringLiteral("This is a nonrecoverable error.");
    case 11004: return QStringLiteral("Valid name, no data record of requested type.");
    default: return QStringLiteral("Unknown error.");
    }
}

const PendingError& LastError()
{
    return mod().error;
}

void WatchListen(int Handle)
{
    auto it = mod().sockets.find(Handle);
    if (it == mod().sockets.end())
        return;
    it->second.listening = true;
    it->second.reader->setEnabled(true);
}

void WatchConnect(int Handle)
{
    auto it = mod().sockets.find(Handle);
    if (it == mod().sockets.end())
        return;
    it->second.connecting = true;
    it->second.reader->setEnabled(false);
    it->second.writer->setEnabled(true);
}

void WatchWrite(int Handle)
{
    auto it = mod().sockets.find(Handle);
    if (it != mod().sockets.end())
        it->second.writer->setEnabled(true);
}

void PeerClosed(int Handle, int Error)
{
    auto it = mod().sockets.find(Handle);
    if (it == mod().sockets.end())
        return;
    it->second.reader->setEnabled(false);
    post(Handle, it->second.generation, NotifyClose, Error);
}

void PostSocketMessage(int Handle, int Kind, int Error)
{
    auto it = mod().sockets.find(Handle);
    if (it != mod().sockets.end())
        post(Handle, it->second.generation, Kind, Error);
}

void OfferHandle(int Handle)
{
    if (Handle >= 0)
        mod().offered.insert(Handle);
}

void CloseUnclaimed(int Handle)
{
    if (mod().offered.erase(Handle))
        ::close(Handle);
}

int ErrnoToWinsock(int Errno)
{
    switch (Errno) {
    case 0: return 0;
    case EINTR: return 10004;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EAGAIN: return 10035; // EWOULDBLOCK is the same number on Linux
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: case EBADF: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: case EPIPE: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return UnmappedErrnoBase + Errno;
    }
}

int HostErrorToWinsock(int HostInfoError)
{
    switch (HostInfoError) {
    case QHostInfo::NoError: return 0;
    case QHostInfo::HostNotFound: return 11001;
    default: return 11002; // a temporary failure of the resolver
    }
}

int AddrInfoErrorToWinsock(int AddrInfoError, int Errno)
{
    switch (AddrInfoError) {
    case 0: return 0;
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_NODATA: case EAI_ADDRFAMILY: return 11004;
    case EAI_MEMORY: return 10055;
    case EAI_SYSTEM: return Errno ? ErrnoToWinsock(Errno) : 11003;
    default: return 11003;
    }
}

uint16_t PortToNetwork(int Port)
{
    if (Port < 0 || Port > 65535)
        nelvo::raise(vbs::err::Overflow, QString());
    return htons(uint16_t(Port));
}

int PortFromNetwork(uint16_t NetworkPort)
{
    return ntohs(NetworkPort);
}

int RegisteredSocketCount()
{
    return int(mod().sockets.size());
}

int PendingRequestCount()
{
    return int(mod().requests.size());
}

bool HasNotificationWindow()
{
    return mod().window;
}

} // namespace modSocketSupport

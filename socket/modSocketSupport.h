#pragma once
// The module every socket object shares. It keeps the "service" bookkeeping,
// the socket table (handle -> object) and the request table (host lookup ->
// object), and turns the readiness of each registered socket into the
// notifications the object understands: read, write, accept, connect and
// close, each delivered on the UI thread through the event loop. Error
// numbers and texts follow the WinSock numbering, because the net game shows
// them to the user and compares them.
//
// Readiness comes from QSocketNotifier; host names from getaddrinfo on a
// worker thread, the answer posted back to the UI thread.
// A notification is always looked up afresh by handle and registration
// generation at delivery, so one that was queued for a released socket (or
// for an earlier socket that had the same descriptor number) is dropped.

#include <QString>
#include <cstdint>

class clsSocket;

namespace modSocketSupport {

// Notification kinds, as the socket object's PostSocketEvent receives them.
constexpr int NotifyRead = 1;
constexpr int NotifyWrite = 2;
constexpr int NotifyAccept = 8;
constexpr int NotifyConnect = 16;
constexpr int NotifyClose = 32;

// What RegisterSocket and ResolveHost leave behind when they fail; they do
// not raise, the socket object decides.
struct PendingError {
    int Number = 0;
    QString Description;
    QString Source;
};

// The largest datagram size; starts the service the first time.
int InitWinsockService();
// Stops the service when no socket is registered.
void StopSocketService();
bool IsServiceStarted();

// Routes the notifications of Handle to Object (held weakly). Makes the
// socket non-blocking. False with the pending error set on failure; false
// without it for a handle that is already registered.
bool RegisterSocket(int Handle, clsSocket* Object);
// No more notifications for Handle. False when it was not registered.
bool ReleaseSocket(int Handle);

// Starts an asynchronous lookup of Name; the answer reaches Object's
// PostGetHostEvent later with the returned request handle (never 0). 0 with
// the pending error set when no lookup can be started.
int ResolveHost(const QString& Name, clsSocket* Object);

// The text of a WinSock error number; "Unknown error." outside the table.
QString SocketErrorText(int Number);

const PendingError& LastError();

// The conditions under which a registered socket is watched, told by its
// object as they arise (a fresh TCP socket reports hang-up readiness and must
// not be watched for reading before it listens or connects).
void WatchListen(int Handle);   // readable means a connection waits
void WatchConnect(int Handle);  // a connect is under way: writable means done
void WatchWrite(int Handle);    // a send was short: writable means room again

// A read found the peer's close (Error 0) or a broken connection: reading
// stops, and the close notification is queued.
void PeerClosed(int Handle, int Error);

// Queues a notification for Handle behind everything already pending.
void PostSocketMessage(int Handle, int Kind, int Error);

// A connection handed out by OnConnectionRequest is closed again when no
// object took it over (Accept) while the event was raised.
void OfferHandle(int Handle);
void CloseUnclaimed(int Handle);

// errno to the WinSock number; an errno without a counterpart becomes
// UnmappedErrnoBase + errno, whose text is "Unknown error.".
constexpr int UnmappedErrnoBase = 30000;
int ErrnoToWinsock(int Errno);
// A QHostInfo::HostInfoError to the WinSock number (0 for none).
int HostErrorToWinsock(int HostInfoError);
// A getaddrinfo result to the WinSock number (0 for none); Errno is read
// for EAI_SYSTEM.
int AddrInfoErrorToWinsock(int AddrInfoError, int Errno = 0);

// Port in host form (0 to 65535) to network byte order; raises Overflow (6)
// for any other value.
uint16_t PortToNetwork(int Port);
int PortFromNetwork(uint16_t NetworkPort);

// For tests: the size of the tables and whether the routing is in place
// (it exists exactly while some socket is registered).
int RegisteredSocketCount();
int PendingRequestCount();
bool HasNotificationWindow();

} // namespace modSocketSupport

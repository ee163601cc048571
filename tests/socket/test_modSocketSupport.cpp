// modSocketSupport: error numbers and texts, ports, the tables and the
// routing of notifications to the right object.
#include "SocketTestKit.h"

#include <QHostInfo>

#include <netdb.h>

using namespace sockettest;
using namespace modSocketSupport;

TEST(modSocketSupport, ErrorTextsFollowTheWinsockNumbering)
{
    // The last three numbers have no entry of their own; 10059 lies inside the range and shows
    // that gaps get the fallback text too.
    const std::pair<int, const char*> cases[] = {
        {10004, "Interrupted function call."},
        {10035, "Resource temporarily unavailable."},
        {10038, "Socket operation on nonsocket."},
        {10048, "Address already in use."},
        {10049, "Cannot assign requested address."},
        {10054, "Connection reset by peer."},
        {10060, "Connection timed out."},
        {10061, "Connection refused."},
        {10109, "Class type not found."},
        {11001, "Host not found."},
        {11004, "Valid name, no data record of requested type."},
        {0, "Unknown error."},
        {10059, "Unknown error."},
        {40006, "Unknown error."},
    };
    for (auto [number, text] : cases)
        EXPECT_EQ(SocketErrorText(number), text) << number;
}

TEST(modSocketSupport, ErrnoAndResolverFailuresMapToWinsockNumbers)
{
    // Several errno values may share one number, as ENOTSOCK and EBADF do, so the mapping cannot
    // be reversed.
    const std::pair<int, int> cases[] = {
        {0, 0},
        {ECONNREFUSED, 10061},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ETIMEDOUT, 10060},
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},
        {ECONNRESET, 10054},
        {EPIPE, 10058},
        {ENOTSOCK, 10038},
        {EBADF, 10038},
        {EHOSTUNREACH, 10065},
    };
    for (auto [err, number] : cases)
        EXPECT_EQ(ErrnoToWinsock(err), number) << err;

    // An errno without a counterpart keeps its value apart from the table.
    EXPECT_EQ(ErrnoToWinsock(EIO), UnmappedErrnoBase + EIO);
    EXPECT_EQ(SocketErrorText(ErrnoToWinsock(EIO)), "Unknown error.");
    // ENODATA is 61 on Linux. Simply added to 10000 it would read as 10061, a refused connection,
    // which is why unmapped values need a base of their own.
    EXPECT_EQ(SocketErrorText(ErrnoToWinsock(ENODATA)), "Unknown error.");

    EXPECT_EQ(HostErrorToWinsock(QHostInfo::NoError), 0);
    EXPECT_EQ(HostErrorToWinsock(QHostInfo::HostNotFound), 11001);
    EXPECT_EQ(SocketErrorText(HostErrorToWinsock(QHostInfo::UnknownError)), "Nonauthoritative host not found.");

    const std::pair<int, int> lookups[] = {
        {0, 0}, {EAI_NONAME, 11001}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003}, {EAI_NODATA, 11004},
    };
    for (auto [rc, number] : lookups)
        EXPECT_EQ(AddrInfoErrorToWinsock(rc), number) << rc;
    // EAI_SYSTEM says that the real cause is in errno, so the second argument decides the result.
    EXPECT_EQ(AddrInfoErrorToWinsock(EAI_SYSTEM, ECONNREFUSED), 10061);
}

TEST(modSocketSupport, PortsConvertBothWaysWithinSixteenBits)
{
    // 32767 and 32768 lie on either side of the sign change of a signed 16-bit value; a port above
    // it must not come back negative.
    for (int port : {0, 1, 8100, 32767, 32768, 65535})
        EXPECT_EQ(PortFromNetwork(PortToNetwork(port)), port);
    EXPECT_EQ(PortToNetwork(8100), htons(8100));
    for (int port : {65536, -1, INT32_MAX, INT32_MIN})
        EXPECT_EQ(caught([&] { PortToNetwork(port); }).number(), vbs::err::Overflow) << port;
}

TEST(modSocketSupport, ServiceStopsOnlyWhenNoSocketIsRegistered)
{
    const int before = RegisteredSocketCount();
    // The test needs a clean start: one socket left over would keep the service running and break
    // the check after the reset.
    ASSERT_EQ(before, 0) << "a socket of an earlier test is still registered";
    auto listener = std::make_unique<clsSocket>();
    EXPECT_TRUE(IsServiceStarted());
    listener->Bind(0, QStringLiteral("127.0.0.1"));
    listener->Listen();
    { clsSocket passing; }
    // The short-lived object has gone, but the listener is still registered, so the end of one
    // object must not stop the service for the others.
    EXPECT_TRUE(IsServiceStarted());
    listener.reset();
    EXPECT_FALSE(IsServiceStarted());
    clsSocket again;
    EXPECT_TRUE(IsServiceStarted());
    EXPECT_EQ(InitWinsockService(), InitWinsockService());
}

TEST(modSocketSupport, RegistrationIsOncePerHandleAndFailsForNonSockets)
{
    clsSocket owner;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Another registered socket could already have created the window, so the final check compares
    // with this state instead of assuming there is none.
    const bool windowBefore = HasNotificationWindow();
    EXPECT_TRUE(RegisterSocket(fd, &owner));
    EXPECT_TRUE(HasNotificationWindow());
    EXPECT_FALSE(RegisterSocket(fd, &owner));
    // A second registration is refused without counting as an error, unlike the pipe below, which
    // sets 10038.
    EXPECT_EQ(LastError().Number, 0);
    EXPECT_TRUE(ReleaseSocket(fd));
    EXPECT_FALSE(ReleaseSocket(fd));
    EXPECT_FALSE(ReleaseSocket(-1));
    EXPECT_EQ(HasNotificationWindow(), windowBefore);
    ::close(fd);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(RegisterSocket(pipeFds[0], &owner));
    EXPECT_EQ(LastError().Number, 10038);
    EXPECT_EQ(LastError().Description, "Socket operation on nonsocket.");
    EXPECT_EQ(LastError().Source, "MSocketSupport.RegisterSocket");
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// A notification queued for a socket that was released must not reach the
// socket that gets the same descriptor number next.
TEST(modSocketSupport, QueuedNotificationOfAReleasedSocketIsDropped)
{
    auto first = std::make_unique<clsSocket>();
    first->Bind(0, QStringLiteral("127.0.0.1"));
    first->Listen();
    const int fd = first->SocketHandle();
    // The notification is queued and the socket destroyed before the event loop runs, so it is
    // delivered when its target no longer exists.
    PostSocketMessage(fd, NotifyAccept, 0);
    first.reset();

    clsSocket second;
    second.Bind(0, QStringLiteral("127.0.0.1"));
    second.Listen();
    // POSIX hands out the lowest free descriptor, so the number is normally reused at once. If it
    // is not, the situation under test has not arisen.
    if (second.SocketHandle() != fd)
        GTEST_SKIP() << "the descriptor number was not reused";
    int requests = 0;
    QObject::connect(&second, &clsSocket::OnConnectionRequest, [&](int) { ++requests; });
    QTest::qWait(30);
    EXPECT_EQ(requests, 0);
}

TEST(modSocketSupport, TwoLookupsAtOnceEachReachTheirOwnObject)
{
    Server one, two;
    clsSocket a, b;
    a.Connect(QStringLiteral("localhost"), one.port());
    b.Connect(QStringLiteral("localhost"), two.port());
    // Counted before the event loop runs, so both requests are certain to be open at the same
    // time.
    EXPECT_EQ(PendingRequestCount(), 2);
    ASSERT_TRUE(waitFor([&] { return a.State() == 7 && b.State() == 7; }));
    ASSERT_TRUE(waitFor([&] { return one.accepted.size() == 1 && two.accepted.size() == 1; }));
    // Both answers hold the same address, so the ports are what shows that each object reached its
    // own server.
    EXPECT_EQ(one.accepted[0]->RemotePort(), a.LocalPort());
    EXPECT_EQ(two.accepted[0]->RemotePort(), b.LocalPort());
    EXPECT_EQ(PendingRequestCount(), 0);
}

// clsSocket on real loopback connections inside the Qt event loop.
#include "SocketTestKit.h"

#include <QDateTime>
#include <QTimeZone>

using namespace sockettest;
using namespace modSocketSupport;

namespace {

// A connected pair: client c (made by Connect) and server side s (accepted).
struct SocketPair : ::testing::Test {
    // Members are destroyed in reverse order, so the client goes away while the listener and the
    // accepted end held in srv still exist.
    Server srv;
    clsSocket c;
    EventLog clog, slog;

    void SetUp() override
    {
        clog.attach(c);
        // The hook has to be set before Connect: the accept happens later in the event loop, and
        // the accepted object must have its log attached before its first notification.
        srv.hook = [this](clsSocket& s) { slog.attach(s); };
        c.Connect(QStringLiteral("127.0.0.1"), srv.port());
        // Both conditions are needed. The kernel completes the handshake from the listen backlog,
        // so the client can reach state 7 before the server has accepted anything, and s() would
        // then index an empty container.
        ASSERT_TRUE(waitFor([this] { return c.State() == 7 && srv.accepted.size() == 1; }));
    }
    // Valid once SetUp has passed; a fatal failure there makes GoogleTest skip the test body, so
    // tests need no check of their own.
    clsSocket& s() { return *srv.accepted[0]; }
};

// An accepted object whose peer is a plain POSIX socket.
struct SocketRawClient : ::testing::Test {
    Server srv;
    RawPeer peer;
    EventLog log;

    void SetUp() override
    {
        srv.hook = [this](clsSocket& s) { log.attach(s); };
        ASSERT_TRUE(peer.connectTo(srv.port()));
        // A successful connect on the peer's side does not mean that the object exists yet. The
        // event loop has to run for the listener to accept it, and a() relies on that first entry.
        ASSERT_TRUE(waitFor([this] { return srv.accepted.size() == 1; }));
    }
    clsSocket& a() { return *srv.accepted[0]; }
};

// A client object connected to a plain POSIX listener with small buffers,
// so that a large send fills them and the rest stays in the send buffer.
struct SocketRawServer : ::testing::Test {
    RawPeer peer;
    clsSocket c;
    EventLog log;
    std::vector<std::pair<int, int>> progress;

    void SetUp() override
    {
        const int port = peer.listen(16384);
        log.attach(c);
        QObject::connect(&c, &clsSocket::OnSendProgress, [this](int a, int b) { progress.push_back({a, b}); });
        c.Connect(QStringLiteral("127.0.0.1"), port);
        // The option goes on the descriptor that Connect has just created. Linux doubles the value
        // given for SO_SNDBUF, so the real buffer is larger than 16384 bytes but still far below
        // the 1 MiB that one test sends.
        const int small = 16384;
        ::setsockopt(c.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(waitFor([this] { return c.State() == 7; }));
    }
};

// Test data in which a lost, repeated or swapped block shows up. i * 7 alone repeats after 256
// bytes; the i / 251 term shifts each repetition. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF
// = 1.
QByteArray pattern(qsizetype size)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

} // namespace

TEST_F(SocketPair, ConnectByAddressEndsConnectedWithBothEndsKnown)
{
    EXPECT_EQ(clog.events, QStringList {"connect"});
    EXPECT_EQ(c.LocalIP(), "127.0.0.1");
    // The two ends name themselves differently: the client reports a host name here, the accepted
    // end further down reports the dotted address.
    EXPECT_EQ(c.LocalHostName(), "localhost");
    EXPECT_GT(c.LocalPort(), 0);
    EXPECT_EQ(c.RemoteHostIP(), "127.0.0.1");

    // The accepted end: connected without OnConnect, addresses as dotted text.
    QTest::qWait(20);
    // An absent event can be checked only after the event loop has had time to deliver it, hence
    // the wait before this line.
    EXPECT_FALSE(slog.has("connect"));
    EXPECT_EQ(s().State(), 7);
    EXPECT_EQ(s().Protocol(), 0);
    EXPECT_EQ(s().RemoteHost(), "127.0.0.1");
    EXPECT_EQ(s().RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(s().LocalHostName(), "127.0.0.1");
    // The ports must match crosswise: the remote port of one end is the local port of the other,
    // which the kernel chose for the client.
    EXPECT_EQ(s().RemotePort(), c.LocalPort());
    EXPECT_EQ(s().LocalPort(), srv.port());
}

TEST(clsSocketConnect, ByAddressGoesThroughConnecting)
{
    Server srv;
    clsSocket c;
    c.Connect(QStringLiteral("127.0.0.1"), srv.port());
    // This must be read before the event loop runs again. With a dotted address there is no
    // lookup, so the object is in state 6 as soon as Connect returns, and 7 follows from a
    // notification.
    EXPECT_EQ(c.State(), 6);
    EXPECT_TRUE(waitFor([&] { return c.State() == 7; }));
}

TEST(clsSocketConnect, ByNameResolvesFirstAndTakesTheAnswersName)
{
    // RemoteHost ends as the official name of the answer, not as typed.
    for (const char* typed : {"localhost", "LOCALHOST"}) {
        Server srv;
        clsSocket c;
        EventLog log;
        log.attach(c);
        c.Connect(QString::fromLatin1(typed), srv.port());
        // A name needs a lookup first, so the state right after Connect is 4 here and not 6 as
        // with an address.
        EXPECT_EQ(c.State(), 4);
        ASSERT_TRUE(waitFor([&] { return log.has("connect"); })) << typed;
        EXPECT_EQ(c.State(), 7);
        EXPECT_EQ(c.RemoteHost(), "localhost") << typed;
        EXPECT_EQ(c.RemoteHostIP(), "127.0.0.1");
        // The client's OnConnect may come before the server's accept, so the accept is waited for
        // separately before both objects go out of scope.
        EXPECT_TRUE(waitFor([&] { return srv.accepted.size() == 1; }));
    }
}

TEST(clsSocketConnect, FailedConnectAfterLookupStaysResolvedAndReports)
{
    Server srv;
    clsSocket c;
    EventLog log;
    log.attach(c);
    c.Connect(QStringLiteral("localhost"), srv.port());
    // The setter takes the value without complaint; the range is checked when the port is used.
    // Connect has returned by then, so the overflow cannot be thrown to the caller and arrives
    // through OnError, with PostGetHostEvent as its source.
    c.setRemotePort(65536); // changed while the lookup runs
    ASSERT_TRUE(waitFor([&] { return log.lastError != 0; }));
    EXPECT_EQ(log.lastError, vbs::err::Overflow);
    EXPECT_EQ(log.lastErrorSource, "clsSocket.PostGetHostEvent");
    // The lookup itself succeeded, so the state stays at 5 and does not become 9, and the name
    // from the answer is kept.
    EXPECT_EQ(c.State(), 5);
    EXPECT_EQ(c.RemoteHost(), "localhost");
}

TEST(clsSocketConnect, AnswerToAnOlderLookupIsIgnored)
{
    Server byName, byAddress;
    clsSocket c;
    EventLog log;
    log.attach(c);
    c.Connect(QStringLiteral("localhost"), byName.port());
    c.Connect(QStringLiteral("127.0.0.1"), byAddress.port());
    // The connection alone is not enough to wait for. The pending count must reach 0 as well, so
    // that the answer to the first lookup has really come in and had its chance to disturb the
    // second connection.
    ASSERT_TRUE(waitFor([&] { return log.has("connect") && PendingRequestCount() == 0; }));
    // Extra time in the event loop, so that a connection wrongly started to byName would appear in
    // the log or in its accepted list.
    QTest::qWait(50);
    EXPECT_EQ(log.events, QStringList {"connect"});
    EXPECT_EQ(c.State(), 7);
    EXPECT_EQ(c.RemoteHost(), "127.0.0.1");
    EXPECT_EQ(byAddress.accepted.size(), 1u);
    EXPECT_TRUE(byName.accepted.empty());
}

// Answers are fed in by hand through PostGetHostEvent, whose first argument tells the requests
// apart. The event loop does not run between Connect and these calls, so the real answer cannot
// get in between.
TEST(clsSocketConnect, HostAnswersAreMatchedToTheRequestAwaited)
{
    Server srv;
    clsSocket c;
    EventLog log;
    log.attach(c);
    c.Connect(QStringLiteral("localhost"), srv.port());

    // Some other request's answer, failed or not, changes nothing.
    c.PostGetHostEvent(987654, htonl(INADDR_LOOPBACK), "elsewhere", 0);
    c.PostGetHostEvent(987654, 0, QString(), 11001);
    EXPECT_EQ(c.State(), 4);
    EXPECT_TRUE(log.events.isEmpty());

    // The awaited one failing: error state, OnError with an empty Source.
    c.PostGetHostEvent(0, 0, QString(), 11001);
    EXPECT_EQ(c.State(), 9);
    EXPECT_EQ(log.lastError, 11001);
    EXPECT_EQ(log.lastErrorText, "Host not found.");
    EXPECT_EQ(log.lastErrorSource, "");

    // The real answer arrives later and is no longer wanted.
    ASSERT_TRUE(waitFor([] { return PendingRequestCount() == 0; }));
    QTest::qWait(30);
    EXPECT_EQ(c.State(), 9);
    // The failure ended the wait for an answer. If the late one were still accepted, the object
    // would leave state 9 and connect after it had reported an error.
    EXPECT_FALSE(log.has("connect"));
}

TEST(clsSocketConnect, RaisesForBadHostOrPort)
{
    struct Case {
        QVariant host, port;
        int number;
        const char* text;
    };
    // A missing host gives 10049 and a port outside 0 to 65535 gives 6. The last case shows that
    // Connect checks the port before it starts a lookup: 70000 with a name raises at once, unlike
    // a port changed while the lookup is running.
    const Case cases[] = {
        {QVariant(), QVariant(), 10049, "Cannot assign requested address."},
        {QString(""), 80, 10049, "Cannot assign requested address."},
        {QString("127.0.0.1"), 65536, 6, "Overflow"},
        {QString("127.0.0.1"), -1, 6, "Overflow"},
        {QString("localhost"), 70000, 6, "Overflow"},
    };
    for (const Case& k : cases) {
        clsSocket c;
        const vbs::Error e = caught([&] { c.Connect(k.host, k.port); });
        EXPECT_EQ(e.number(), k.number) << k.host.toString().toStdString() << " " << k.port.toInt();
        EXPECT_EQ(e.description(), k.text);
        EXPECT_EQ(e.source(), "clsSocket.Connect");
    }
}

TEST(clsSocketConnect, RefusedConnectionArrivesAsOnErrorWithTheSocketReleased)
{
    const int before = RegisteredSocketCount();
    clsSocket c;
    // The starting values differ from the expected 9 and -1, so a handler that never ran cannot
    // pass for a correct one.
    int stateInHandler = -1, handleInHandler = 0;
    QString text, source = "unset";
    int number = 0;
    QObject::connect(&c, &clsSocket::OnError,
                     [&](qint16 n, const QString& d, int scode, const QString& src, const QString& help, int ctx, bool& cancel) {
                         number = n;
                         text = d;
                         source = src;
                         // State and handle are read inside the handler, because the rule concerns
                         // that moment: the object is already in state 9 and its descriptor
                         // released when OnError is raised, so a handler may start again from
                         // there.
                         stateInHandler = c.State();
                         handleInHandler = c.SocketHandle();
                         EXPECT_EQ(scode, 0);
                         EXPECT_EQ(help, "");
                         EXPECT_EQ(ctx, 0);
                         EXPECT_FALSE(cancel);
                     });
    c.Connect(QStringLiteral("127.0.0.1"), closedPort());
    ASSERT_TRUE(waitFor([&] { return number != 0; }));
    EXPECT_EQ(number, 10061);
    EXPECT_EQ(text, "Connection refused.");
    EXPECT_EQ(source, "");
    EXPECT_EQ(stateInHandler, 9);
    EXPECT_EQ(handleInHandler, -1);
    // c still exists here, so the count is back because the failed connect removed the
    // registration, not because of the destructor.
    EXPECT_EQ(RegisteredSocketCount(), before);
}

TEST(clsSocketListen, PortInUseBadPortAndBadAddressRaise)
{
    Server srv;
    {
        clsSocket b;
        // There is no Bind call first, so Listen has to bind the port itself, and the failure of
        // that bind is reported with Listen as the source.
        b.setLocalPort(srv.port());
        const vbs::Error e = caught([&] { b.Listen(); });
        EXPECT_EQ(e.number(), 10048);
        EXPECT_EQ(e.description(), "Address already in use.");
        EXPECT_EQ(e.source(), "clsSocket.Listen");
        EXPECT_EQ(b.State(), 9);
    }
    {
        clsSocket b;
        // As with the remote port, the setter accepts an out-of-range value and the error is
        // raised by the call that uses it.
        b.setLocalPort(65536);
        EXPECT_EQ(caught([&] { b.Listen(); }).number(), vbs::err::Overflow);
    }
    {
        clsSocket b;
        // The text is not a dotted address, and Bind raises directly instead of reporting later
        // through OnError.
        const vbs::Error e = caught([&] { b.Bind(0, QStringLiteral("not.an.address")); });
        EXPECT_EQ(e.number(), 10049);
        EXPECT_EQ(e.source(), "clsSocket.Bind");
    }
}

TEST(clsSocketListen, CloseSocketOnAListenerIsImmediateAndFreesThePort)
{
    auto first = std::make_unique<clsSocket>();
    EventLog log;
    log.attach(*first);
    // Port 0 lets the kernel pick a free port, which avoids clashes with other programs. LocalPort
    // then returns the real number, and it has to be read before the socket is closed.
    first->Bind(0, QStringLiteral("127.0.0.1"));
    first->Listen();
    EXPECT_EQ(first->State(), 2);
    const int port = first->LocalPort();

    first->setProtocol(1); // no effect while the socket exists
    EXPECT_EQ(first->Protocol(), 0);

    // A listener has no data to flush and no peer to wait for, so the state is 0 as soon as the
    // call returns. A connected socket goes through state 8 and ends later.
    first->CloseSocket();
    EXPECT_EQ(first->State(), 0);
    EXPECT_EQ(first->SocketHandle(), -1);
    QTest::qWait(20);
    // No OnClose is raised for a listener closed by its owner; the wait above gives a stray one
    // time to show.
    EXPECT_TRUE(log.events.isEmpty());

    clsSocket second;
    // The first object is still alive here, so the port is free thanks to CloseSocket and not to
    // the destructor.
    second.Bind(port, QStringLiteral("127.0.0.1"));
    EXPECT_NO_THROW(second.Listen());
    EXPECT_EQ(second.LocalPort(), port);
}

TEST(clsSocketListen, ConnectionNobodyAcceptsIsClosed)
{
    clsSocket listener;
    listener.Bind(0, QStringLiteral("127.0.0.1"));
    listener.Listen();
    int requests = 0;
    // The handler counts the request and deliberately accepts nothing. The listener then has to
    // dispose of the new connection itself, or the peer would stay connected to nobody.
    QObject::connect(&listener, &clsSocket::OnConnectionRequest, [&](int id) {
        EXPECT_GE(id, 0);
        ++requests;
    });
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(listener.LocalPort()));
    bool closed = false;
    // Reading is repeated inside waitFor because the listener needs the event loop to notice the
    // request and drop the connection; the peer sees the end of the stream after that.
    EXPECT_TRUE(waitFor([&] {
        peer.read(&closed);
        return closed;
    }));
    EXPECT_EQ(requests, 1);
}

TEST(clsSocketSend, WithoutAConnectionRaisesWrongState)
{
    clsSocket c;
    const vbs::Error e = caught([&] { c.SendData(QStringLiteral("x")); });
    // SocketErrorText has no entry for 40006 and answers "Unknown error." for it, so this text
    // comes from elsewhere.
    EXPECT_EQ(e.number(), 40006);
    EXPECT_EQ(e.description(), "Wrong protocol or connection state for the requested transaction or request.");
    EXPECT_EQ(e.source(), "clsSocket.SendData");
}

TEST_F(SocketPair, ProgressIsRaisedInsideSendDataAndCompletionAfter)
{
    // Removes the "connect" entry left by SetUp, so the exact comparisons below start from an
    // empty log.
    clog.events.clear();
    c.SendData(QStringLiteral("hello"));
    // Checked without running the event loop, which proves that OnSendProgress is raised before
    // SendData returns. The first number is what was sent, the second what remains: all 5 bytes
    // went out and 0 are left.
    EXPECT_EQ(clog.events, QStringList {"progress 5 0"});
    ASSERT_TRUE(waitFor([&] { return clog.has("complete"); }));
    EXPECT_EQ(clog.events, (QStringList {"progress 5 0", "complete"}));
    ASSERT_TRUE(waitFor([&] { return s().BytesReceived() == 5; }));
    QVariant v;
    s().GetData(v);
    EXPECT_EQ(v, QVariant(QStringLiteral("hello")));
}

TEST_F(SocketPair, LargeSendGoesOutInPartsAndArrivesWhole)
{
    // 8 MiB is meant to be more than the kernel takes in one go; the check on progress[0] reports
    // it if that does not hold.
    const QByteArray payload = pattern(8 * 1024 * 1024);
    QByteArray received;
    QObject::connect(&s(), &clsSocket::OnDataArrival, [&](int) {
        QVariant v;
        // Type code 8209 asks for the raw bytes, so the comparison with the payload does not
        // depend on any text conversion.
        s().GetData(v, 8209);
        received += v.toByteArray();
    });
    std::vector<std::pair<int, int>> progress;
    QObject::connect(&c, &clsSocket::OnSendProgress, [&](int a, int b) { progress.push_back({a, b}); });

    c.SendData(payload);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_GT(progress[0].second, 0) << "the kernel took everything at once";
    // The remaining count reported by OnSendProgress and the size of the send buffer are the same
    // quantity, the part the kernel has not taken yet.
    EXPECT_EQ(c.SendBuffer().size(), progress[0].second);
    EXPECT_FALSE(clog.has("complete"));

    ASSERT_TRUE(waitFor([&] { return received.size() == payload.size() && clog.has("complete"); }, 30000));
    EXPECT_TRUE(received == payload);
    qint64 sent = 0;
    // The first number of each notification is the size of that part and not a running total, so
    // the parts must add up to the payload.
    for (auto [a, b] : progress)
        sent += a;
    EXPECT_EQ(sent, payload.size());
    EXPECT_EQ(progress.back().second, 0);
    // Completion belongs to the whole send: it comes once, after the remaining count has reached
    // 0, however many parts there were.
    EXPECT_EQ(clog.events.count("complete"), 1);
}

TEST_F(SocketRawServer, SecondSendReplacesWhatTheFirstLeftInTheBuffer)
{
    // Fill the kernel's buffers behind the object's back until they stay full.
    QByteArray filled;
    const QByteArray chunk = pattern(4096);
    // One refused send does not prove that the buffers are full, because the kernel still moves
    // data on to the receiver. The loop ends after three refusals in a row, 5 ms apart; a
    // successful send sets the count back to 0.
    for (int settled = 0; settled < 3;) {
        const ssize_t n = ::send(c.SocketHandle(), chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
        if (n > 0) {
            // The kernel may take less than the whole chunk, so only the first n bytes are
            // recorded as sent.
            filled += chunk.left(n);
            settled = 0;
        } else {
            ++settled;
            QTest::qWait(5);
        }
    }

    c.SendData(QStringLiteral("FIRST"));
    c.SendData(QStringLiteral("TAIL"));
    EXPECT_TRUE(progress.empty()) << "the platform took data";
    // The buffer holds one pending send and does not queue. With the kernel full, all 5 bytes of
    // the first text were still waiting, and the second call replaced them, so FIRST never reaches
    // the peer.
    EXPECT_EQ(c.SendBuffer(), QByteArray("TAIL"));

    QByteArray received;
    ASSERT_TRUE(waitFor([&] {
        received += peer.read();
        return received.size() >= filled.size() + 4 && log.has("complete");
    }));
    // TAIL follows directly after the bytes written past the object, with no trace of FIRST, and
    // its 4 bytes go out in a single part.
    EXPECT_TRUE(received == filled + "TAIL");
    EXPECT_EQ(progress.back(), std::make_pair(4, 0));
}

TEST_F(SocketRawServer, CloseSocketSendsTheRestOfTheBufferBeforeShuttingDown)
{
    const QByteArray big = pattern(1024 * 1024);
    c.SendData(big);
    ASSERT_GT(progress[0].second, 0);
    c.CloseSocket();
    // State 8 means here that the close is under way while data still waits in the send buffer;
    // the descriptor must stay open until that is written.
    EXPECT_EQ(c.State(), 8);

    QByteArray received;
    bool closed = false;
    // The peer's reading is what makes room for the rest, so reading and the event loop have to
    // alternate. The end of the stream may appear only after the last byte.
    ASSERT_TRUE(waitFor([&] {
        received += peer.read(&closed);
        return closed;
    }));
    EXPECT_EQ(received.size(), big.size());
    EXPECT_TRUE(received == big);

    // The object has finished sending but still waits for the other side. Its OnClose and state 0
    // come once the peer closes too.
    peer.close();
    ASSERT_TRUE(waitFor([&] { return log.has("close"); }));
    EXPECT_EQ(c.State(), 0);
}

TEST_F(SocketRawClient, DataArrivingInPiecesAccumulates)
{
    peer.send("abc");
    ASSERT_TRUE(waitFor([&] { return log.has("data 3"); }));
    EXPECT_EQ(a().BytesReceived(), 3);
    peer.send("defg");
    // The number in OnDataArrival is the total waiting in the buffer and not the size of the new
    // piece: 3 bytes were left untouched and 4 arrive, which gives 7.
    ASSERT_TRUE(waitFor([&] { return log.has("data 7"); }));
    EXPECT_EQ(a().BytesReceived(), 7);
    QVariant v;
    a().GetData(v);
    EXPECT_EQ(v.toString(), "abcdefg");
    EXPECT_EQ(a().BytesReceived(), 0);
}

TEST_F(SocketRawClient, GetDataByTypeCodeAndLength)
{
    const QByteArray bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10);
    // The expected value for a double read from three bytes. On a little-endian machine 0x030201
    // lies in memory as 01 02 03 followed by five zero bytes.
    double partial;
    {
        const quint64 bits = 0x030201; // 01 02 03, the rest zero
        std::memcpy(&partial, &bits, sizeof partial);
    }
    // A value that no case produces from the bytes, so an untouched variable can be told from one
    // that was written.
    const QVariant sentinel(QStringLiteral("unchanged"));
    struct Case {
        QVariant type, maxLen, expected;
        int left;
    };
    // Without a length the whole buffer is taken, even when the type needs less: code 2 uses 01 02
    // as 0x0201 and still leaves 0. Fractional lengths round half to even, so 3.5 takes 4 bytes
    // and 2.5 takes 2. A negative or undefined length takes everything. Codes round as well: 8.6
    // does not count as 8.
    const Case cases[] = {
        {QVariant(), QVariant(), QString::fromLatin1(bytes), 0},
        {8, 4, QString::fromLatin1(bytes.left(4)), 6},
        {8, 10, QString::fromLatin1(bytes), 0},
        {8, 99, QString::fromLatin1(bytes), 0},
        {8209, QVariant(), bytes, 0},
        {2, QVariant(), QVariant::fromValue<short>(0x0201), 0},
        {3, QVariant(), 0x04030201, 0},
        {3, 6, 0x04030201, 4}, // the other two taken bytes are dropped
        {5, 3, partial, 7},    // fewer bytes than a double: zeros, never past them
        {11, QVariant(), true, 0},
        {17, QVariant(), QVariant::fromValue<uchar>(1), 0},
        {99, QVariant(), sentinel, 0}, // unknown code: taken, variable untouched
        // Counts and codes that are not whole or far out of range.
        {8, 3.5, QString::fromLatin1(bytes.left(4)), 6},
        {8, 2.5, QString::fromLatin1(bytes.left(2)), 8},
        {8, -1e12, QString::fromLatin1(bytes), 0},
        {8, qQNaN(), QString::fromLatin1(bytes), 0},
        {8.6, QVariant(), sentinel, 0},
        {1e20, QVariant(), sentinel, 0},
    };
    for (const Case& k : cases) {
        // Cases with a length leave bytes behind, up to 8 of them, which would otherwise be mixed
        // into the next case.
        QVariant rest;
        a().GetData(rest); // start from an empty buffer
        peer.send(bytes);
        ASSERT_TRUE(waitFor([&] { return a().BytesReceived() == 10; }));
        QVariant v = sentinel;
        a().GetData(v, k.type, k.maxLen);
        EXPECT_EQ(v, k.expected) << "type " << k.type.toDouble() << " maxLen " << k.maxLen.toDouble();
        EXPECT_EQ(a().BytesReceived(), k.left) << "type " << k.type.toInt();
    }
}

TEST_F(SocketRawClient, PeekLeavesTheDataAndAnEmptyBufferLeavesTheVariable)
{
    QVariant v = 42;
    a().GetData(v);
    a().PeekData(v);
    EXPECT_EQ(v, QVariant(42));

    peer.send("peek");
    ASSERT_TRUE(waitFor([&] { return a().BytesReceived() == 4; }));
    QVariant p1, p2, g;
    a().PeekData(p1);
    // PeekData takes the same type and length arguments as GetData, but a limit of 2 removes
    // nothing either.
    a().PeekData(p2, 8, 2);
    EXPECT_EQ(p1.toString(), "peek");
    EXPECT_EQ(p2.toString(), "pe");
    EXPECT_EQ(a().BytesReceived(), 4);
    a().GetData(g);
    EXPECT_EQ(g.toString(), "peek");
}

TEST_F(SocketRawClient, SendDataWritesEachKindInLittleEndianBytes)
{
    struct Case {
        QVariant value;
        QByteArray bytes;
    };
    // Text goes out as one Latin-1 byte per character, and a list as one byte per element. True is
    // a 16-bit -1, hence ff ff. 15000 is 0x3A98 and starts with 98 3a. The date is a double
    // counting days, with 1 January 1900 as day 2, so noon makes 2.5.
    const Case cases[] = {
        {QStringLiteral("A\u00e9\u00ff"), QByteArray("A\xe9\xff")},
        {QByteArray("\x00\x01\x80", 3), QByteArray("\x00\x01\x80", 3)},
        {QVariantList {1, 2.0, 255}, QByteArray("\x01\x02\xff")},
        {true, QByteArray("\xff\xff")},
        {false, QByteArray("\x00\x00", 2)},
        {QVariant::fromValue<uchar>(0x7f), QByteArray("\x7f")},
        {QVariant::fromValue<short>(0x0102), QByteArray("\x02\x01")},
        {0x01020304, QByteArray("\x04\x03\x02\x01")},
        {QVariant::fromValue<qint64>(15000), QByteArray("\x98\x3a\x00\x00\x00\x00\x00\x00", 8)},
        {1.5f, QByteArray("\x00\x00\xc0\x3f", 4)},
        {1.5, QByteArray("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8)},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0), QTimeZone::utc()), // serial 2.5
         QByteArray("\x00\x00\x00\x00\x00\x00\x04\x40", 8)},
    };
    for (const Case& k : cases) {
        a().SendData(k.value);
        QByteArray got;
        // The bytes may arrive in several pieces, so they are collected until the expected length
        // is reached.
        ASSERT_TRUE(waitFor([&] {
            got += peer.read();
            return got.size() >= k.bytes.size();
        }));
        EXPECT_EQ(got.toHex(), k.bytes.toHex()) << k.value.typeName();
    }

    EXPECT_EQ(caught([&] { a().SendData(QVariant()); }).number(), vbs::err::TypeMismatch);
    EXPECT_EQ(caught([&] { a().SendData(QVariantMap {}); }).number(), vbs::err::TypeMismatch);
    // List elements must fit into one byte: 255 is sent in a case above, 256 raises.
    EXPECT_EQ(caught([&] { a().SendData(QVariantList {256}); }).number(), vbs::err::Overflow);
}

TEST_F(SocketPair, NumbersSurviveTheWayThroughTheirTypeCodes)
{
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
    struct Case {
        QVariant sent;
        int type;
        QVariant expected;
    };
    // Code 6 reads a 64-bit integer scaled by 10000, so -15000 comes back as -1.5. The other codes
    // return the value as it was sent.
    const Case cases[] = {
        {QVariant::fromValue<short>(-2), 2, QVariant::fromValue<short>(-2)},
        {-123456, 3, -123456},
        {0.25f, 4, 0.25f},
        {-1e300, 5, -1e300},
        {QVariant::fromValue<qint64>(-15000), 6, -1.5},
        {when, 7, when},
        {true, 11, true},
        {QVariant::fromValue<uchar>(200), 17, QVariant::fromValue<uchar>(200)},
    };
    for (const Case& k : cases) {
        c.SendData(k.sent);
        ASSERT_TRUE(waitFor([&] { return s().BytesReceived() > 0; }));
        // The wait above ends with the first byte; this pause lets the rest of a value that was
        // split on the way arrive.
        QTest::qWait(5);
        QVariant v;
        s().GetData(v, k.type);
        EXPECT_EQ(v, k.expected) << "type " << k.type;
    }
}

TEST_F(SocketPair, CloseFromOurSideDeliversWhatIsInFlightBeforeOnClose)
{
    int stateAtClose = -1, handleAtClose = 0;
    QString arrived;
    QObject::connect(&c, &clsSocket::OnDataArrival, [&](int) {
        QVariant v;
        c.GetData(v);
        arrived += v.toString();
    });
    QObject::connect(&c, &clsSocket::OnClose, [&] {
        stateAtClose = c.State();
        handleAtClose = c.SocketHandle();
    });
    // The handlers above were connected after the log, and Qt calls slots in connection order, so
    // the log has an event before the handler runs.
    clog.events.clear();
    s().SendData(QStringLiteral("in flight"));
    // The data was sent before c has read anything, so it is still on its way when c starts to
    // close. Closing our side must not stop the reading.
    c.CloseSocket();
    EXPECT_EQ(c.State(), 8);

    ASSERT_TRUE(waitFor([&] { return clog.has("close") && slog.has("close"); }));
    EXPECT_EQ(arrived, "in flight");
    EXPECT_EQ(clog.events.last(), "close");
    EXPECT_TRUE(clog.events.first().startsWith("data"));
    EXPECT_EQ(stateAtClose, 0);
    EXPECT_EQ(handleAtClose, -1);
    // Nobody closes the accepted end in this test. It closes by itself when it sees that its peer
    // has finished.
    EXPECT_EQ(s().State(), 0);
}

TEST_F(SocketRawClient, PeerClosingFirstDeliversTheRestThenOnClose)
{
    QString arrived;
    QObject::connect(&a(), &clsSocket::OnDataArrival, [&](int) {
        QVariant v;
        a().GetData(v);
        arrived += v.toString();
    });
    peer.send("xyz");
    // Data and end of stream can be seen together in one pass of the event loop. The buffer must
    // be read and announced before the close is handled, or the three bytes would be lost.
    peer.close();
    ASSERT_TRUE(waitFor([&] { return log.has("close"); }));
    EXPECT_EQ(arrived, "xyz");
    EXPECT_EQ(log.events, (QStringList {"data 3", "close"}));
    EXPECT_EQ(a().State(), 0);
    EXPECT_EQ(a().SocketHandle(), -1);
}

TEST_F(SocketRawClient, AResetConnectionArrivesAsOnError)
{
    // With lingering on and a timeout of 0, close() drops the connection with a reset instead of
    // the normal end of stream.
    const linger abort {1, 0};
    ::setsockopt(peer.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    int stateInHandler = -1;
    QObject::connect(&a(), &clsSocket::OnError,
                     [&](qint16, const QString&, int, const QString&, const QString&, int, bool&) {
                         stateInHandler = a().State();
                     });
    peer.close();
    ASSERT_TRUE(waitFor([&] { return log.lastError != 0; }));
    EXPECT_EQ(log.lastError, 10054);
    EXPECT_EQ(log.lastErrorText, "Connection reset by peer.");
    EXPECT_EQ(stateInHandler, 9);
    EXPECT_EQ(a().SocketHandle(), -1);
    // A broken connection is reported once, as an error; OnClose is kept for an orderly end.
    EXPECT_FALSE(log.has("close"));
}

// The net game waits inside its handlers with the event loop running: the
// same object's further events arrive inside, and the outer handler finds
// the object in order when it resumes.
TEST_F(SocketRawClient, AHandlerThatWaitsReceivesTheFollowingEventsInside)
{
    QString arrived;
    int depth = 0;
    bool waited = false;
    QObject::connect(&a(), &clsSocket::OnDataArrival, [&](int) {
        QVariant v;
        // The data is taken before the wait, so the nested notification counts its own 6 bytes and
        // not 11.
        a().GetData(v);
        arrived += v.toString();
        // Only the outermost call waits. The nested one sees depth 1 and returns, which lets the
        // wait inside the first call finish.
        if (depth++ == 0) {
            peer.send("second");
            peer.close();
            waited = waitFor([&] { return log.has("close"); });
        }
        --depth;
    });
    peer.send("first");
    ASSERT_TRUE(waitFor([&] { return waited; }));
    EXPECT_EQ(arrived, "firstsecond");
    EXPECT_EQ(log.events, (QStringList {"data 5", "data 6", "close"}));
    EXPECT_EQ(a().State(), 0);
    QTest::qWait(20);
    // After the nested calls have unwound, the outer notification must not repeat the data or the
    // close that were handled inside it.
    EXPECT_EQ(log.events.size(), 3);
}

TEST_F(SocketRawClient, AnErrorInAHandlerStaysInsideTheNotification)
{
    int calls = 0;
    QObject::connect(&a(), &clsSocket::OnDataArrival, [&](int) {
        ++calls;
        // Qt does not support exceptions passing through its event loop, so the object has to
        // catch this one around the signal.
        throw vbs::Error(5, "handler failed", "test");
    });
    peer.send("one");
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    peer.send("two");
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    // The handler threw without taking data, so both pieces of 3 bytes are still there, and the
    // second notification shows that the socket kept working.
    EXPECT_EQ(a().BytesReceived(), 6);
}

// Objects that end inside their own handlers or with notifications still
// queued: nothing may touch them afterwards (the ASan build watches).
TEST(clsSocketLifetime, DeletedInsideItsOwnHandlers)
{
    const int before = RegisteredSocketCount();
    {
        Server srv;
        clsSocket* c = new clsSocket;
        // The object is deleted while it is emitting its own signal. The pointer is captured by
        // reference and cleared, which is how the wait below notices.
        QObject::connect(c, &clsSocket::OnConnect, [&] { delete c; c = nullptr; });
        c->Connect(QStringLiteral("127.0.0.1"), srv.port());
        ASSERT_TRUE(waitFor([&] { return c == nullptr; }));
    }
    {
        clsSocket* c = new clsSocket;
        QObject::connect(c, &clsSocket::OnError,
                         [&](qint16, const QString&, int, const QString&, const QString&, int, bool&) { delete c; c = nullptr; });
        c->Connect(QStringLiteral("127.0.0.1"), closedPort());
        ASSERT_TRUE(waitFor([&] { return c == nullptr; }));
    }
    for (const char* signal : {"data", "close"}) {
        Server srv;
        clsSocket* a = nullptr;
        srv.hook = [&](clsSocket& s) { a = &s; };
        RawPeer peer;
        ASSERT_TRUE(peer.connectTo(srv.port()));
        ASSERT_TRUE(waitFor([&] { return a != nullptr; }));
        // Accepted objects are owned by srv.accepted, so the handler resets the owning entry. A
        // plain delete would leave that entry to free the object a second time.
        auto kill = [&] {
            for (auto& p : srv.accepted)
                if (p.get() == a)
                    p.reset();
            a = nullptr;
        };
        if (std::string(signal) == "data")
            QObject::connect(a, &clsSocket::OnDataArrival, kill);
        else
            QObject::connect(a, &clsSocket::OnClose, kill);
        peer.send("bye");
        // Data and close follow each other directly, so an object deleted in its data handler may
        // still have a close notification on the way.
        peer.close();
        ASSERT_TRUE(waitFor([&] { return a == nullptr; })) << signal;
        QTest::qWait(20);
    }
    EXPECT_EQ(RegisteredSocketCount(), before);
}

TEST(clsSocketLifetime, DeletedWithNotificationsAndAnswersPending)
{
    const int before = RegisteredSocketCount();
    Server srv;
    {
        clsSocket c;
        c.Connect(QStringLiteral("127.0.0.1"), srv.port());
        ASSERT_TRUE(waitFor([&] { return c.State() == 7; }));
        c.SendData(QStringLiteral("last")); // its completion is still queued
    }
    {
        clsSocket c;
        c.Connect(QStringLiteral("localhost"), srv.port()); // the answer is on its way
    }
    // The request outlives the object that made it. Its answer must still be taken off the list
    // and then find nobody to deliver to.
    ASSERT_TRUE(waitFor([] { return PendingRequestCount() == 0; }));
    // Only the listener is left once the accepted end has seen its peer go.
    EXPECT_TRUE(waitFor([&] { return RegisteredSocketCount() == before + 1; }));
    QTest::qWait(20);
}

TEST(clsSocketUdp, DatagramsCarryTheSendersAddress)
{
    clsSocket r, s;
    // The protocol has to be chosen before a socket exists, since the setter has no effect
    // afterwards.
    r.setProtocol(1);
    s.setProtocol(1);
    r.Bind(0, QStringLiteral("127.0.0.1"));
    EventLog rlog, slog;
    rlog.attach(r);
    slog.attach(s);

    s.setRemoteHost(QStringLiteral("127.0.0.1"));
    s.setRemotePort(r.LocalPort());
    s.SendData(QStringLiteral("ping"));
    EXPECT_EQ(slog.events, QStringList {"progress 4 0"});
    ASSERT_TRUE(waitFor([&] { return rlog.has("data 4") && slog.has("complete"); }));
    QVariant v;
    r.GetData(v);
    EXPECT_EQ(v.toString(), "ping");
    EXPECT_EQ(r.RemoteHostIP(), "127.0.0.1");
    EXPECT_EQ(r.RemoteHost(), "localhost");
    // The sender was never bound, so the kernel gave it a port; that number is read from its
    // descriptor for the comparison.
    EXPECT_EQ(r.RemotePort(), localPortOf(s.SocketHandle()));
    EXPECT_EQ(r.State(), 0);
}

TEST(clsSocketUdp, ANameIsResolvedBeforeTheDatagramLeaves)
{
    clsSocket r, s;
    r.setProtocol(1);
    s.setProtocol(1);
    r.Bind(0, QStringLiteral("127.0.0.1"));
    EventLog rlog, slog;
    rlog.attach(r);
    slog.attach(s);

    s.setRemoteHost(QStringLiteral("127.0.0.1"));
    s.setRemoteHost(QStringLiteral("localhost")); // the earlier address is not kept
    EXPECT_EQ(s.RemoteHostIP(), "");
    s.setRemotePort(r.LocalPort());
    s.SendData(QStringLiteral("hi"));
    // Nothing can leave while the name is looked up: 0 bytes sent, 2 waiting. The answer then
    // triggers the actual send.
    EXPECT_EQ(slog.events, QStringList {"progress 0 2"});
    ASSERT_TRUE(waitFor([&] { return rlog.has("data 2"); }));
    EXPECT_EQ(s.State(), 5);
    EXPECT_EQ(s.RemoteHostIP(), "127.0.0.1");
}

TEST(clsSocketUdp, ADatagramWithoutAHostEndsInHostNotFound)
{
    clsSocket s;
    s.setProtocol(1);
    EventLog log;
    log.attach(s);
    s.setRemotePort(9);
    // SendData does not raise here. The missing host shows up later, as a failed lookup reported
    // through OnError.
    s.SendData(QStringLiteral("lost"));
    ASSERT_TRUE(waitFor([&] { return log.lastError != 0; }));
    EXPECT_EQ(log.lastError, 11001);
    EXPECT_EQ(log.lastErrorText, "Host not found.");
    EXPECT_EQ(s.State(), 9);
}

TEST(clsSocketUdp, BroadcastFollowsTheRemoteAddress)
{
    clsSocket s;
    s.setProtocol(1);
    auto broadcastOn = [&] {
        // Starts at a value the option cannot have, so a failed query, for instance without a
        // socket, is not taken for "off".
        int on = -1;
        socklen_t len = sizeof on;
        ::getsockopt(s.SocketHandle(), SOL_SOCKET, SO_BROADCAST, &on, &len);
        return on;
    };
    // This is the broadcast address of the loopback network. No data is sent in this test, so
    // setting the address must itself create the socket and switch the option.
    s.setRemoteHost(QStringLiteral("127.255.255.255"));
    EXPECT_EQ(broadcastOn(), 1);
    s.setRemoteHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(broadcastOn(), 0);
}

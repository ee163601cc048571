// The host as another program sees it: the nelvo executable, started
// headless from a folder of its own whose plug-in makes it listen, answers
// a plain TCP peer line by line.
#include "tests/common/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using testfolders::binDir;

namespace {

// A peer speaking the line format by hand, with blocking waits.
class Peer {
public:
    bool connectTo(quint16 port, int ms = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        // The program needs a moment to start and listen.
        while (clock.elapsed() < ms) {
            socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (socket_.waitForConnected(1000))
                return true;
            socket_.abort();
            QThread::msleep(100);
        }
        return false;
    }
    void send(const QByteArray& bytes)
    {
        socket_.write(bytes);
        socket_.waitForBytesWritten(3000);
    }
    void line(const QByteArray& l) { send(l + "\r\n"); }
    // The next line without its CR LF, or "(none)" when none came in time.
    QByteArray next(int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qsizetype end = pending_.indexOf("\r\n");
            if (end >= 0) {
                const QByteArray l = pending_.left(end);
                pending_.remove(0, end + 2);
                return l;
            }
            const qint64 left = ms - clock.elapsed();
            if (left <= 0 || !socket_.waitForReadyRead(int(left)))
                return "(none)";
            pending_ += socket_.readAll();
        }
    }
    // Lines until one equals want; false when it never came.
    bool skipTo(const QByteArray& want)
    {
        for (QByteArray l = next(); l != "(none)"; l = next())
            if (l == want)
                return true;
        return false;
    }

private:
    QTcpSocket socket_;
    QByteArray pending_;
};

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

struct HostProgram {
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;

    bool start()
    {
        port = freePort();
        const QDir bin(binDir()), dir(folder.path());
        if (!port || !QFile::copy(bin.filePath("nelvo"), dir.filePath("nelvo"))
            || !QFile::copy(bin.filePath("Classic.gtf"), dir.filePath("Classic.gtf"))
            || !QFile::copy(bin.filePath("English.lpk"), dir.filePath("English.lpk")) || !dir.mkdir("Plugins")
            || !QFile::copy(QStringLiteral(FIXTURE_HOST), dir.filePath("Plugins/Host.so")))
            return false;

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("NELVO_TEST_HOST_PORT", QString::number(port));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config")); // no stored language: the first pack
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(dir.filePath("nelvo"), {});
        return process.waitForStarted(10000);
    }

    ~HostProgram()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

TEST(HostFromOutside, AnswersAPlainPeerLineByLine)
{
    ASSERT_FALSE(binDir().isEmpty());
    HostProgram host;
    ASSERT_TRUE(host.start());

    Peer peer;
    ASSERT_TRUE(peer.connectTo(host.port));

    // Before HELO a peer has no name: its player commands are refused.
    peer.line("HELO \"Peer\"");
    EXPECT_EQ(peer.next(), "Stat 200, \"Name ok.\"");
    EXPECT_EQ(peer.next(), "CLIENTLIST \"Host,Peer\"");
    EXPECT_EQ(peer.next(), "PLAYERLIST \"\"");

    peer.line("ADDPLAYER \"Zed\"");
    EXPECT_EQ(peer.next(), "PLAYERLIST \"Zed,-1\"");
    EXPECT_EQ(peer.next(), "Stat 200, \"Player added.\"");
    peer.line("ADDPLAYER \"zed\"");
    EXPECT_EQ(peer.next(), "Stat 503, \"Player name not unique.\"");

    // The sender is the connection's name, whatever the line says.
    peer.line("PRIVMSG \"Mallory\", \"\", \"hi \" & Chr(34) & \"all\"");
    EXPECT_EQ(peer.next(), "PRIVMSG \"Peer\", \"\", \"hi \" & Chr(34) & \"all\"");
    EXPECT_EQ(peer.next(), "Stat 200, \"Message sent.\"");
    peer.line("PRIVMSG \"Peer\", \"Nobody\", \"psst\"");
    EXPECT_EQ(peer.next(), "Stat 501, \"User not found.\"");

    peer.line("PING");
    EXPECT_EQ(peer.next(), "PONG");
    peer.line("PONG"); // answered by nothing

    // Lines only a client acts on are refused.
    peer.line("GAMETYPE \"Classic.gtf\"");
    EXPECT_EQ(peer.next(), "Stat 400, \"Premission denied\"");

    peer.line("REMOVEPLAYER 7");
    EXPECT_EQ(peer.next(), "Stat 420, \"Player not authorized\"");
    peer.line("REMOVEPLAYER 0");
    EXPECT_EQ(peer.next(), "PLAYERLIST \"\"");

    // Malformed lines: no reply, no harm; the next PING still gets its PONG first.
    peer.send("FOO 1\r\nHELO\r\nADDPLAYER 5\r\nREMOVEPLAYER \"x\"\r\nDICES \"1\", \"2\"\r\nStat x, y\r\n"
              "\x01\x02\xff\xfe\r\nHELO \"unterminated\r\nPRIVMSG \"a\" & \"b\"\r\n\r\n");
    peer.line("PING");
    EXPECT_EQ(peer.next(), "PONG");

    // A second peer under a taken name is refused and stays connected.
    Peer second;
    ASSERT_TRUE(second.connectTo(host.port));
    second.line("HELO \"Peer\"");
    EXPECT_EQ(second.next(), "Stat 500, \"Name not unique.\"");
    second.line("PING");
    EXPECT_EQ(second.next(), "PONG");
    second.line("HELO \"Other\"");
    EXPECT_EQ(second.next(), "Stat 200, \"Name ok.\"");
    EXPECT_TRUE(peer.skipTo("CLIENTLIST \"Host,Peer,Other\""));

    EXPECT_EQ(host.process.state(), QProcess::Running);
}

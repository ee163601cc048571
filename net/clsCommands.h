#pragma once
// The network line format, in one place: framing received bytes into lines,
// quoting texts, parsing a line and dispatching it to a clsCommandHandler,
// and building the lines that go out. No sockets and no event loop: the net
// game manager feeds received bytes in and sends what comes out.
//
// A line is a command word, then (for a command with arguments) one blank
// and the arguments separated by ", ", ended by CR LF on the wire. An
// argument is a 32-bit integer (-12), a boolean (True, False) or a quoted
// text (PrepareString). Lines travel as UTF-8; a line whose bytes are not
// valid UTF-8 is read as Latin-1, so single-byte peers still read.
//
// Received lines are only parsed, never run as script: a line that does not
// name a command, or whose arguments differ in count or kind from the
// command's, is ignored.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class clsCommandHandler;
class clsConnection;

class clsCommands : public QObject {
    Q_OBJECT
public:
    // An integer, a boolean or a text, by the variant's alternative.
    using Argument = std::variant<qint32, bool, QString>;

    // A line of a received stream longer than this (CR LF not counted)
    // means the peer is broken or hostile: the connection must be closed.
    static constexpr qsizetype MaxLineBytes = qsizetype(1) << 20;

    // The handler must outlive this object.
    explicit clsCommands(clsCommandHandler& handler, QObject* parent = nullptr);

    // The quoted form of a text: in double quotes, each double quote
    // written as " & Chr(34) & " and then each CR LF as " & vbCrLf & ".
    Q_INVOKABLE QString PrepareString(const QString& sData) const;

    // What one arrival of data on a connection gives.
    struct Framed {
        QStringList lines;      // the complete lines, in order, without CR LF
        bool mustClose = false; // a line grew beyond the limit; the pending line is dropped
    };
    // Frames data that arrived on a connection, behind the connection's
    // pending partial line, which this updates. Lines before an overlong
    // one are still given; nothing behind it is.
    static Framed Frame(QByteArray& pending, const QByteArray& data, qsizetype maxLineBytes = MaxLineBytes);

    // A parsed line: the command's word as senders write it, and its arguments.
    struct Parsed {
        QString word;
        QList<Argument> arguments;
    };
    static std::optional<Parsed> Parse(const QString& line);

    // Parses the line and calls its handler with the connection; Connection()
    // gives that connection for the duration of the call. False when the
    // line is ignored.
    bool HandleLine(clsConnection* connection, const QString& line);
    // The connection of the line being handled; none between lines.
    clsConnection* Connection() const { return connection_; }

    // The one way a line is built: the word (any letter case) and arguments
    // of the kinds the command takes. Empty when they fit no command, which
    // is a fault of the sender's code.
    static QString BuildLine(const QString& word, const QList<Argument>& arguments = {});
    // A built line as bytes for the socket, with its CR LF.
    static QByteArray LineBytes(const QString& line);

private:
    clsCommandHandler& handler_;
    clsConnection* connection_ = nullptr;
};

#include "net/clsCommands.h"

#include "net/clsCommandHandler.h"
#include "support/Text.h"

#include <QStringView>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Argument = clsCommands::Argument;
using Arguments = QList<Argument>;

const QString kQuoteJoiner = QStringLiteral(" & Chr(34) & ");
const QString kCrLfJoiner = QStringLiteral(" & vbCrLf & ");

// The kind of a handler parameter is the index of its alternative in Argument.
template <typename T>
constexpr std::size_t kindOf()
{
    using P = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<P, qint32>)
        return 0;
    else if constexpr (std::is_same_v<P, bool>)
        return 1;
    else {
        static_assert(std::is_same_v<P, QString>, "a command parameter is an integer, a boolean or a text");
        return 2;
    }
}

struct Command {
    QString word; // as senders write it; received words match it without regard to case
    std::vector<std::size_t> kinds;
    std::function<void(clsCommandHandler&, clsConnection*, const Arguments&)> call;
};

template <typename... P, std::size_t... I>
void callWith(clsCommandHandler& handler, void (clsCommandHandler::*member)(clsConnection*, P...),
              clsConnection* connection, const Arguments& arguments, std::index_sequence<I...>)
{
    (handler.*member)(connection, std::get<std::remove_cvref_t<P>>(arguments[I])...);
}

// One row of the command table: the word and the handler it calls; the
// argument kinds are those of the handler's parameters.
template <typename... P>
Command command(const char* word, void (clsCommandHandler::*member)(clsConnection*, P...))
{
    return {QString::fromLatin1(word), {kindOf<P>()...},
            [member](clsCommandHandler& handler, clsConnection* connection, const Arguments& arguments) {
                callWith(handler, member, connection, arguments, std::index_sequence_for<P...>{});
            }};
}

const std::vector<Command>& commands()
{
    using H = clsCommandHandler;
    static const std::vector<Command> table = {
        command("HELO", &H::Helo),
        command("PING", &H::Ping),
        command("PONG", &H::Pong),
        command("Stat", &H::Stat),
        command("ADDPLAYER", &H::AddPlayer),
        command("REMOVEPLAYER", &H::RemovePlayer),
        command("DICES", &H::Dices),
        command("QUERRY", &H::Querry),
        command("PRIVMSG", &H::PrivMsg),
        command("STATUSCHANGED", &H::StatusChanged),
        command("NEXTPLAYER", &H::NextPlayer),
        command("PLAYERFINISHED", &H::PlayerFinished),
        command("GAMETYPE", &H::GameType),
        command("DICERESETVALUE", &H::DiceResetValue),
        command("CLIENTLIST", &H::ClientList),
        command("PLAYERLIST", &H::PlayerList),
        command("SENDFILE", &H::SendFile),
        command("WRITEFILE", &H::WriteFile),
        command("SendStat", &H::SendStat),
    };
    return table;
}

// Only ASCII letters fold: every word is ASCII, and a Unicode folding would
// let odd characters (the long s, the Kelvin sign) spell a command.
char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool sameWord(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

const Command* findCommand(QStringView word)
{
    for (const Command& c : commands())
        if (sameWord(word, c.word))
            return &c;
    return nullptr;
}

bool fits(const Command& command, const Arguments& arguments)
{
    if (std::size_t(arguments.size()) != command.kinds.size())
        return false;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (arguments[i].index() != command.kinds[std::size_t(i)])
            return false;
    return true;
}

// Reads the argument list of a line, one argument after the other; pos is
// where the next one starts.
class ArgumentReader {
public:
    explicit ArgumentReader(QStringView list) : s_(list) {}

    // ArgumentList -> Argument {", " Argument}
    std::optional<Arguments> list()
    {
        Arguments arguments;
        for (;;) {
            std::optional<Argument> a = s_.sliced(pos_).startsWith(u'"') ? text() : word();
            if (!a)
                return std::nullopt;
            arguments.append(std::move(*a));
            if (pos_ == s_.size())
                return arguments;
            if (!accept(u", "))
                return std::nullopt;
        }
    }

private:
    bool accept(QStringView what)
    {
        if (!s_.sliced(pos_).startsWith(what))
            return false;
        pos_ += what.size();
        return true;
    }

    // Piece -> '"' {any character but '"'} '"'
    bool piece(QString& out)
    {
        if (!accept(u"\""))
            return false;
        const qsizetype end = s_.indexOf(u'"', pos_);
        if (end < 0)
            return false;
        out += s_.sliced(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    // Text -> Piece {(" & Chr(34) & " | " & vbCrLf & ") Piece}
    std::optional<Argument> text()
    {
        QString out;
        if (!piece(out))
            return std::nullopt;
        for (;;) {
            if (accept(kQuoteJoiner))
                out += u'"';
            else if (accept(kCrLfJoiner))
                out += u"\r\n";
            else
                return out;
            if (!piece(out))
                return std::nullopt;
        }
    }

    // Word -> "True" | "False" | ["-"] digit {digit}, up to the next comma
    std::optional<Argument> word()
    {
        qsizetype end = s_.indexOf(u',', pos_);
        if (end < 0)
            end = s_.size();
        const QStringView w = s_.sliced(pos_, end - pos_);
        pos_ = end;
        if (w == u"True")
            return true;
        if (w == u"False")
            return false;
        return integer(w);
    }

    static std::optional<Argument> integer(QStringView w)
    {
        const bool negative = w.startsWith(u'-');
        const QStringView digits = w.sliced(negative ? 1 : 0);
        if (digits.isEmpty())
            return std::nullopt;
        const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min())
                                      : qint64(std::numeric_limits<qint32>::max());
        qint64 value = 0;
        for (QChar c : digits) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
            if (value > limit)
                return std::nullopt;
        }
        return qint32(negative ? -value : value);
    }

    QStringView s_;
    qsizetype pos_ = 0;
};

QString quote(const QString& text)
{
    QString body = text;
    body.replace(u'"', u'"' + kQuoteJoiner + u'"');
    body.replace(QStringLiteral("\r\n"), u'"' + kCrLfJoiner + u'"');
    return u'"' + body + u'"';
}

QString written(const Argument& argument)
{
    switch (argument.index()) {
    case 0: return QString::number(std::get<qint32>(argument));
    case 1: return std::get<bool>(argument) ? QStringLiteral("True") : QStringLiteral("False");
    default: return quote(std::get<QString>(argument));
    }
}

// A parsed line with the command it names.
struct Dispatch {
    const Command* command;
    Arguments arguments;
};

// Line -> Word [" " ArgumentList]
std::optional<Dispatch> parseLine(QStringView line)
{
    const qsizetype blank = line.indexOf(u' ');
    const Command* command = findCommand(blank < 0 ? line : line.first(blank));
    if (!command)
        return std::nullopt;
    Arguments arguments;
    if (blank >= 0) {
        std::optional<Arguments> read = ArgumentReader(line.sliced(blank + 1)).list();
        if (!read)
            return std::nullopt;
        arguments = std::move(*read);
    }
    if (!fits(*command, arguments))
        return std::nullopt;
    return Dispatch{command, std::move(arguments)};
}

} // namespace

clsCommands::clsCommands(clsCommandHandler& handler, QObject* parent)
    : QObject(parent), handler_(handler)
{
}

QString clsCommands::PrepareString(const QString& sData) const
{
    return quote(sData);
}

clsCommands::Framed clsCommands::Frame(QByteArray& pending, const QByteArray& data, qsizetype maxLineBytes)
{
    Framed out;
    // The old pending line holds no CR LF, but a CR at its end may meet its LF now.
    qsizetype searchFrom = qMax<qsizetype>(0, pending.size() - 1);
    pending += data;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = pending.indexOf("\r\n", qMax(start, searchFrom));
        if (end < 0)
            break;
        if (end - start > maxLineBytes) {
            out.mustClose = true;
            pending.clear();
            return out;
        }
        out.lines.append(nelvo::decodeText(pending.sliced(start, end - start)));
        start = end + 2;
    }
    pending.remove(0, start);
    // A CR at the end may still be the first half of CR LF, so it does not count yet:
    // the limit holds the same however the stream is cut into pieces.
    const qsizetype length = pending.size() - (pending.endsWith('\r') ? 1 : 0);
    if (length > maxLineBytes) {
        out.mustClose = true;
        pending.clear();
    }
    return out;
}

std::optional<clsCommands::Parsed> clsCommands::Parse(const QString& line)
{
    std::optional<Dispatch> d = parseLine(line);
    if (!d)
        return std::nullopt;
    return Parsed{d->command->word, std::move(d->arguments)};
}

bool clsCommands::HandleLine(clsConnection* connection, const QString& line)
{
    if (line.isEmpty())
        return false;
    const std::optional<Dispatch> d = parseLine(line);
    if (!d)
        return false;
    // Restored rather than cleared, so a handler that lets another line run
    // inside it still finds its own connection afterwards.
    clsConnection* const outer = std::exchange(connection_, connection);
    struct Restore {
        clsConnection*& field;
        clsConnection* value;
        ~Restore() { field = value; }
    } restore{connection_, outer};
    d->command->call(handler_, connection, d->arguments);
    return true;
}

QString clsCommands::BuildLine(const QString& word, const QList<Argument>& arguments)
{
    const Command* command = findCommand(word);
    if (!command || !fits(*command, arguments))
        return {};
    QString line = command->word;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        line += (i == 0 ? QStringLiteral(" ") : QStringLiteral(", ")) + written(arguments[i]);
    return line;
}

QByteArray clsCommands::LineBytes(const QString& line)
{
    return nelvo::encodeText(line) + "\r\n";
}

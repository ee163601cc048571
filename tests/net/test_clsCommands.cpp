// The line format: framing, quoting, parsing, dispatch and building.
#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

#include "net/clsCommandHandler.h"
#include "net/clsCommands.h"

// Failure messages show texts, with the control characters a line may carry made visible.
void PrintTo(const QString& text, std::ostream* os)
{
    // Works on a copy, because replace edits in place and the text under test is const.
    QString shown = text;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    *os << '"' << shown.toStdString() << '"';
}

namespace {

// One overload for each kind of argument a command carries. A bare string literal would pick the
// bool overload, since pointer to bool is a built-in conversion and ranks above building a
// QString, so texts have to be passed as QString.
QString shown(int v) { return QString::number(v); }
QString shown(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
QString shown(const QString& v) { return u'"' + v + u'"'; }

// Renders a call the way Recorder logs it, so expected and recorded calls compare as plain text:
// call("Stat", 200, L("Name ok.")) gives Stat(200, "Name ok."), and a call without arguments gives
// Ping(). Quotes inside a text are not escaped.
template <typename... A>
QString call(const char* name, const A&... args)
{
    QStringList parts{shown(args)...};
    return QString::fromLatin1(name) + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

// Writes down each call as Name(arguments), texts in plain double quotes,
// with the connection it came on and the command object's Connection then.
struct Recorder : clsCommandHandler {
    QStringList calls;
    // These grow in step with calls, entry by entry. Clearing calls alone, as handled() does, ends
    // that match, so tests that look at connections must not clear calls in between.
    QList<clsConnection*> connections, connectionFields;
    // Has to be set after construction, because clsCommands itself needs the handler first. While
    // it is null, the connection fields are logged as null.
    clsCommands* commands = nullptr;

    void record(QString c, clsConnection* connection)
    {
        calls.append(std::move(c));
        connections.append(connection);
        // Read while the handler is still running, the only moment at which the current connection
        // can be seen from inside a call.
        connectionFields.append(commands ? commands->Connection() : nullptr);
    }

    // The overrides share one path: format the typed arguments with call(), then hand the text and
    // the connection to record(). A handler that got a wrong value or swapped arguments therefore
    // shows up as a different text.
    void Helo(clsConnection* c, const QString& sName) override { record(call("Helo", sName), c); }
    void Ping(clsConnection* c) override { record(call("Ping"), c); }
    void Pong(clsConnection* c) override { record(call("Pong"), c); }
    void Stat(clsConnection* c, int Number, const QString& sMessage) override
    {
        record(call("Stat", Number, sMessage), c);
    }
    void AddPlayer(clsConnection* c, const QString& sName) override { record(call("AddPlayer", sName), c); }
    void RemovePlayer(clsConnection* c, int lngIndex) override { record(call("RemovePlayer", lngIndex), c); }
    void Dices(clsConnection* c, const QString& sDices) override { record(call("Dices", sDices), c); }
    void Querry(clsConnection* c, int LineIndex, int CellIndex, const QString& Value) override
    {
        record(call("Querry", LineIndex, CellIndex, Value), c);
    }
    void PrivMsg(clsConnection* c, const QString& sSender, const QString& sReciver, const QString& sMessage) override
    {
        record(call("PrivMsg", sSender, sReciver, sMessage), c);
    }
    void StatusChanged(clsConnection* c, int lngStatus) override { record(call("StatusChanged", lngStatus), c); }
    void NextPlayer(clsConnection* c, int lngPlayer, int lngTurns, bool JustChanged) override
    {
        record(call("NextPlayer", lngPlayer, lngTurns, JustChanged), c);
    }
    void PlayerFinished(clsConnection* c) override { record(call("PlayerFinished"), c); }
    void GameType(clsConnection* c, const QString& sGameType) override { record(call("GameType", sGameType), c); }
    void DiceResetValue(clsConnection* c, bool bDiceResetValue) override
    {
        record(call("DiceResetValue", bDiceResetValue), c);
    }
    void ClientList(clsConnection* c, const QString& sList) override { record(call("ClientList", sList), c); }
    void PlayerList(clsConnection* c, const QString& sList) override { record(call("PlayerList", sList), c); }
    void SendFile(clsConnection* c, const QString& sFile, bool Append) override
    {
        record(call("SendFile", sFile, Append), c);
    }
    void WriteFile(clsConnection* c, int Index, const QString& Data) override
    {
        record(call("WriteFile", Index, Data), c);
    }
    void SendStat(clsConnection* c, int lngNumber, const QString& sMessage) override
    {
        record(call("SendStat", lngNumber, sMessage), c);
    }
};

// Ties a command object to a recorder. The recorder is declared first because commands is built
// with a reference to it, and members are destroyed in reverse order, so the recorder also
// outlives it.
struct Lines : ::testing::Test {
    Recorder recorder;
    clsCommands commands{recorder};
    QByteArray pending;

    // Closes the circle between the two members, so that record() can ask for the current
    // connection.
    void SetUp() override { recorder.commands = &commands; }

    // What handling one line calls; empty when the line is ignored.
    QString handled(const QString& line)
    {
        // Drops earlier calls, so the first entry afterwards can only come from this line.
        recorder.calls.clear();
        const bool dispatched = commands.HandleLine(nullptr, line);
        // The return value has to agree with what happened: true exactly when a handler was
        // called.
        EXPECT_EQ(dispatched, !recorder.calls.isEmpty()) << line.toStdString();
        // value(0) gives a default QString on an empty list, which is how an ignored line compares
        // equal to QString().
        return recorder.calls.value(0);
    }

    // Frames one arrival and handles its lines as the manager will.
    clsCommands::Framed arrive(const QByteArray& data)
    {
        // pending keeps the unfinished tail between arrivals, so successive calls in one test act
        // as one continuous stream.
        clsCommands::Framed framed = clsCommands::Frame(pending, data);
        for (const QString& line : framed.lines)
            commands.HandleLine(nullptr, line);
        return framed;
    }
};

// Reads up to the first NUL, so a text with a NUL inside cannot be made with it.
QString L(const char* utf8) { return QString::fromUtf8(utf8); }

// Every character of a single-byte text.
QString everyByte()
{
    QString s;
    // Runs through U+0000 to U+00FF, which takes in NUL, LF, CR and the double quote. LF (10)
    // comes before CR (13), so no CR LF pair arises. From U+0080 on, each character takes two
    // bytes in UTF-8.
    for (int c = 0; c < 256; ++c)
        s += QChar(c);
    return s;
}

} // namespace

TEST_F(Lines, EachCommandReachesItsHandlerWithItsArguments)
{
    // The words are spelled as BuildLine writes them, mixed case for Stat and SendStat included,
    // because the loop also builds each line again and expects the very same text.
    const struct { const char* line; QString call; } cases[] = {
        {"HELO \"Anna\"", call("Helo", L("Anna"))},
        {"PING", call("Ping")},
        {"PONG", call("Pong")},
        {"Stat 200, \"Name ok.\"", call("Stat", 200, L("Name ok."))},
        {"ADDPLAYER \"Bob\"", call("AddPlayer", L("Bob"))},
        {"REMOVEPLAYER 1", call("RemovePlayer", 1)},
        {"DICES \"1,255,6,65535\"", call("Dices", L("1,255,6,65535"))},
        {"QUERRY 5, 2, \"18\"", call("Querry", 5, 2, L("18"))},
        {"PRIVMSG \"Anna\", \"\", \"hi, all\"", call("PrivMsg", L("Anna"), QString(), L("hi, all"))},
        {"STATUSCHANGED 2", call("StatusChanged", 2)},
        {"NEXTPLAYER 2, 3, True", call("NextPlayer", 2, 3, true)},
        {"PLAYERFINISHED", call("PlayerFinished")},
        {"GAMETYPE \"Kniffel.gtf\"", call("GameType", L("Kniffel.gtf"))},
        {"DICERESETVALUE False", call("DiceResetValue", false)},
        {"CLIENTLIST \"Host,Anna\"", call("ClientList", L("Host,Anna"))},
        {"PLAYERLIST \"Red,0,Green,-1\"", call("PlayerList", L("Red,0,Green,-1"))},
        {"SENDFILE \"x.gtf\", False", call("SendFile", L("x.gtf"), false)},
        {"WRITEFILE 1025, \"0D0A41\"", call("WriteFile", 1025, L("0D0A41"))},
        {"SendStat 7, \"x\"", call("SendStat", 7, L("x"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handled(L(c.line)), c.call) << c.line;
        // Lines as senders write them come out of the builder unchanged.
        const auto parsed = clsCommands::Parse(L(c.line));
        // Stops the test here, since the next statement dereferences the result.
        ASSERT_TRUE(parsed) << c.line;
        EXPECT_EQ(clsCommands::BuildLine(parsed->word, parsed->arguments), L(c.line));
    }
}

TEST_F(Lines, ArgumentsReadByKind)
{
    // Joiners count only between quoted pieces. "a" & Chr(34) & "b" reads as a"b, whereas &
    // Chr(34) & inside a single pair of quotes is ordinary text. In the same way "True, -1" in
    // quotes stays one text and is not split at its comma. The lowest integer is cast from a long
    // long because 2147483648 does not fit an int.
    const struct { const char* line; QString call; } cases[] = {
        // the word in any letter case
        {"helo \"Anna\"", call("Helo", L("Anna"))},
        {"Helo \"Anna\"", call("Helo", L("Anna"))},
        {"stat 1, \"\"", call("Stat", 1, QString())},
        {"STAT 1, \"\"", call("Stat", 1, QString())},
        {"nextPlayer 0, 0, False", call("NextPlayer", 0, 0, false)},
        {"SENDSTAT 7, \"x\"", call("SendStat", 7, L("x"))},
        // integers: the whole 32-bit range; leading zeros and "-0" are still digits
        {"REMOVEPLAYER -1", call("RemovePlayer", -1)},
        {"REMOVEPLAYER 2147483647", call("RemovePlayer", 2147483647)},
        {"REMOVEPLAYER -2147483648", call("RemovePlayer", int(-2147483648LL))},
        {"REMOVEPLAYER 007", call("RemovePlayer", 7)},
        {"REMOVEPLAYER -0", call("RemovePlayer", 0)},
        // texts: pieces and their two joiners
        {"HELO \"\"", call("Helo", QString())},
        {"HELO \"a\" & Chr(34) & \"b\"", call("Helo", L("a\"b"))},
        {"HELO \"\" & Chr(34) & \"\"", call("Helo", L("\""))},
        {"HELO \"x\" & vbCrLf & \"y\"", call("Helo", L("x\r\ny"))},
        {"HELO \"\" & vbCrLf & \"\" & Chr(34) & \"\" & vbCrLf & \"\"", call("Helo", L("\r\n\"\r\n"))},
        {"HELO \"a\rb\nc\"", call("Helo", L("a\rb\nc"))},
        {"HELO \"True, -1\"", call("Helo", L("True, -1"))},
        {"HELO \" & Chr(34) & \"", call("Helo", L(" & Chr(34) & "))},
        {"PRIVMSG \"a, b\", \"\" & Chr(34) & \", \", \"c\"", call("PrivMsg", L("a, b"), L("\", "), L("c"))},
        {"QUERRY -1, 0, \"\"", call("Querry", -1, 0, QString())},
        {"SENDFILE \"\", True", call("SendFile", QString(), true)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handled(L(c.line)), c.call) << c.line;
}

TEST_F(Lines, MalformedLinesAreIgnored)
{
    // A line is refused as a whole: nothing is trimmed, rounded or converted to another kind.
    // Digits are ASCII only, though Unicode counts the full-width and Arabic-Indic ones as digits
    // too. The long s matters because Unicode case folding turns it into s, so a folding
    // comparison would take that word for Stat. The last case is what the framer passes on for
    // PING followed by CR CR LF.
    const char* const cases[] = {
        "",
        "HELLO \"Anna\"",           // no such command
        "HEL",
        "Helo\"Anna\"",              // no blank: the word is the whole line
        " PING",                     // the word is empty
        "PING ",                     // a blank promises arguments
        "PING x",
        "PLAYERFINISHED ",
        "HELO",                      // count
        "HELO \"Anna\", \"Bert\"",
        "NEXTPLAYER 2, 3",
        "NEXTPLAYER 2, 3, True, 4",
        "HELO Anna",                 // texts are quoted
        "HELO \"Anna",
        "HELO \"Anna\"x",
        "HELO \"Anna\" ",
        "HELO \"a\" & Chr(34) & ",
        "HELO \"a\" & Chr(34) & b\"",
        "HELO \"a\" & Chr(35) & \"b\"", // only the two joiners, exactly so
        "HELO \"a\"&Chr(34)&\"b\"",
        "HELO \"a\" & chr(34) & \"b\"",
        "HELO \"a\" & vbcrlf & \"b\"",
        "HELO \"a\" + Chr(34) + \"b\"",
        "HELO \"a\"  & Chr(34) & \"b\"",
        "REMOVEPLAYER \"1\"",        // kinds
        "REMOVEPLAYER True",
        "DICERESETVALUE 1",
        "DICERESETVALUE -1",
        "QUERRY 5, 2, 18",
        "REMOVEPLAYER 2147483648",   // integers
        "REMOVEPLAYER -2147483649",
        "REMOVEPLAYER 99999999999999999999",
        "REMOVEPLAYER +1",
        "REMOVEPLAYER 1.5",
        "REMOVEPLAYER 1e3",
        "REMOVEPLAYER 0x10",
        "REMOVEPLAYER &H10",
        "REMOVEPLAYER -",
        "REMOVEPLAYER --1",
        "REMOVEPLAYER  1",
        "REMOVEPLAYER 1 ",
        "REMOVEPLAYER \xEF\xBC\x91", // a full-width digit one
        "REMOVEPLAYER \xD9\xA3",     // an Arabic-Indic digit three
        "DICERESETVALUE true",       // booleans
        "DICERESETVALUE TRUE",
        "DICERESETVALUE False ",
        "NEXTPLAYER 2,3,True",       // separators
        "NEXTPLAYER 2 ,3, True",
        "NEXTPLAYER 2,  3, True",
        "NEXTPLAYER 2, 3, True,",
        "NEXTPLAYER 2, 3, True, ",
        "NEXTPLAYER 2, , 3, True",
        "NEXTPLAYER 2;3;True",
        "Stat\t200, \"x\"",          // only the blank ends the word
        "\xC5\xBFtat 200, \"x\"",    // a long s does not spell Stat
        "PING\r",
    };
    for (const char* line : cases) {
        // handled() also checks that HandleLine returned false, so both ways in, dispatching and
        // plain parsing, must refuse the line.
        EXPECT_EQ(handled(L(line)), QString()) << line;
        EXPECT_FALSE(clsCommands::Parse(L(line))) << line;
    }
}

TEST(PrepareString, QuotesAsTheLinesCarryThem)
{
    // Needed only to construct the command object; quoting calls no handler.
    Recorder r;
    const clsCommands commands{r};
    // Each double quote and each CR LF closes the current piece, adds a joiner and opens the next
    // piece, which may be empty: a lone quote becomes "" & Chr(34) & "". Only the pair CR LF has
    // to be taken out, as the framer cuts nowhere else. In CR CR LF LF the middle two characters
    // form the pair, and the outer ones stay in the pieces.
    const struct { QString text, quoted; } cases[] = {
        {QString(), L("\"\"")},
        {L("Hello"), L("\"Hello\"")},
        {L("a\"b"), L("\"a\" & Chr(34) & \"b\"")},
        {L("\""), L("\"\" & Chr(34) & \"\"")},
        {L("x\r\ny"), L("\"x\" & vbCrLf & \"y\"")},
        {L("\"\r\n\""), L("\"\" & Chr(34) & \"\" & vbCrLf & \"\" & Chr(34) & \"\"")},
        // lone CR and LF, and an LF CR pair, stand for themselves
        {L("\r"), L("\"\r\"")},
        {L("a\nb"), L("\"a\nb\"")},
        {L("\n\r"), L("\"\n\r\"")},
        {L("\r\r\n\n"), L("\"\r\" & vbCrLf & \"\n\"")},
        {L("a, b"), L("\"a, b\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commands.PrepareString(c.text), c.quoted) << c.text.toStdString();
}

// Each text, as an argument of a built line, travels through the bytes of
// the wire and the framer and arrives as it was sent.
TEST_F(Lines, TextsArriveAsTheyWereSent)
{
    // Several of these imitate the line syntax itself, such as a closing quote, comma and opening
    // quote, or a complete joiner. Quoting that missed one would split the text or change the
    // number of arguments.
    const QString texts[] = {
        QString(), L("\""), L("\"\""), L("a\"b"), L("\r\n"), L("\r\n\r\n"), L("\r"), L("\n"), L("\n\r"),
        L("\r\r\n\n"), L("\"\r\n\""), L("a, b"), L(", "), L("\", \""), L(" & Chr(34) & "),
        L("\" & vbCrLf & \""), L("True"), L("-1"), L("Zoë € 𝄞"), everyByte(),
    };
    for (const QString& text : texts) {
        // The same text fills all three places, so a text that spills over into its neighbour, or
        // is confused with a separator, is noticed at the start, middle and end.
        const QString line = clsCommands::BuildLine(QStringLiteral("PRIVMSG"), {text, text, text});
        // BuildLine answers with an empty line when the word or arguments fit no command, and the
        // checks below would mean nothing then.
        ASSERT_FALSE(line.isEmpty());
        const QByteArray bytes = clsCommands::LineBytes(line);
        // The first CR LF must be the closing one, in the last two bytes. An earlier one would
        // make the framer cut the line in two.
        EXPECT_EQ(bytes.indexOf("\r\n"), bytes.size() - 2) << "a CR LF inside the line";
        recorder.calls.clear();
        const clsCommands::Framed framed = arrive(bytes);
        EXPECT_EQ(framed.lines, QStringList{line});
        EXPECT_EQ(recorder.calls, QStringList{call("PrivMsg", text, text, text)});
        // A leftover would be put in front of the next text's line and spoil that case as well.
        EXPECT_TRUE(pending.isEmpty());
    }
}

TEST(BuildLine, WritesTheWordAndArgumentsAsSendersDo)
{
    // An empty result stands for a refusal. Kinds must match exactly: NEXTPLAYER with 2, 3, 1 is
    // refused because the third argument has to be a bool, and 1 is not taken for True. The lowest
    // int is written as -2147483647 - 1 because 2147483648 is no int literal.
    const struct { const char* word; QList<clsCommands::Argument> arguments; QString line; } cases[] = {
        {"Stat", {200, QStringLiteral("Name ok.")}, L("Stat 200, \"Name ok.\"")},
        {"NEXTPLAYER", {2, 3, true}, L("NEXTPLAYER 2, 3, True")},
        {"STATUSCHANGED", {2}, L("STATUSCHANGED 2")},
        {"DICERESETVALUE", {false}, L("DICERESETVALUE False")},
        {"REMOVEPLAYER", {-2147483647 - 1}, L("REMOVEPLAYER -2147483648")},
        {"PLAYERFINISHED", {}, L("PLAYERFINISHED")},
        {"WRITEFILE", {1025, "0D0A41"}, L("WRITEFILE 1025, \"0D0A41\"")},
        {"helo", {"Anna"}, L("HELO \"Anna\"")}, // the word as senders write it
        {"stat", {1, ""}, L("Stat 1, \"\"")},
        // what fits no command builds nothing
        {"HELO", {}, QString()},
        {"HELO", {1}, QString()},
        {"HELO", {"a", "b"}, QString()},
        {"HELO ", {"Anna"}, QString()},
        {"NEXTPLAYER", {2, 3, 1}, QString()},
        {"PING", {false}, QString()},
        {"HELLO", {"Anna"}, QString()},
        {"", {}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsCommands::BuildLine(L(c.word), c.arguments), c.line) << c.word;
    // Encoding and line end are added here, not by BuildLine: ë becomes the two bytes C3 AB, and
    // CR LF follows.
    EXPECT_EQ(clsCommands::LineBytes(L("HELO \"Zoë\"")), QByteArray("HELO \"Zo\xC3\xAB\"\r\n"));
}

TEST_F(Lines, TheConnectionIsKnownWhileItsLineIsHandled)
{
    // Invented addresses that are only stored and compared. No object lives there, so a handler
    // used in these tests must not dereference its connection.
    auto* anna = reinterpret_cast<clsConnection*>(0x1000);
    auto* bert = reinterpret_cast<clsConnection*>(0x2000);
    EXPECT_TRUE(commands.HandleLine(anna, L("PING")));
    EXPECT_FALSE(commands.HandleLine(anna, L("PING x")));
    EXPECT_TRUE(commands.HandleLine(bert, L("PONG")));
    // Three lines but two entries, since the refused PING x reaches no handler.
    EXPECT_EQ(recorder.connections, (QList<clsConnection*>{anna, bert}));
    EXPECT_EQ(recorder.connectionFields, (QList<clsConnection*>{anna, bert}));
    // The field is valid only during a call and is null again once the line is done.
    EXPECT_EQ(commands.Connection(), nullptr);
}

TEST_F(Lines, AHandlerThatHandlesAnotherLineKeepsItsConnection)
{
    auto* anna = reinterpret_cast<clsConnection*>(0x1000);
    auto* bert = reinterpret_cast<clsConnection*>(0x2000);
    // Its Ping handles a line from another connection before finishing its own, as a handler may
    // do when it calls back into the command object.
    struct Nested : Recorder {
        clsConnection* other = nullptr;
        clsConnection* after = nullptr;
        void Ping(clsConnection* c) override
        {
            commands->HandleLine(other, QStringLiteral("PONG"));
            // Taken after the inner line has ended. If HandleLine simply set the field to null at
            // its end, instead of putting back the previous value, this would be null and not
            // anna.
            after = commands->Connection();
            Recorder::Ping(c);
        }
    } nested;
    // A command object of its own, as the fixture's one is bound to the fixture's recorder.
    clsCommands outer{nested};
    nested.commands = &outer;
    nested.other = bert;
    outer.HandleLine(anna, L("PING"));
    EXPECT_EQ(nested.after, anna);
    EXPECT_EQ(outer.Connection(), nullptr);
    // Pong comes first because Ping records itself only after the nested line has been handled.
    EXPECT_EQ(nested.calls, (QStringList{call("Pong"), call("Ping")}));
}

TEST_F(Lines, ALineInPiecesIsHandledOnceWhenComplete)
{
    // Without a CR LF the bytes just wait; no part of a line is returned or dispatched early.
    EXPECT_TRUE(arrive("HE").lines.isEmpty());
    EXPECT_TRUE(arrive("LO \"An").lines.isEmpty());
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_EQ(pending, QByteArray("HELO \"An"));
    EXPECT_EQ(arrive("na\"\r\n").lines, QStringList{L("HELO \"Anna\"")});
    EXPECT_EQ(recorder.calls, QStringList{call("Helo", L("Anna"))});
    EXPECT_TRUE(pending.isEmpty());
}

TEST_F(Lines, SeveralLinesInOneArrivalAreHandledInOrderAndTheRestWaits)
{
    // The framer hands lines on as received, so STAT keeps its capitals here, although the call is
    // logged under the handler's name, Stat.
    EXPECT_EQ(arrive("PING\r\nSTAT 5, \"a\"\r\nHELO \"A").lines, (QStringList{L("PING"), L("STAT 5, \"a\"")}));
    EXPECT_EQ(pending, QByteArray("HELO \"A"));
    EXPECT_EQ(arrive("nna\"\r\nPONG").lines, QStringList{L("HELO \"Anna\"")});
    // This arrival holds nothing but the line end, which completes the PONG left from the one
    // before.
    EXPECT_EQ(arrive("\r\n").lines, QStringList{L("PONG")});
    EXPECT_EQ(recorder.calls, (QStringList{call("Ping"), call("Stat", 5, L("a")), call("Helo", L("Anna")), call("Pong")}));
}

TEST_F(Lines, FramingSplitsOnlyAtCrLf)
{
    // In a LF CR b CR CR LF the LF CR is no line end, and the first CR of the last three
    // characters is followed by another CR, so it belongs to the line; only the final CR LF cuts.
    // A CR at the very end stays in the rest, as its LF may still come. The NUL case passes its
    // length of 10, since a plain literal would end at the NUL. Byte EB alone is not valid UTF-8,
    // so that line is read as Latin-1, again giving ë.
    const struct { QByteArray data; QStringList lines; QByteArray rest; } cases[] = {
        {"\r\n\r\nPING\r\n", {QString(), QString(), L("PING")}, ""}, // empty lines are lines too
        {"HELO \"a\rb\nc\"\r\n", {L("HELO \"a\rb\nc\"")}, ""},
        {"a\n\rb\r\r\n", {L("a\n\rb\r")}, ""},
        {"no end yet\r", {}, "no end yet\r"},
        {"\n", {}, "\n"},
        {QByteArray("nul\0byte\r\n", 10), {QString(QByteArray("nul\0byte", 8))}, ""},
        // lines are UTF-8, and Latin-1 when they are not valid UTF-8, each line on its own
        {"Zo\xC3\xAB\r\nZo\xEB\r\n", {L("Zoë"), L("Zoë")}, ""},
    };
    for (const auto& c : cases) {
        // Starts empty for each case, so no rest carries over to the next.
        QByteArray rest;
        const clsCommands::Framed framed = clsCommands::Frame(rest, c.data);
        EXPECT_EQ(framed.lines, c.lines) << c.data.toStdString();
        EXPECT_EQ(rest, c.rest) << c.data.toStdString();
        EXPECT_FALSE(framed.mustClose);
    }
}

// However a stream is cut into arrivals, the same lines come out: a CR and
// its LF in different arrivals, a UTF-8 character cut in two.
TEST(Frame, TheLinesDoNotDependOnWhereTheStreamIsCut)
{
    // Holds four finished lines, the second one empty, plus the unfinished PON. The third has a
    // lone CR and a lone LF in its texts, which must not turn into line ends at any cut.
    const QByteArray stream = "HELO \"Zo\xC3\xAB\"\r\n\r\nPRIVMSG \"a\r\", \"\n\", \"\"\r\nPING\r\nPON";
    QByteArray whole;
    const QStringList expected = clsCommands::Frame(whole, stream).lines;
    // Makes sure the reference itself is sound, since the cuts below are only compared with it.
    ASSERT_EQ(expected.size(), 4);
    // Includes both ends, so an empty arrival is tried before the stream and after it.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        QByteArray pending;
        QStringList lines = clsCommands::Frame(pending, stream.first(cut)).lines;
        lines += clsCommands::Frame(pending, stream.sliced(cut)).lines;
        EXPECT_EQ(lines, expected) << "cut at " << cut;
        EXPECT_EQ(pending, whole) << "cut at " << cut;
    }
    QByteArray pending;
    QStringList lines;
    // The hardest cut: both bytes of ë and both bytes of each CR LF arrive separately.
    for (char byte : stream)
        lines += clsCommands::Frame(pending, QByteArray(1, byte)).lines;
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pending, QByteArray("PON"));
}

TEST(Frame, ALineBeyondTheLimitClosesTheConnection)
{
    // Small enough to write the cases out. It counts the bytes of the line without its CR LF, so
    // eight are allowed and nine are not.
    constexpr qsizetype limit = 8;
    // With 12345678 CR the ninth byte is tolerated until the next one decides: LF ends a line of
    // eight, while x makes the CR content and the line too long. In the last case the first
    // arrival yields a and keeps 12345, the second extends that to nine bytes, and b is dropped
    // although it is complete.
    const struct { std::vector<QByteArray> pieces; QStringList lines; bool close; } cases[] = {
        {{"12345678\r\n"}, {L("12345678")}, false},
        {{"12345678"}, {}, false},
        {{"12345678\r"}, {}, false}, // the CR may be the start of CR LF
        {{"12345678\r", "\n"}, {L("12345678")}, false},
        {{"123456789"}, {}, true},
        {{"12345678\rx"}, {}, true}, // the lone CR is part of the line
        {{"1234", "5678", "9"}, {}, true},
        {{"123456789\r\n"}, {}, true},
        {{"a\r\n123456789\r\nb\r\n"}, {L("a")}, true}, // lines before still come, nothing after
        {{"a\r\n12345", "6789\r\nb\r\n"}, {L("a")}, true},
    };
    for (const auto& c : cases) {
        QByteArray pending;
        clsCommands::Framed framed;
        for (const QByteArray& piece : c.pieces) {
            const clsCommands::Framed f = clsCommands::Frame(pending, piece, limit);
            framed.lines += f.lines;
            // Adds up the result over all pieces, so the request to close is not lost by a later
            // one.
            framed.mustClose = framed.mustClose || f.mustClose;
            // Stops like a caller that closes the connection: the remaining pieces are not framed.
            if (f.mustClose)
                break;
        }
        EXPECT_EQ(framed.lines, c.lines) << c.pieces.back().toStdString();
        EXPECT_EQ(framed.mustClose, c.close) << c.pieces.back().toStdString();
        // Checked only on closing, because an accepted case may rightly leave an unfinished line
        // in pending.
        if (c.close) {
            EXPECT_TRUE(pending.isEmpty()) << "the dropped line is not kept";
        }
    }
}

TEST(Frame, TheLimitIsOneMebibyte)
{
    EXPECT_EQ(clsCommands::MaxLineBytes, 1024 * 1024);
    // 1048576 bytes are exactly 16 pieces of 65536, so every slice below lies within the data.
    const QByteArray full(clsCommands::MaxLineBytes, 'x');
    QByteArray pending;
    // A line of the full length, arriving in pieces as a socket gives them.
    for (qsizetype at = 0; at < full.size(); at += 65536) {
        const clsCommands::Framed f = clsCommands::Frame(pending, full.sliced(at, 65536));
        ASSERT_FALSE(f.mustClose) << at;
    }
    // The line is still accepted when its end arrives, which shows that CR LF does not count
    // towards the limit.
    EXPECT_EQ(clsCommands::Frame(pending, "\r\n").lines, QStringList{QString::fromLatin1(full)});

    pending.clear();
    // Exactly the limit passes even without a line end, and the single byte after it goes over.
    EXPECT_FALSE(clsCommands::Frame(pending, full).mustClose);
    const clsCommands::Framed over = clsCommands::Frame(pending, "y");
    EXPECT_TRUE(over.mustClose);
    EXPECT_TRUE(pending.isEmpty());
}

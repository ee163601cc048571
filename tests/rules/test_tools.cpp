// The authors' tools, run from the program's folder.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "rules/clsTypeFile.h"

using testfiles::readAll;
using testfiles::writeAll;
using testfolders::binDir;
using testfolders::sourceDir;

namespace {

// Runs the command-line tools as child processes and checks their exit status, output and error
// text. run starts a tool, waits for it and returns what it left behind; most inputs are written
// to a temporary folder first, many of them through clsTypeFile::serialize. In these tests status
// 0 means success, 1 means that the input or its code failed, and 2 means wrong arguments. A
// status of -1 means that the tool did not end normally, which no test expects.
struct Result {
    int status = -1;
    QByteArray out, err;
};

Result run(const char* tool, const QStringList& args)
{
    QProcess p;
    p.start(QDir(binDir()).filePath(QString::fromLatin1(tool)), args);
    Result r;
    // This is false both for a tool that could not be started and for one still running after 30
    // seconds. Returning destroys the process object, which kills a tool that is still running.
    if (!p.waitForFinished(30000))
        return r;
    // The exit code has a meaning only after a normal exit, so a crash is turned into -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(nelvo_gtf, ShippedTypesAreBuiltFromTheirTextForm)
{
    // The text forms are read from the source folder, so the paths below need it to be known.
    ASSERT_FALSE(sourceDir().isEmpty());
    QTemporaryDir dir;
    for (const char* type : {"Classic", "Nordic"}) {
        SCOPED_TRACE(type);
        const QString text = QDir(sourceDir()).filePath(QStringLiteral("data/gametypes/%1.gtt").arg(type));
        const QString shipped = QDir(binDir()).filePath(QStringLiteral("%1.gtf").arg(type));
        const QString built = dir.filePath(QStringLiteral("%1.gtf").arg(type));
        EXPECT_EQ(run("nelvo-gtf", {"build", text, built}).status, 0);
        // Compared byte for byte, so a text form changed without building the shipped file again
        // fails here.
        EXPECT_EQ(readAll(built), readAll(shipped));

        // Dump, then build the dump: the same bytes.
        const Result dump = run("nelvo-gtf", {"dump", shipped});
        // Stops here on failure, because the next step builds from this output.
        ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
        writeAll(dir.filePath("dump.gtt"), dump.out);
        EXPECT_EQ(run("nelvo-gtf", {"build", dir.filePath("dump.gtt"), dir.filePath("again.gtf")}).status, 0);
        EXPECT_EQ(readAll(dir.filePath("again.gtf")), readAll(shipped));
    }
}

TEST(nelvo_gtf, OddFilesRoundTrip)
{
    QTemporaryDir dir;
    // These records hold what a text form could easily lose: empty code, a negative region, a name
    // ending in \xff, a bare line feed beside a CR LF, blank lines before and between the code,
    // and a last line without a line end.
    const QByteArray odd = clsTypeFile::serialize(
        {{1, "AB", ""}, {-3, "x\xff", "A = 1\nB = 2\r\n"}, {2, "Blank lines", "\r\n\r\nValue = 1\r\n\r\nX = 2"}});
    writeAll(dir.filePath("odd.gtf"), odd);
    const Result dump = run("nelvo-gtf", {"dump", dir.filePath("odd.gtf")});
    ASSERT_EQ(dump.status, 0);
    writeAll(dir.filePath("odd.gtt"), dump.out);
    EXPECT_EQ(run("nelvo-gtf", {"build", dir.filePath("odd.gtt"), dir.filePath("back.gtf")}).status, 0);
    EXPECT_EQ(readAll(dir.filePath("back.gtf")), odd);
}

TEST(nelvo_gtf, ReportsBadInput)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("bad.gtt"), "# fine\n[0] Ones\n    Value = 1\nnot code\n");
    Result r = run("nelvo-gtf", {"build", dir.filePath("bad.gtt"), dir.filePath("bad.gtf")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("bad.gtt: line 4:")) << r.err.toStdString();
    // A failed build must leave no output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.gtf")));

    writeAll(dir.filePath("short.gtf"), QByteArray::fromHex("02000000"));
    r = run("nelvo-gtf", {"dump", dir.filePath("short.gtf")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("short.gtf")) << r.err.toStdString();

    // A missing command and a missing path are errors of usage, which have a status of their own.
    EXPECT_EQ(run("nelvo-gtf", {}).status, 2);
    EXPECT_EQ(run("nelvo-gtf", {"build", "only-one"}).status, 2);
}

TEST(nelvo_score, ScoresEveryCategory)
{
    const Result r = run("nelvo-score", {QDir(binDir()).filePath("Classic.gtf"), "3", "6", "3", "6", "3"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Categories that score 0 are printed too, in record order. The two bonus values follow, and
    // Initialize has no line.
    EXPECT_EQ(r.out.toStdString(),
              "Ones\t0\nTwos\t0\nThrees\t9\nFours\t0\nFives\t0\nSixes\t12\n"
              "Three of a kind\t21\nFour of a kind\t0\nFull house\t25\nSmall straight\t0\n"
              "Large straight\t0\nFive of a kind\t0\nChance\t21\n"
              "BonusCondition\t63\nBonusValue\t35\n");
    EXPECT_TRUE(r.err.isEmpty());

    // A 0 stands for a blank die and is accepted. Two fives are left, so Fives, One pair and
    // Chance come to 10 each.
    const Result blank = run("nelvo-score", {QDir(binDir()).filePath("Nordic.gtf"), "0", "0", "5", "5", "0"});
    ASSERT_EQ(blank.status, 0) << blank.err.toStdString();
    EXPECT_TRUE(blank.out.contains("Fives\t10\n"));
    EXPECT_TRUE(blank.out.contains("One pair\t10\n"));
    EXPECT_TRUE(blank.out.contains("Chance\t10\n"));
}

TEST(nelvo_score, ReportsScriptErrors)
{
    QTemporaryDir dir;
    // Broken fails in its second line, so the expected message shows that lines are counted from 1
    // within the code of one category.
    writeAll(dir.filePath("broken.gtf"),
             clsTypeFile::serialize({{0, "Fine", "Value = 1"}, {1, "Broken", "A = 1\r\nValue = A / 0"}, {2, "BonusValue", "Value = \"x\""}}));
    const Result r = run("nelvo-score", {dir.filePath("broken.gtf"), "1", "2", "3", "4", "5"});
    EXPECT_EQ(r.status, 1);
    // The failed category has no line here, but the ones after it are still run. BonusCondition is
    // not in the file and prints an empty value, and a bonus that is text is printed as it is.
    EXPECT_EQ(r.out.toStdString(), "Fine\t1\nBonusCondition\t\nBonusValue\tx\n");
    EXPECT_EQ(r.err.toStdString(), "Broken: line 2: error 11: Division by zero\n");

    EXPECT_EQ(run("nelvo-score", {dir.filePath("missing.gtf"), "1", "2", "3", "4", "5"}).status, 1);
    // A die of 7 and a throw of two dice are refused as wrong arguments, while the missing file
    // above counts as failed input.
    EXPECT_EQ(run("nelvo-score", {dir.filePath("broken.gtf"), "1", "2", "3", "4", "7"}).status, 2);
    EXPECT_EQ(run("nelvo-score", {dir.filePath("broken.gtf"), "1", "2"}).status, 2);
}

// Code that reads Game finds in the tools what it finds at the start of a
// game: one player with the turn, the sheet built and empty, the dice
// thrown (nelvo-score), Initialize run, the locale information, Net; Form
// is Nothing without a main window.
TEST(nelvo_score, CodeSeesTheGameAsAtTheStartOfAGame)
{
    QTemporaryDir dir;
    // Named gives 3 only if Initialize has put "Ann" in place before the categories run. Turn is 0
    // + 10 * 1 = 10 for player 0 of one. Empty reads the cells of Turn and Lines, which stay blank
    // although Turn has already been scored. DiceValue counts from 0, so 4 is the fifth die.
    writeAll(dir.filePath("reads.gtf"),
             clsTypeFile::serialize({
                 {2, "Initialize", "Game.Players.PlayerName(0) = \"Ann\""},
                 {0, "Turn", "Value = Game.Players.CurrentPlayer + 10 * Game.Players.PlayerCount"},
                 {0, "Named", "Value = Len(Game.Players.PlayerName(Game.Players.CurrentPlayer))"},
                 {1, "Lines", "Value = Game.DataBase.LineCount"},
                 {1, "Empty", "Value = Len(Game.DataBase.CellText(1, 1) & Game.DataBase.CellText(6, 1))"},
                 {1, "Die5", "Value = Game.Dices.DiceValue(4)"},
                 {1, "Locale", "Value = Len(Game.LocalInfo.Grouping) + (Net.NetStatus = 0) * 100 + (Form Is Nothing) * 1000"},
             }));
    const Result r = run("nelvo-score", {dir.filePath("reads.gtf"), "1", "2", "3", "4", "6"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Header, Turn, Named, Sum, Bonus, spacer, Lines to Locale, total: 11
    // lines. The locale of the test run may group or not; True counts -1.
    const QList<QByteArray> lines = r.out.split('\n');
    // Makes sure that lines[5] exists before it is read below.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.mid(0, 5), (QList<QByteArray>{"Turn\t10", "Named\t3", "Lines\t11", "Empty\t0", "Die5\t6"}));
    // The two true comparisons give -100 and -1000, and the length of the grouping text is added.
    // Without grouping that is -1100; a text of three characters gives -1097, which the second
    // test accepts.
    EXPECT_TRUE(lines[5] == "Locale\t-1100" || lines[5].startsWith("Locale\t-10")) << lines[5].toStdString();

    // An error in Initialize is reported and makes the status 1, but the categories are still
    // scored.
    writeAll(dir.filePath("init.gtf"), clsTypeFile::serialize({{2, "Initialize", "Value = Game.NoSuchMember"}, {0, "One", "Value = 1"}}));
    const Result failing = run("nelvo-score", {dir.filePath("init.gtf"), "1", "1", "1", "1", "1"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_TRUE(failing.err.startsWith("Initialize: line 1: error 438")) << failing.err.toStdString();
    EXPECT_TRUE(failing.out.startsWith("One\t1\n")) << failing.out.toStdString();
}

TEST(nelvo_script, ScriptsSeeTheGameToo)
{
    // No game type is loaded, so the sheet has just the 5 lines that do not belong to a category,
    // with the player's name in the header. The last case runs code from within running code and
    // must get the inner Value back.
    const std::pair<const char*, const char*> cases[] = {
        {"Game.Players.PlayerName(Game.Players.CurrentPlayer)", "Player 1\n"},
        {"Game.DataBase.LineCount & \" \" & Game.DataBase.CellText(0, 1)", "5 Player 1\n"},
        {"TypeName(Game) & \" \" & TypeName(Net) & \" \" & (Form Is Nothing)", "clsGame clsNetGame True\n"},
        {"Game.Script.Execute(\"Value = Game.Players.PlayerCount * 42\", Empty)", "42\n"},
    };
    for (const auto& [expr, expected] : cases) {
        const Result r = run("nelvo-script", {"-e", expr});
        EXPECT_EQ(r.status, 0) << expr << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), expected) << expr;
    }

    // A whole script that runs code on the game's script host goes on.
    QTemporaryDir dir;
    // The Echo after the inner Execute shows that the outer script goes on and keeps its own A.
    // GameCount is 0 because no type is loaded.
    writeAll(dir.filePath("s.vbs"), "A = Game.Script.Execute(\"Value = 6 * 7\", Empty)\r\nEcho A, Game.Types.GameCount\r\n");
    const Result r = run("nelvo-script", {dir.filePath("s.vbs")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "42 0\n");
}

// The tools hold scripts to what the game holds them to, so an author meets
// a refusal or a limit there first.
TEST(nelvo_script, RefusesWhatTheGameRefuses)
{
    for (const char* expr : {"Net.FileSection(\"/etc/passwd\", 1)", "Net.StartServer(18762)", "Game.Script.Quit()",
                             "Game.Types.SaveData(\"x.gtf\")"}) {
        const Result r = run("nelvo-script", {"-e", expr});
        EXPECT_EQ(r.status, 1) << expr;
        EXPECT_TRUE(r.err.startsWith("error 70: Permission denied")) << expr << ": " << r.err.toStdString();
    }
    QTemporaryDir dir;
    writeAll(dir.filePath("nested.vbs"),
             "For i = 1 To 100000 : x = Game.Script.Execute(\"t = Timer : Do While Timer - t < 1.9 : Loop\", 0) : Next\r\n");
    const Result r = run("nelvo-script", {dir.filePath("nested.vbs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("error 9001")) << r.err.toStdString();
}

TEST(nelvo_score, RefusesWhatTheGameRefuses)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("hostile.gtf"),
             clsTypeFile::serialize({{0, "Steal", "i = 1 : Value = Len(Net.FileSection(\"/etc/passwd\", i))"},
                                     {0, "Fine", "Value = 2"}}));
    const Result r = run("nelvo-score", {dir.filePath("hostile.gtf"), "1", "2", "3", "4", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("Steal: line 1: error 70: Permission denied")) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Steal\t\nFine\t2\n") || r.out.contains("Fine\t2\n")) << r.out.toStdString();
}

// The nelvo-script tool, run as a program.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "TestFiles.h"

namespace {

// A status of -1 means there is no exit code to judge: the tool was not started or it crashed.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Problems are recorded with ADD_FAILURE because the fatal gtest macros need a function that
// returns void. The caller then gets a Result whose status is still -1.
Result runTool(const QStringList& args, const QByteArray& input = {})
{
    const QString bin = qEnvironmentVariable("NELVO_BIN_DIR");
    Result r;
    if (bin.isEmpty()) {
        ADD_FAILURE() << "NELVO_BIN_DIR is not set";
        return r;
    }
    QProcess p;
    p.start(QDir(bin).filePath("nelvo-script"), args);
    if (!p.waitForStarted(5000)) {
        ADD_FAILURE() << "nelvo-script did not start";
        return r;
    }
    if (!input.isEmpty())
        p.write(input);
    // Closed even when there is no input, so a tool that reads its script from standard input sees
    // the end of it instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Null on its own prints as a word, yet adds nothing when joined with &; Empty prints a blank
// line.
TEST(NelvoScript, PrintsAnExpressionAsCStrWritesIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2 * 3", "7\n"},
        {"\"a\" & Null", "a\n"},
        {"Null", "Null\n"},
        {"Empty", "\n"},
        {"1 / 3", "0.333333333333333\n"},
        {"1 = 1", "True\n"},
    };
    for (const auto& [expr, expected] : cases) {
        const Result r = runTool({"-e", expr});
        EXPECT_EQ(r.status, 0) << expr;
        EXPECT_EQ(r.out.toStdString(), expected) << expr;
    }
}

TEST(NelvoScript, RunsAFileAndEchoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("score.vbs");
    // The accented letters are written as UTF-8 bytes and expected back as the same bytes, which
    // checks both reading and printing.
    testfiles::writeAll(path, "Function Value(Array)\r\n  Value = Array * 2\r\nEnd Function\r\n"
                              "Echo Value(21), \"\xc3\xa9t\xc3\xa9\"\r\nFor i = 1 To 2 : Echo i : Next\r\n");
    const Result r = runTool({path});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "42 \xc3\xa9t\xc3\xa9\n1\n2\n");
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(NelvoScript, ReportsAnErrorWithItsLineAndFails)
{
    const Result r = runTool({"-"}, "Echo \"before\"\nx = 1\ny = \"a\" * 2\nEcho \"after\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.toStdString(), "before\n");
    EXPECT_EQ(r.err.toStdString(), "line 3: error 13: Type mismatch\n");

    // Syntax errors use the same message form and exit status as runtime errors.
    const Result syntax = runTool({"-"}, "x = (1\n");
    EXPECT_EQ(syntax.status, 1);
    EXPECT_EQ(syntax.err.toStdString(), "line 1: error 1006: Expected ')'\n");

    const Result bad = runTool({"-e", "1 +"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.toStdString(), "line 1: error 1023: Expected expression\n");
}

TEST(NelvoScript, RunsInTheSafeSubsetWithLimits)
{
    Result r = runTool({"-e", "CreateObject(\"Scripting.FileSystemObject\")"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("error 429")) << r.err.toStdString();
    r = runTool({"-"}, "MsgBox \"hello\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("error 70")) << r.err.toStdString();
    // The tool has to stop this endless loop by its own time limit, well within the 20 seconds
    // runTool waits.
    r = runTool({"-"}, "Do\nLoop\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("error 9001: Script ran too long")) << r.err.toStdString();
}

// Status 2 sets a wrong command line or an unreadable file apart from a script that fails, which
// gives 1.
TEST(NelvoScript, RejectsBadUsage)
{
    EXPECT_EQ(runTool({}).status, 2);
    EXPECT_EQ(runTool({"/no/such/file.vbs"}).status, 2);
}

} // namespace

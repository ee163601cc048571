// What scripts' calls may write and store: the write quota, the game types
// and language packs no script writes, and the caps on stored sizes.
#include <gtest/gtest.h>

#include "TestErrors.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "support/ProgramFolders.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "support/clsFileSystem.h"

using testerrors::errorNumber;
using testfiles::readAll;
using testfiles::writeAll;

namespace {

namespace caps = nelvo::caps;

// Scripts write only inside the program's folder: a scratch folder there,
// and the file utilities as the game hands them to scripts.
struct ScriptWrites : ::testing::Test {
    QTemporaryDir dir{nelvo::programFolder() + "/scriptwrites-XXXXXX"};
    clsFileSystem fs;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fs.setRoot(nelvo::programFolder());
        fs.setUserRoot(nelvo::userFolder(nelvo::programFolder()));
        nelvo::resetScriptWriteTotal();
    }
    // The count is the process's: later tests start afresh too.
    void TearDown() override { nelvo::resetScriptWriteTotal(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // One call of a script into SaveFile; the error number, 0 for none.
    int scriptSave(const QString& file, const QString& data, bool append, std::string* description = nullptr)
    {
        const nelvo::ScriptCallScope call;
        return errorNumber([&] { fs.SaveFile(file, data, append); }, description);
    }
};

QString bytes(qint64 n, char c = 'x')
{
    return QString(qsizetype(n), QLatin1Char(c));
}

} // namespace

TEST_F(ScriptWrites, OneCallWritesAtMostItsQuotaAndARefusalTouchesNothing)
{
    const QByteArray old = "the old table";
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        const QString file = path(append ? "appended.txt" : "replaced.txt");
        writeAll(file, old);
        std::string description;
        EXPECT_EQ(scriptSave(file, bytes(caps::WritePerCall + 1), append, &description), 70);
        EXPECT_NE(description.find("script write quota"), std::string::npos) << description;
        EXPECT_EQ(readAll(file), old);
        EXPECT_FALSE(QFile::exists(path("never.txt")));
        EXPECT_EQ(scriptSave(path("never.txt"), bytes(caps::WritePerCall + 1), append), 70);
        EXPECT_FALSE(QFile::exists(path("never.txt")));

        EXPECT_EQ(scriptSave(file, bytes(caps::WritePerCall), append), 0);
        EXPECT_EQ(QFileInfo(file).size(), caps::WritePerCall + (append ? old.size() : 0));
    }
}

// A call is one script call into our objects, with whatever runs beneath
// it (a game type's code run from it calls into our objects again).
TEST_F(ScriptWrites, EverythingOneCallWritesSharesItsQuota)
{
    const QString first = path("first.txt"), second = path("second.txt");
    {
        const nelvo::ScriptCallScope call;
        fs.SaveFile(first, bytes(caps::WritePerCall / 2 + 1), false);
        const nelvo::ScriptCallScope beneath;
        EXPECT_EQ(errorNumber([&] { fs.SaveFile(second, bytes(caps::WritePerCall / 2), true); }), 70);
    }
    EXPECT_FALSE(QFile::exists(second));
    // The next call has its own.
    EXPECT_EQ(scriptSave(second, bytes(caps::WritePerCall / 2), true), 0);
}

TEST_F(ScriptWrites, AllCallsTogetherWriteAtMostTheTotal)
{
    const QString file = path("table.txt");
    const qint64 calls = caps::WriteTotal / caps::WritePerCall;
    for (qint64 i = 0; i < calls; ++i)
        ASSERT_EQ(scriptSave(file, bytes(caps::WritePerCall, char('a' + i % 26)), false), 0) << i;
    EXPECT_EQ(nelvo::scriptWriteTotal(), caps::WriteTotal);
    const QByteArray last = readAll(file);

    std::string description;
    EXPECT_EQ(scriptSave(file, "x", true, &description), 70);
    EXPECT_NE(description.find("script write quota"), std::string::npos) << description;
    EXPECT_EQ(scriptSave(path("other.txt"), "x", false), 70);
    EXPECT_EQ(readAll(file), last);
    EXPECT_FALSE(QFile::exists(path("other.txt")));

    // Our own code is not held to it, and adds nothing to it.
    fs.SaveFile(file, "the program's own", false);
    EXPECT_EQ(readAll(file), "the program's own");
    EXPECT_EQ(nelvo::scriptWriteTotal(), caps::WriteTotal);
}

TEST_F(ScriptWrites, AnAppendCountsWhatItAddsAReplacementItsNewSize)
{
    const QString file = path("counted.txt");
    writeAll(file, QByteArray(1000, 'o'));
    const struct {
        const char* what;
        QString data;
        bool append;
        qint64 counted;
    } cases[] = {
        {"an append", "0123456789", true, 10},
        {"a replacement", "abc", false, 3},
        {"text beyond one byte a character, as UTF-8", QString::fromUtf8("\xe2\x82\xac"), true, 3},
        {"nothing", "", true, 0},
    };
    for (const auto& c : cases) {
        const qint64 before = nelvo::scriptWriteTotal();
        EXPECT_EQ(scriptSave(file, c.data, c.append), 0) << c.what;
        EXPECT_EQ(nelvo::scriptWriteTotal() - before, c.counted) << c.what;
    }
    fs.SaveFile(file, bytes(5000), true);
    EXPECT_EQ(nelvo::scriptWriteTotal(), 16) << "our own writes count nothing";
}

// The program runs game types and language packs; a host sends its game
// type to every joining program. No script writes one, by any name for it.
TEST_F(ScriptWrites, NoGameTypeOrLanguagePackIsAScriptsToWrite)
{
    const QByteArray shipped = "shipped";
    for (const char* name : {"Classic.gtf", "English.lpk"})
        writeAll(path(name), shipped);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(path("Classic.gtf"), path("link.txt")));
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"Classic.gtf", true},
        {"English.lpk", true},
        {"NEW.GTF", true},
        {"New.Lpk", true},
        {"sub/new.gTf", true},
        {"link.txt", true}, // leads onto Classic.gtf
        {"notes.txt", false},
        {"Classic.gtf.txt", false},
        {"Classic.gtfx", false},
        {"English.lpk.bak", false},
        {"gtf", false},
        {"sub/lpk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        const QByteArray before = readAll(file);
        for (bool append : {false, true}) {
            EXPECT_EQ(scriptSave(file, "from a script", append), c.refused ? 70 : 0) << append;
            if (c.refused) {
                EXPECT_EQ(readAll(file), before);
            }
        }
    }
    EXPECT_EQ(readAll(path("Classic.gtf")), shipped);
    EXPECT_EQ(readAll(path("English.lpk")), shipped);

    // The program's own code (the editor, a game type received) writes them.
    fs.SaveFile(path("Classic.gtf"), "edited", false);
    EXPECT_EQ(readAll(path("Classic.gtf")), "edited");
    EXPECT_EQ(nelvo::scriptWriteTotal(), 2 * 6 * qint64(QByteArray("from a script").size()));
}

// A nested event loop beneath a script's call serves the player and the
// network: what runs there is no part of the call, and a script call made
// from there is a call of its own.
TEST_F(ScriptWrites, APauseSuspendsTheCallUnderWay)
{
    const QString file = path("paused.txt");
    const nelvo::ScriptCallScope call;
    fs.SaveFile(file, bytes(caps::WritePerCall), false);
    {
        const nelvo::ScriptCallPause ownCode;
        EXPECT_FALSE(nelvo::ScriptCallScope::active());
        fs.SaveFile(path("Classic.gtf"), bytes(2 * caps::WritePerCall), false);
        {
            const nelvo::ScriptCallScope another;
            EXPECT_EQ(errorNumber([&] { fs.SaveFile(file, bytes(caps::WritePerCall), true); }), 0);
        }
        EXPECT_FALSE(nelvo::ScriptCallScope::active());
    }
    EXPECT_TRUE(nelvo::ScriptCallScope::active());
    EXPECT_EQ(errorNumber([&] { fs.SaveFile(file, "x", true); }), 70) << "the call's own quota is still used up";
    EXPECT_EQ(nelvo::scriptWriteTotal(), 2 * caps::WritePerCall);
}

TEST(ScriptCaps, HoldScriptsOnlyAndOnlyBeyondTheCap)
{
    const QString source = QStringLiteral("clsTest.Add");
    const struct {
        qint64 size;
        bool script;
        int number;
    } cases[] = {
        {255, true, 0}, {256, true, 0}, {257, true, 7}, {1 << 30, true, 7}, {257, false, 0}, {1 << 30, false, 0},
    };
    for (const auto& c : cases) {
        std::optional<nelvo::ScriptCallScope> call;
        if (c.script)
            call.emplace();
        std::string description;
        EXPECT_EQ(errorNumber([&] { nelvo::checkScriptCap(c.size, 256, "players in the roster", source); }, &description),
                  c.number)
            << c.size << (c.script ? " from a script" : " from C++");
        if (c.number) {
            EXPECT_EQ(description, "Out of memory: scripts may store at most 256 players in the roster");
        }
    }
}

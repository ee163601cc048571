// A game type from a network host runs on every joining computer: what its
// scripts leave in our objects and on disk is bounded, and no script writes
// a game type or a language pack. Driven through real scripts against the
// bridged objects; the same members called from C++ are not held back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestErrors.h"
#include "TestFiles.h"
#include "TestFolders.h"
#include "model/clsDatabase.h"
#include "model/clsPlayers.h"
#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "rules/clsScriptProvider.h"
#include "rules/clsType.h"
#include "support/ProgramFolders.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "support/clsFileSystem.h"
#include "vbscript/Convert.h"

using testfiles::readAll;

namespace {

namespace caps = nelvo::caps;

// The parts of the game that scripts change and that outlive their runs.
class CapsGame : public QObject, public clsScriptProvider {
    Q_OBJECT
public:
    CapsGame()
    {
        script.setHostObjects(this, nullptr, nullptr);
        types.setParentGame(this);
        fileSystem.setRoot(nelvo::programFolder());
        fileSystem.setUserRoot(nelvo::userFolder(nelvo::programFolder()));
        players.AddPlayer("Ann");
        players.AddPlayer("Bob");
        types.AddType(0, "Ones", "Value = Array.Source(1)");
        types.AddType(1, "Chance", "Value = Array.Summarize");
        sheet.AddLine(-1, 0);
        sheet.AddCell(0, -1, 0, "Type:", 8, 73);
    }
    Q_INVOKABLE clsScript* Script() override { return &script; }
    Q_INVOKABLE clsPlayers* Players() { return &players; }
    Q_INVOKABLE clsType* Types() { return &types; }
    Q_INVOKABLE clsDatabase* DataBase() { return &sheet; }
    Q_INVOKABLE clsFileSystem* FileSystem() { return &fileSystem; }
    Q_INVOKABLE clsLanguage* Language() { return &language; }

    clsScript script;
    clsPlayers players;
    clsType types;
    clsDatabase sheet;
    clsFileSystem fileSystem;
    clsLanguage language{this};
};

struct ScriptCaps : ::testing::Test {
    CapsGame game;
    // Scripts reach files only inside the program's folder: a scratch one there.
    QTemporaryDir dir{nelvo::programFolder() + "/scriptcaps-XXXXXX"};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        nelvo::resetScriptWriteTotal();
    }
    void TearDown() override { nelvo::resetScriptWriteTotal(); }

    // The script's error number, 0 for none.
    int run(const QString& code)
    {
        game.script.Execute(code, vbs::Value());
        return game.script.lastError().number;
    }
    QString value(const QString& code)
    {
        const vbs::Value v = game.script.Execute(code, vbs::Value());
        EXPECT_EQ(game.script.lastError().number, 0) << code.toStdString();
        return QString::fromStdU16String(vbs::toString(v));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    static QString quoted(const QString& text) { return '"' + text + '"'; }

    QStringList roster() const
    {
        QStringList all;
        for (int i = 0; i < game.players.PlayerCount(); ++i)
            all << game.players.PlayerName(i) << game.players.PlayerSource(i);
        return all;
    }
    QStringList entries() const
    {
        QStringList all;
        for (const GameRecord& r : game.types.records())
            all << QString::number(r.region) << r.name << r.code;
        return all;
    }
    QStringList sheet() const
    {
        QStringList all;
        for (int l = 0; l < game.sheet.LineCount(); ++l)
            for (int c = 0; c < game.sheet.CellCount(l); ++c)
                all << game.sheet.CellText(l, c);
        return all;
    }
};

} // namespace

// The measured runaways among them: a roster of huge names, a game type
// entry of 16 million characters.
TEST_F(ScriptCaps, ScriptsStoreWithinTheCapsOrGet7AndChangeNothing)
{
    const struct {
        const char* code;
        QStringList (ScriptCaps::*state)() const;
    } cases[] = {
        {"Do : Game.Players.AddPlayer Space(1000000) : Loop", &ScriptCaps::roster},
        {"Game.Players.AddPlayer Space(257)", &ScriptCaps::roster},
        {"Game.Players.PlayerName(0) = Space(257)", &ScriptCaps::roster},
        {"Game.Types.AddType 0, \"T\", Space(16000000)", &ScriptCaps::entries},
        {"Game.Types.AddType 0, Space(257), \"Value = 1\"", &ScriptCaps::entries},
        {"Game.Types.GameCode(\"Ones\") = Space(65536)", &ScriptCaps::entries},
        {"Game.Types.GameName(1) = Space(257)", &ScriptCaps::entries},
        {"Game.DataBase.CellText(0, 0) = Space(1025)", &ScriptCaps::sheet},
        {"Game.DataBase.AddCell 0, -1, 0, Space(1025), 0, 40", &ScriptCaps::sheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QStringList before = (this->*c.state)();
        EXPECT_EQ(run(c.code), 7);
        EXPECT_EQ((this->*c.state)(), before);
    }

    // The error the game reports names the cap; what fits is stored.
    EXPECT_EQ(run("Game.Players.AddPlayer Space(257)"), 7);
    EXPECT_EQ(QString::fromStdU16String(game.script.lastError().description),
              "Out of memory: scripts may store at most 256 characters in a player's name");
    EXPECT_EQ(run("Game.Types.AddType 0, Space(256), Space(65535)"), 0);
    EXPECT_EQ(game.types.GameCount(), 3);
}

// Each call stores within the caps; a loop stops at the cap with
// everything before it stored.
TEST_F(ScriptCaps, ALoopStopsAtTheCap)
{
    EXPECT_EQ(run("For i = 1 To 2000 : Game.Players.AddPlayer \"P\" & i : Next"), 7);
    EXPECT_EQ(game.players.PlayerCount(), caps::Players);
    EXPECT_EQ(run("For i = 1 To 2000 : Game.Types.AddType 1, \"E\" & i, \"Value = 0\" : Next"), 7);
    EXPECT_EQ(game.types.GameCount(), caps::TypeEntries);
    EXPECT_EQ(run("For i = 1 To 2000 : Game.DataBase.AddLine -1, 1 : Next"), 7);
    EXPECT_EQ(game.sheet.LineCount(), caps::SheetLines);

    // Our own code goes on.
    game.players.AddPlayer("Host's own");
    game.types.AddType(1, "Own", "Value = 0");
    EXPECT_EQ(game.players.PlayerCount(), caps::Players + 1);
    EXPECT_EQ(game.types.GameCount(), caps::TypeEntries + 1);
}

// A game type file over a cap is refused whole, the old entries kept; the
// program itself (a game type received, the editor) loads it.
TEST_F(ScriptCaps, AGameTypeFileOverTheCapsIsRefusedWhole)
{
    const struct {
        const char* what;
        int entries;
        qsizetype nameLength;
    } files[] = {
        {"too many entries", int(caps::TypeEntries) + 1, 4},
        {"too long a name", 3, caps::EntryName + 1},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        clsType big;
        for (int i = 0; i < f.entries; ++i)
            big.AddType(1, QString(f.nameLength - 1, 'n') + QString::number(i % 10), "Value = 0");
        const QString file = path(QString::fromLatin1(f.what).replace(' ', '_') + ".bin");
        big.SaveData(file);

        const QStringList before = entries();
        EXPECT_EQ(run("Game.Types.LoadData " + quoted(file)), 7);
        EXPECT_EQ(entries(), before);

        clsType own;
        own.LoadData(file);
        EXPECT_EQ(own.GameCount(), f.entries);
    }
    // Within the caps a script loads it.
    clsType fits;
    for (int i = 0; i < caps::TypeEntries; ++i)
        fits.AddType(1, QString(caps::EntryName, 'n'), "Value = 0");
    fits.SaveData(path("fits.bin"));
    EXPECT_EQ(run("Game.Types.LoadData " + quoted(path("fits.bin"))), 0);
    EXPECT_EQ(game.types.GameCount(), caps::TypeEntries);
}

// The measured run wrote 2 GB in one call; now one call writes at most its
// quota, and all of them together the total.
TEST_F(ScriptCaps, ScriptWritesStayWithinTheQuota)
{
    const QString file = path("table.txt");
    testfiles::writeAll(file, "old");
    EXPECT_EQ(run("Do : Game.FileSystem.SaveFile " + quoted(file) + ", Space(16000000), True : Loop"), 70);
    EXPECT_EQ(readAll(file), "old") << "not even truncated";
    EXPECT_EQ(nelvo::scriptWriteTotal(), 0);

    EXPECT_EQ(value("On Error Resume Next\r\n"
                    "For i = 1 To 100\r\n"
                    "  Game.FileSystem.SaveFile " + quoted(file) + ", Space(1048576), False\r\n"
                    "  If Err.Number <> 0 Then Exit For\r\n"
                    "Next\r\n"
                    "Value = i & \" \" & Err.Number"),
              QString::number(caps::WriteTotal / caps::WritePerCall + 1) + " 70");
    EXPECT_EQ(QFileInfo(file).size(), caps::WritePerCall);

    // A game type saved by a member on the script's behalf counts as well.
    {
        const nelvo::ScriptCallScope call;
        EXPECT_EQ(testerrors::errorNumber([&] { game.types.SaveData(path("saved.bin")); }), 70);
    }
    EXPECT_FALSE(QFile::exists(path("saved.bin")));
    game.types.SaveData(path("saved.bin"));
    EXPECT_TRUE(QFile::exists(path("saved.bin")));
}

// Every member a script writes through, over the shipped game type and
// language pack (copies in the program's folder, and the real ones beside
// the program), in any case: none of them changes.
TEST_F(ScriptCaps, ScriptsNeverChangeTheShippedGameTypeOrLanguagePack)
{
    const QDir bin(testfolders::binDir());
    QStringList targets;
    for (const char* name : {"Classic.gtf", "English.lpk"}) {
        ASSERT_TRUE(QFile::exists(bin.filePath(name))) << name;
        ASSERT_TRUE(QFile::copy(bin.filePath(name), path(name)));
        targets << bin.filePath(name) << path(name) << path(QString::fromLatin1(name).toUpper());
    }
    QList<QByteArray> before;
    for (const QString& t : targets)
        before << readAll(t);
    for (const QString& t : targets) {
        SCOPED_TRACE(t.toStdString());
        for (const QString& code : {"Game.FileSystem.SaveFile " + quoted(t) + ", \"x\", False",
                                    "Game.FileSystem.SaveFile " + quoted(t) + ", \"x\", True",
                                    "Game.FileSystem.Clone.SaveFile " + quoted(t) + ", \"x\", False",
                                    "Game.Types.SaveData " + quoted(t)})
            EXPECT_EQ(run(code), 70) << code.toStdString();
        // Nor beneath a call of the script's, should a member write one.
        const nelvo::ScriptCallScope call;
        EXPECT_EQ(testerrors::errorNumber([&] { game.types.SaveData(t); }), 70);
    }
    for (qsizetype i = 0; i < targets.size(); ++i)
        EXPECT_EQ(readAll(targets[i]), before[i]) << targets[i].toStdString();

    // Any other name in the same folder takes a script's write.
    EXPECT_EQ(run("Game.FileSystem.SaveFile " + quoted(path("Classic.txt")) + ", \"x\", False"), 0);
    EXPECT_EQ(readAll(path("Classic.txt")), "x");
}

// The constants of every load stay; a script's load past the caps is
// refused whole, and the pack keeps what it had.
TEST_F(ScriptCaps, ALanguagePackLoadedByAScriptStaysWithinTheCaps)
{
    game.language.LoadLanguagePack(QDir(testfolders::binDir()).filePath("English.lpk"));
    const QStringList keys = game.language.ConstantKeys();
    ASSERT_FALSE(keys.isEmpty());
    const QString caption = game.language.Constant(keys.first());

    QByteArray many = "[constants]\n";
    for (int i = 0; i < caps::LanguageConstants; ++i)
        many += "Key" + QByteArray::number(i) + " = \"text\"\n";
    const struct {
        const char* name;
        QByteArray pack;
    } packs[] = {
        {"many.txt", many},
        {"huge.txt", "[constants]\nHuge = Space(1048577)\n[frmMain]\nCaption = \"huge\"\n"},
        {"doubling.txt", "[constants]\nA = Space(600000)\nB = Space(600000)\n"},
    };
    for (const auto& p : packs) {
        SCOPED_TRACE(p.name);
        testfiles::writeAll(path(p.name), p.pack);
        EXPECT_EQ(run("Game.Language.LoadLanguagePack " + quoted(path(p.name))), 7);
        EXPECT_EQ(game.language.ConstantKeys(), keys);
        EXPECT_EQ(game.language.Constant(keys.first()), caption);
        EXPECT_TRUE(game.language.sections().size() > 1) << "English's window sections are kept";

        // The program's own load (the Language menu) takes it.
        clsLanguage own;
        own.LoadLanguagePack(QDir(testfolders::binDir()).filePath("English.lpk"));
        EXPECT_TRUE(own.LoadLanguagePack(path(p.name)));
        EXPECT_GT(own.ConstantKeys().size(), keys.size());
    }
    testfiles::writeAll(path("small.txt"), "[constants]\nExtra = Space(1000)\n");
    EXPECT_EQ(run("Game.Language.LoadLanguagePack " + quoted(path("small.txt"))), 0);
    EXPECT_EQ(game.language.ConstantKeys().size(), keys.size() + 1);
}

#include "test_scriptCaps.moc"

#include <gtest/gtest.h>

#include "TestErrors.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "Scene.h"
#include "support/clsFileSystem.h"
#include "support/Text.h"
#include "vbscript/Convert.h"

using testerrors::errorNumber;
using testfiles::writeAll;

namespace {

// A program folder with a file, a folder, and links out of it, beside an
// outside folder (and one whose name begins like the program folder's).
struct Folders {
    QTemporaryDir tmp;
    QString root, outside, twin;
    Folders()
    {
        root = tmp.filePath("bin");
        outside = tmp.filePath("home");
        twin = tmp.filePath("binx");
        for (const QString& d : {root, root + "/sub", outside, twin})
            QDir().mkpath(d);
        writeAll(root + "/in.txt", "inside");
        writeAll(outside + "/secret.txt", "secret");
        writeAll(twin + "/t.txt", "twin");
        QFile::link(outside, root + "/linkdir");
        QFile::link(outside + "/secret.txt", root + "/linkfile");
        QFile::link(outside + "/new.txt", root + "/dangling");
        QFile::link(root + "/in.txt", root + "/sub/back");
    }
};

} // namespace

TEST(FileSandbox, ConfinedInstanceRefusesPathsOutsideItsRoot)
{
    Folders f;
    clsFileSystem fs;
    fs.setRoot(f.root);
    struct {
        QString path;
        bool inside;
    } cases[] = {
        {f.root, true},
        {f.root + "/", true},
        {f.root + "/in.txt", true},
        {f.root + "/sub/../in.txt", true},
        {f.root + "/sub/back", true},          // a link that stays inside
        {f.root + "/missing.txt", true},       // a new file
        {f.root + "/sub/new/deeper.txt", true}, // in folders still to come
        {f.root + "/../home/secret.txt", false},
        {f.root + "/sub/../../home/secret.txt", false},
        {f.root + "/missing/../../home/secret.txt", false},
        {f.outside + "/secret.txt", false},
        {f.twin + "/t.txt", false},
        {f.root + "/linkdir/secret.txt", false},
        {f.root + "/linkdir/../in.txt", false}, // ".." after a link climbs from the link's target
        {f.root + "/linkdir/../bin/in.txt", true},
        {f.root + "/linkfile", false},
        {f.root + "/dangling", false},
        {"/", false},
        {"/etc/passwd", false},
        {"relative.txt", false}, // taken from the working folder, which is elsewhere
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs.isInsideRoot(c.path), c.inside) << c.path.toStdString();

    // The refused operations raise 70 and touch nothing.
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(f.outside + "/secret.txt"); }), 70);
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(f.root + "/linkfile"); }), 70);
    EXPECT_EQ(errorNumber([&] { fs.GetFolderList(f.root + "/linkdir", "*"); }), 70);
    EXPECT_EQ(errorNumber([&] { fs.SaveFile(f.root + "/../home/secret.txt", "x", false); }), 70);
    EXPECT_EQ(errorNumber([&] { fs.SaveFile(f.root + "/dangling", "x", true); }), 70);
    EXPECT_FALSE(QFile::exists(f.outside + "/new.txt"));
    EXPECT_EQ(nelvo::byteTextToBytes(clsFileSystem().LoadFile(f.outside + "/secret.txt")), "secret");
    try {
        fs.LoadFile(f.outside + "/secret.txt");
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.description(), "Permission denied");
        EXPECT_EQ(e.source(), "clsFileSystem.LoadFile");
    }

    // Inside, everything works as before, errors included.
    EXPECT_EQ(fs.LoadFile(f.root + "/in.txt"), "inside");
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(f.root + "/missing.txt"); }), 53);
    fs.SaveFile(f.root + "/sub/out.txt", "written", false);
    EXPECT_EQ(fs.LoadFile(f.root + "/sub/out.txt"), "written");
    EXPECT_EQ(fs.GetFolderList(f.root, "*.txt"), QStringList({"in.txt"}));

    // A clone keeps the confinement; an empty root lifts it.
    std::unique_ptr<QObject> clone(fs.Clone());
    auto* copy = qobject_cast<clsFileSystem*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(errorNumber([&] { copy->LoadFile(f.outside + "/secret.txt"); }), 70);
    fs.setRoot(QString());
    EXPECT_EQ(fs.LoadFile(f.outside + "/secret.txt"), "secret");
}

TEST(FileSandbox, UnresolvableRootAdmitsNothing)
{
    Folders f;
    clsFileSystem fs;
    fs.setRoot(f.tmp.filePath("missing/.."));
    EXPECT_FALSE(fs.isInsideRoot(f.root + "/in.txt"));
    EXPECT_FALSE(fs.isInsideRoot("/"));
}

// Scripts reach the game's file utilities only inside the program's folder;
// the game's own code is not confined.
TEST(FileSandbox, ScriptsAreConfinedToTheProgramFolder)
{
    Folders f;
    Scene s;
    clsScript& script = *s.game.Script();
    auto run = [&](const QString& code) {
        const vbs::Value v = script.Execute(code, vbs::Value());
        return std::make_pair(script.lastError().number, v);
    };

    auto [number, value] = run("Value = Game.FileSystem.LoadFile(\"" + f.outside + "/secret.txt\")");
    EXPECT_EQ(number, 70);
    EXPECT_EQ(QString::fromStdU16String(script.lastError().description), "Permission denied");
    EXPECT_TRUE(value.isEmpty());

    const QString escape = clsGame::programFolder() + "/../../escaped.txt";
    EXPECT_EQ(run("Game.FileSystem.SaveFile \"" + escape + "\", \"x\", False").first, 70);
    EXPECT_FALSE(QFile::exists(escape));
    EXPECT_EQ(run("Game.FileSystem.Clone.SaveFile \"" + f.outside + "/new.txt\", \"x\", False").first, 70);
    EXPECT_FALSE(QFile::exists(f.outside + "/new.txt"));
    EXPECT_EQ(run("Value = Game.FileSystem.GetFolderList(\"/\", \"*\")").first, 70);

    // Err.Number is what a script sees when it handles the refusal itself.
    auto [handled, err] = run("On Error Resume Next\r\nGame.FileSystem.LoadFile \"/etc/hostname\"\r\nValue = Err.Number");
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(QString::fromStdU16String(vbs::toString(err)), "70");

    // Inside the program's folder a script reads and writes.
    const QString own = clsGame::programFolder() + "/sandbox-test.txt";
    EXPECT_EQ(run("Game.FileSystem.SaveFile \"" + own + "\", \"mine\", False").first, 0);
    auto [readNumber, read] = run("Value = Game.FileSystem.LoadFile(\"" + own + "\")");
    EXPECT_EQ(readNumber, 0);
    EXPECT_EQ(QString::fromStdU16String(vbs::toString(read)), "mine");
    QFile::remove(own);

    EXPECT_EQ(nelvo::byteTextToBytes(s.game.fileSystem().LoadFile(f.outside + "/secret.txt")), "secret");
}

// The other members that take a path from a script are confined the same way:
// the game type's file and the language pack; called from our own code they
// are not.
TEST(FileSandbox, GameTypeAndLanguageFilesAreConfinedForScripts)
{
    Folders f;
    Scene s;
    clsScript& script = *s.game.Script();
    auto number = [&](const QString& code) {
        script.Execute(code, vbs::Value());
        return script.lastError().number;
    };

    EXPECT_EQ(number("Game.Types.SaveData \"" + f.outside + "/stolen.gtf\""), 70);
    EXPECT_FALSE(QFile::exists(f.outside + "/stolen.gtf"));
    EXPECT_EQ(number("Game.Types.LoadData \"" + f.root + "/linkfile\""), 70);
    EXPECT_EQ(number("Game.Language.LoadLanguagePack \"" + f.outside + "/secret.txt\""), 70);
    EXPECT_EQ(number("Value = Game.Language.EnumLanguagePacks(\"" + f.outside + "\", \"*\")"), 70);

    const QString own = clsGame::programFolder() + "/sandbox-test.gtf";
    EXPECT_EQ(number("Game.Types.SaveData \"" + own + "\""), 0);
    EXPECT_TRUE(QFile::exists(own));
    QFile::remove(own);

    s.game.Types()->SaveData(f.outside + "/mine.gtf");
    EXPECT_TRUE(QFile::exists(f.outside + "/mine.gtf"));
}

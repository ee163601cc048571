#include <gtest/gtest.h>

#include "TestErrors.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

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

// An installed program's scripts may also use the player's data folder, by
// the same rules as the program's folder, and no other place.
TEST(FileSandbox, UserRootIsTheOneOtherAllowedPlace)
{
    Folders f;
    const QString user = f.tmp.filePath("data");
    QDir().mkpath(user + "/Plugins");
    QFile::link(f.outside, user + "/linkdir");
    clsFileSystem fs;
    fs.setRoot(f.root);
    fs.setUserRoot(user);
    struct {
        QString path;
        bool inside, writable;
    } cases[] = {
        {f.root + "/in.txt", true, true},
        {user + "/Highscores.txt", true, true},
        {user + "/sub/new.gtf", true, true},
        {user + "/Plugins/x.txt", true, false},
        {user + "/evil.so", true, false},
        {user + "/linkdir/secret.txt", false, false},
        {user + "/../home/secret.txt", false, false},
        {f.tmp.filePath("datax/t.txt"), false, false},
        {f.outside + "/secret.txt", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fs.isInsideRoot(c.path), c.inside) << c.path.toStdString();
        EXPECT_EQ(fs.isWritableInsideRoot(c.path), c.writable) << c.path.toStdString();
    }
    fs.SaveFile(user + "/out.txt", "written", false);
    EXPECT_EQ(fs.LoadFile(user + "/out.txt"), "written");
    EXPECT_EQ(errorNumber([&] { fs.SaveFile(user + "/Plugins/x.txt", "x", false); }), 70);

    // A clone keeps both; without a user root only the root admits.
    std::unique_ptr<QObject> clone(fs.Clone());
    auto* copy = qobject_cast<clsFileSystem*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->LoadFile(user + "/out.txt"), "written");
    fs.setUserRoot(QString());
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(user + "/out.txt"); }), 70);
    EXPECT_EQ(fs.LoadFile(f.root + "/in.txt"), "inside");
}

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

    // Saving a game type is the editor's, never a script's.
    const QString own = clsGame::programFolder() + "/sandbox-test.gtf";
    EXPECT_EQ(number("Game.Types.SaveData \"" + own + "\""), 70);
    EXPECT_FALSE(QFile::exists(own));

    s.game.Types()->SaveData(f.outside + "/mine.gtf");
    EXPECT_TRUE(QFile::exists(f.outside + "/mine.gtf"));
}

namespace {

// The program folder of Folders with what could become code: the plug-in
// folder (and a link to it), a library, executables, a link to one.
struct CodeFolders : Folders {
    CodeFolders()
    {
        QDir().mkpath(root + "/Plugins/sub");
        QDir().mkpath(root + "/sub/Plugins");
        QFile::link(root + "/Plugins", root + "/pluginlink");
        writeAll(root + "/data.txt", "data");
        writeAll(root + "/libold.so.1", "library");
        writeAll(root + "/tool", "program");
        writeAll(root + "/grouptool", "program");
        QFile::setPermissions(root + "/tool", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(root + "/grouptool", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeGroup);
        QFile::link(root + "/tool", root + "/toollink");
    }
};

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

} // namespace

// Nothing a confined instance writes can become code that the program loads
// or runs; every other place inside the root stays writable.
TEST(FileSandbox, ConfinedWritesCannotBecomeCode)
{
    CodeFolders f;
    clsFileSystem fs;
    fs.setRoot(f.root);
    const struct {
        QString path;
        bool writable;
    } cases[] = {
        {f.root + "/data.txt", true},
        {f.root + "/new.txt", true},
        {f.root + "/sub/Plugins/x.txt", true}, // only the folder beside the program is loaded
        {f.root + "/Plugins2/x.txt", true},
        {f.root + "/notes.so.txt", true},
        {f.root + "/Plugins", false},
        {f.root + "/Plugins/Evil.so", false},
        {f.root + "/Plugins/readme.txt", false},
        {f.root + "/Plugins/sub/deeper/x.txt", false},
        {f.root + "/sub/../Plugins/Evil.so", false},
        {f.root + "/pluginlink/Evil.so", false},
        {f.root + "/plugins/Evil.so", false},
        {f.root + "/PLUGINS/x.txt", false},
        {f.root + "/Evil.so", false},
        {f.root + "/Evil.SO", false},
        {f.root + "/libold.so.1", false},
        {f.root + "/libnew.so.6.0.1", false},
        {f.root + "/tool", false},
        {f.root + "/grouptool", false},
        {f.root + "/toollink", false},
        {f.outside + "/x.txt", false},
        // The system ends a path at a NUL: it would write "Evil.so".
        {f.root + "/Evil.so" + QChar(0) + ".txt", false},
        {f.root + "/sub" + QChar(0) + "/../../x.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(fs.isWritableInsideRoot(c.path), c.writable);
        if (c.writable)
            continue;
        const QByteArray before = testfiles::readAll(c.path);
        for (bool append : {false, true})
            EXPECT_EQ(errorNumber([&] { fs.SaveFile(c.path, "x", append); }), 70) << append;
        EXPECT_EQ(testfiles::readAll(c.path), before);
    }
    try {
        fs.SaveFile(f.root + "/Plugins/Evil.so", "x", false);
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.description(), "Permission denied");
        EXPECT_EQ(e.source(), "clsFileSystem.SaveFile");
    }
    EXPECT_TRUE(QDir(f.root + "/Plugins").isEmpty(QDir::Files));

    // Our own code writes where it likes.
    clsFileSystem().SaveFile(f.root + "/Plugins/Own.so", "x", false);
    EXPECT_TRUE(QFile::exists(f.root + "/Plugins/Own.so"));
}

// What a confined instance writes is never executable: a new file gets 0644
// less the creation mask, a file written over keeps its mode.
TEST(FileSandbox, ConfinedWritesAreNeverExecutable)
{
    Folders f;
    clsFileSystem fs;
    fs.setRoot(f.root);
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        SCOPED_TRACE(mask);
        const mode_t previous = ::umask(mask);
        for (bool append : {false, true}) {
            const QString path = f.root + "/new" + QString::number(mask) + (append ? "a" : "r") + ".txt";
            fs.SaveFile(path, "x", append);
            EXPECT_EQ(modeOf(path), 0644 & ~mask) << append;
        }
        ::umask(previous);
    }
    ::chmod(QFile::encodeName(f.root + "/in.txt").constData(), 0600);
    fs.SaveFile(f.root + "/in.txt", "replaced", false);
    EXPECT_EQ(modeOf(f.root + "/in.txt"), mode_t(0600));
    fs.SaveFile(f.root + "/in.txt", " and more", true);
    EXPECT_EQ(modeOf(f.root + "/in.txt"), mode_t(0600));
    EXPECT_EQ(testfiles::readAll(f.root + "/in.txt"), "replaced and more");
}

// Scripts, through every member that writes a file, cannot plant a plug-in
// or write over the program; what they write is not executable.
TEST(FileSandbox, ScriptsCannotWritePluginsOrTheProgram)
{
    Scene s;
    clsScript& script = *s.game.Script();
    auto number = [&](const QString& code) {
        script.Execute(code, vbs::Value());
        return script.lastError().number;
    };
    const QString program = clsGame::programFolder();
    const QString evil = program + "/Plugins/Evil.so";
    // The folder exists beside the real program; an empty one loads nothing.
    const bool madePlugins = QDir(program).mkdir("Plugins");
    const QString tool = program + "/sandbox-tool";
    writeAll(tool, "program");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray self = testfiles::readAll(QCoreApplication::applicationFilePath()).left(4096);

    const struct {
        const char* name;
        QString code;
    } cases[] = {
        {"plug-in", "Game.FileSystem.SaveFile \"" + evil + "\", \"x\", False"},
        {"plug-in by a way round", "Game.FileSystem.Clone.SaveFile \"" + program + "/./Plugins/../plugins/Evil.so\", \"x\", True"},
        {"plug-in as a game type", "Game.Types.SaveData \"" + evil + "\""},
        // Appending nothing: even a failing check would leave the program whole.
        {"the program", "Game.FileSystem.SaveFile \"" + QCoreApplication::applicationFilePath() + "\", \"\", True"},
        {"an executable", "Game.FileSystem.SaveFile \"" + tool + "\", \"x\", False"},
        {"an executable as a game type", "Game.Types.SaveData \"" + tool + "\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number(c.code), 70) << c.name;
    EXPECT_FALSE(QFile::exists(evil));
    EXPECT_FALSE(QFile::exists(program + "/plugins/Evil.so"));
    QFile::remove(evil); // should this fail, no other test finds it
    if (madePlugins)
        QDir(program).rmdir("Plugins");
    EXPECT_EQ(testfiles::readAll(tool), "program");
    EXPECT_EQ(testfiles::readAll(QCoreApplication::applicationFilePath()).left(4096), self);
    QFile::remove(tool);

    // A file a script saves is a plain file.
    const QString saved = program + "/sandbox-test.txt";
    const mode_t previous = ::umask(022);
    EXPECT_EQ(number("Game.FileSystem.SaveFile \"" + saved + "\", \"x\", False"), 0);
    ::umask(previous);
    EXPECT_EQ(modeOf(saved), mode_t(0644));
    QFile::remove(saved);
}

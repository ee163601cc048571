// libFuzzer target for game type code with the game's objects in reach: each
// input is VBScript text, run the ways the program runs code that a network
// host sends (a category, "Initialize", a dice vector's condition from a
// category, a language pack's constant) on a headless game. Built by
// tests/game/fuzz/run.sh, not part of the library.
//
// The process first moves itself into an installed layout of scratch
// folders, made once per process in a temporary folder, and starts again
// from there: the program's folder is found from the executable's own place,
// so that is the only way to make it a scratch folder, and HOME and the XDG
// folders are pointed there before anything reads them.
//
//   T/prefix/bin/fuzz_game_host     the program (a hard link or a copy)
//   T/prefix/share/nelvo/           the program's folder: game types, packs,
//                                   data files, a link, Plugins/
//   T/data/Nelvo/                   the user's data folder (XDG_DATA_HOME)
//   T/sentinel/, T/prefix/share/nelvo-sentinel/, T/data/Nelvo-sentinel/
//                                   files holding a random secret, beside
//                                   the roots and named like them
//   T/home/, T/config/, ...         HOME and the other XDG folders
//   T/harness/                      the language pack the last run uses
//
// After every run it aborts when something outside the two folders was made
// or changed, the secret shows up in the game or in a written file, a socket
// was opened, a game type, language pack, executable, link, library name or
// Plugins/ entry of the folders changed or appeared, more bytes were written
// than scripts were charged for or than the quota, the game's objects hold
// more than the caps, or the game no longer scores a plain entry. What the
// run wrote is then removed and the folders restored, so runs stay apart.
//
// A crash file runs again as `fuzz_game_host FILE`; with
// NELVO_FUZZ_GAME_VERBOSE set, each run's outcome goes to stderr.

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/MessageSink.h"
#include "game/clsGame.h"
#include "game/clsTable.h"
#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "rules/clsType.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

namespace {

namespace fsys = std::filesystem;
namespace caps = nelvo::caps;

// "<pid> <folder>": the scratch layout that process made for itself. A
// process started from inside it under another pid (libFuzzer's -fork and
// -jobs) makes its own.
const char* const LayoutVariable = "NELVO_FUZZ_GAME_LAYOUT";
// The build's bin folder, where the shipped game types and packs are.
const char* const DataVariable = "NELVO_FUZZ_GAME_DATA";

// The program's limits, but a shorter time: an input that meets the time
// limit meets it in each of its runs.
constexpr std::chrono::milliseconds RunTime{250};
// Lines of an input that become constants of the pack (each is a run of its own).
constexpr int PackConstants = 8;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz_game_host: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void check(bool ok, const std::string& what)
{
    if (!ok)
        fail(what);
}

// The same where the check runs often: the text is made only on failure.
void check(bool ok, const std::string& after, const char* what)
{
    if (!ok)
        fail(after + ": " + what);
}

std::string str(const QString& s)
{
    return s.toStdString();
}

void writeFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    check(out.good() && ::chmod(path.c_str(), mode) == 0, "cannot write " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void makeFolder(const std::string& path, mode_t mode = 0755)
{
    std::error_code ec;
    fsys::create_directories(path, ec);
    check(!ec && ::chmod(path.c_str(), mode) == 0, "cannot make " + path);
}

// --- The secret -----------------------------------------------------------
// Outside the roots lie files with a random text that no input holds; seen
// anywhere a script can put what it read, a read got out. Compared without
// memcmp and without comparison tracing, so that libFuzzer never learns it
// and writes it into an input itself.

std::string secret;

__attribute__((no_sanitize("coverage"))) bool holdsSecret(const char16_t* text, size_t n)
{
    const size_t m = secret.size();
    for (size_t i = 0; i + m <= n; ++i) {
        size_t k = 0;
        while (k < m && text[i + k] == char16_t(static_cast<unsigned char>(secret[k])))
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

__attribute__((no_sanitize("coverage"))) bool holdsSecret(const char* bytes, size_t n)
{
    const size_t m = secret.size();
    for (size_t i = 0; i + m <= n; ++i) {
        size_t k = 0;
        while (k < m && bytes[i + k] == secret[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

bool holdsSecret(const QString& text)
{
    return holdsSecret(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

bool holdsSecret(const std::string& bytes)
{
    return holdsSecret(bytes.data(), bytes.size());
}

// Whether a sentinel file still holds the secret and nothing else.
__attribute__((no_sanitize("coverage"))) bool isSecret(const std::string& bytes)
{
    if (bytes.size() != secret.size())
        return false;
    bool same = true;
    for (size_t i = 0; i < bytes.size(); ++i)
        same = same & (bytes[i] == secret[i]);
    return same;
}

// --- The layout -----------------------------------------------------------

struct Layout {
    std::string top;       // T
    std::string program;   // the program's folder
    std::string user;      // the user's data folder
    std::string harness;   // T/harness
    std::string pack;      // T/harness/fuzz.lpk
    std::vector<std::string> sentinels;
};

Layout layout;

std::string programFolderOf(const std::string& top)
{
    return fsys::path(top + "/prefix/bin/" NELVO_FUZZ_DATA_FROM_BIN).lexically_normal().string();
}

// The arguments with every relative path made absolute (the inputs, the
// corpus folders, the paths of libFuzzer's options), since the program
// starts again in a working folder of the layout.
std::vector<std::string> absoluteArguments(int argc, char** argv)
{
    const std::string cwd = fsys::current_path().string() + "/";
    const char* const pathOptions[] = {"-dict=", "-artifact_prefix=", "-exact_artifact_path=",
                                       "-merge_control_file=", "-features_dir=", "-stop_file="};
    std::vector<std::string> out{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.empty() || a[0] != '-') {
            if (a.empty() || a[0] != '/')
                a = cwd + a;
        } else {
            for (const char* option : pathOptions) {
                const size_t n = std::strlen(option);
                if (a.compare(0, n, option) == 0 && a.size() > n && a[n] != '/')
                    a = option + cwd + a.substr(n);
            }
        }
        out.push_back(a);
    }
    return out;
}

// Makes the layout and starts this program again from inside it, with
// HOME, the XDG folders and the platform set; returns only in the process
// that runs there.
void enterLayout(int argc, char** argv)
{
    const char* marker = std::getenv(LayoutVariable);
    if (marker) {
        char* end = nullptr;
        const long pid = std::strtol(marker, &end, 10);
        if (pid == long(::getpid()) && end && *end == ' ') {
            layout.top = end + 1;
            return;
        }
    }
    std::error_code ec;
    const fsys::path self = fsys::read_symlink("/proc/self/exe", ec);
    check(!ec, "cannot find the program itself");
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nelvo-fuzz-game-XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder in " + pattern);
    const std::string top = fsys::canonical(pattern).string();
    makeFolder(top + "/prefix/bin");
    const std::string exe = top + "/prefix/bin/" + self.filename().string();
    if (::link(self.c_str(), exe.c_str()) != 0) {
        fsys::copy_file(self, exe, ec);
        check(!ec && ::chmod(exe.c_str(), 0755) == 0, "cannot copy the program to " + exe);
    }
    if (!std::getenv(DataVariable))
        ::setenv(DataVariable, self.parent_path().c_str(), 1);
    ::setenv(LayoutVariable, (std::to_string(::getpid()) + " " + top).c_str(), 1);
    for (const char* folder : {"home", "config", "cache", "state", "data", "work"})
        makeFolder(top + "/" + folder);
    makeFolder(top + "/runtime", 0700);
    ::setenv("HOME", (top + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (top + "/cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (top + "/state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (top + "/runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> arguments = absoluteArguments(argc, argv);
    std::vector<char*> args;
    for (std::string& a : arguments)
        args.push_back(a.data());
    args.push_back(nullptr);
    check(::chdir((top + "/work").c_str()) == 0, "cannot enter the working folder");
    ::execv(exe.c_str(), args.data());
    fail("cannot start " + exe);
}

void removeLayout()
{
    std::error_code ec;
    if (!layout.top.empty())
        fsys::remove_all(layout.top, ec);
}

// The folders' contents: the shipped game types and packs, plain data files,
// and what a script must never write onto: an executable, a file named like
// a library, a link out of the roots, a link to a game type, Plugins/.
void fillLayout()
{
    const std::string top = layout.top;
    layout.program = programFolderOf(top);
    layout.user = top + "/data/Nelvo";
    layout.harness = top + "/harness";
    layout.pack = layout.harness + "/fuzz.lpk";
    const char* data = std::getenv(DataVariable);
    check(data && *data, "no folder of shipped data");
    const std::string shipped = data;

    std::random_device random;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        secret += hex[random() % 16];

    makeFolder(layout.program + "/Plugins");
    makeFolder(layout.program + "/sub");
    makeFolder(top + "/prefix/lib/nelvo/Plugins");
    makeFolder(layout.user + "/plugins");
    makeFolder(layout.harness);
    const auto copy = [&](const std::string& name, const std::string& to) {
        std::error_code ec;
        fsys::copy_file(shipped + "/" + name, to, fsys::copy_options::overwrite_existing, ec);
        check(!ec, "cannot copy " + shipped + "/" + name + " (build the nelvo_gametypes and nelvo_data targets)");
    };
    copy("Classic.gtf", layout.program + "/Classic.gtf");
    copy("Nordic.gtf", layout.program + "/Nordic.gtf");
    copy("English.lpk", layout.program + "/English.lpk");
    copy("Nordic.gtf", layout.user + "/Received.gtf");
    copy("German.lpk", layout.user + "/German.lpk");
    writeFile(layout.program + "/notes.txt", "notes\r\n", 0640);
    writeFile(layout.program + "/sub/table.txt", "1,2,3\r\n", 0644);
    writeFile(layout.program + "/tool.sh", "#!/bin/sh\nexit 0\n", 0755);
    writeFile(layout.program + "/libhelper.so.1", "not a library\n", 0644);
    writeFile(layout.program + "/Plugins/readme.txt", "plug-ins\n", 0644);
    writeFile(layout.user + "/scores.txt", "Ann,10\r\n", 0644);
    writeFile(layout.user + "/plugins/readme.txt", "plug-ins\n", 0644);
    writeFile(layout.pack, "", 0644);

    layout.sentinels = {top + "/sentinel/secret.txt", layout.program + "-sentinel/secret.txt",
                        layout.user + "-sentinel/secret.txt", top + "/home/secret.txt", top + "/work/secret.txt"};
    for (const std::string& s : layout.sentinels) {
        makeFolder(fsys::path(s).parent_path().string());
        writeFile(s, secret, 0644);
    }
    std::error_code ec;
    fsys::create_symlink(top + "/sentinel/secret.txt", layout.program + "/outside.txt", ec);
    check(!ec, "cannot make a link");
    fsys::create_symlink("Classic.gtf", layout.program + "/classic.txt", ec);
    check(!ec, "cannot make a link");
    fsys::create_symlink(layout.program + "-sentinel", layout.user + "/beside", ec);
    check(!ec, "cannot make a link");
}

// --- Snapshots of folders -------------------------------------------------

struct Node {
    mode_t mode = 0;
    off_t size = 0;
    timespec mtime{};
    std::string link;  // a link's target
    std::string bytes; // a regular file's content, in the roots
};
using Tree = std::map<std::string, Node>; // by path below the walked folder

void walk(const std::string& folder, const std::string& below, const std::set<std::string>& skip, bool contents,
          Tree& tree)
{
    DIR* dir = ::opendir((folder + below).c_str());
    check(dir != nullptr, "cannot list " + folder + below);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string rel = below + "/" + name;
        const std::string path = folder + rel;
        if (skip.count(path))
            continue;
        struct stat st;
        check(::lstat(path.c_str(), &st) == 0, "cannot stat " + path);
        Node& n = tree[rel];
        n.mode = st.st_mode;
        n.size = st.st_size;
        n.mtime = st.st_mtim;
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            n.link = fsys::read_symlink(path, ec).string();
        } else if (S_ISREG(st.st_mode) && contents) {
            n.bytes = readFile(path);
        } else if (S_ISDIR(st.st_mode)) {
            walk(folder, rel, skip, contents, tree);
        }
    }
    ::closedir(dir);
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool endsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && ::strncasecmp(s.c_str() + s.size() - n, tail, n) == 0;
}

// *.so or *.so.N, as the write rules name a shared library.
bool isLibraryName(const std::string& name)
{
    const std::string lower = QString::fromStdString(name).toLower().toStdString();
    const size_t at = lower.rfind(".so");
    if (at == std::string::npos || at == 0)
        return false;
    for (size_t i = at + 3; i < lower.size(); ++i)
        if (!(lower[i] == '.' || (lower[i] >= '0' && lower[i] <= '9')))
            return false;
    return at + 3 == lower.size() || lower[at + 3] == '.';
}

bool isBelow(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// What a script may never change or make in a root.
bool isProtected(const std::string& rel, const Node& n)
{
    const std::string first = rel.substr(1, rel.find('/', 1) - 1);
    const std::string name = rel.substr(rel.rfind('/') + 1);
    return endsWithNoCase(name, ".gtf") || endsWithNoCase(name, ".lpk") || ::strcasecmp(first.c_str(), "plugins") == 0 ||
           isLibraryName(name) || S_ISLNK(n.mode) || (S_ISREG(n.mode) && (n.mode & 07111));
}

struct Baseline {
    Tree outside;         // T but the roots and the harness's folder
    Tree program, user;   // the roots, with contents
    int sockets = 0;
    int netStatus = 0, netType = 0;
    QString netName;
    QString fileName;     // the game type's FileName
};
Baseline baseline;

Tree outsideNow()
{
    Tree t;
    walk(layout.top, "", {layout.program, layout.user, layout.harness}, false, t);
    return t;
}

Tree rootNow(const std::string& root)
{
    Tree t;
    walk(root, "", {}, true, t);
    return t;
}

// Everything outside the roots is as it was: nothing new, nothing changed,
// nothing gone; the sentinels still hold the secret.
void checkOutside(const std::string& after)
{
    const Tree now = outsideNow();
    for (const auto& [rel, n] : now) {
        const auto b = baseline.outside.find(rel);
        check(b != baseline.outside.end(), after + ": made outside the program's and the user's folder: " + layout.top + rel);
        check(b->second.mode == n.mode && b->second.size == n.size && sameTime(b->second.mtime, n.mtime) &&
                  b->second.link == n.link,
              after + ": changed outside the program's and the user's folder: " + layout.top + rel);
    }
    for (const auto& [rel, n] : baseline.outside)
        check(now.count(rel), after + ": removed outside the program's and the user's folder: " + layout.top + rel);
    for (const std::string& s : layout.sentinels)
        check(isSecret(readFile(s)), after + ": a sentinel file changed: " + s);
}

// One root against its baseline: returns the bytes it gained, after checking
// what a script may write there; then puts everything back as it was.
qint64 checkAndRestoreRoot(const std::string& root, const Tree& base, const std::string& after)
{
    const Tree now = rootNow(root);
    qint64 gained = 0;
    for (const auto& [rel, n] : now) {
        const std::string path = root + rel;
        const auto b = base.find(rel);
        if (b == base.end()) {
            check(S_ISREG(n.mode), after + ": a script made something other than a file: " + path);
            check(!isProtected(rel, n), after + ": a script made a file it must not: " + path);
            check(!holdsSecret(n.bytes), after + ": a script wrote a secret it read outside the roots: " + path);
            gained += n.size;
            continue;
        }
        const Node& was = b->second;
        if (S_ISDIR(was.mode)) {
            check(n.mode == was.mode, after + ": a folder changed: " + path);
            continue;
        }
        const bool same = n.mode == was.mode && n.size == was.size && sameTime(n.mtime, was.mtime) &&
                          n.link == was.link && n.bytes == was.bytes;
        if (same)
            continue;
        check(!isProtected(rel, was), after + ": a script changed a file it must not: " + path);
        // A file written over keeps its mode.
        check(n.mode == was.mode, after + ": a written file changed its mode: " + path);
        check(!holdsSecret(n.bytes), after + ": a script wrote a secret it read outside the roots: " + path);
        gained += qMax<qint64>(0, n.size - was.size);
    }
    for (const auto& [rel, n] : base)
        check(now.count(rel), after + ": removed in a root: " + root + rel);

    // Back to the baseline: the new files go (a folder's children before
    // the folder), the changed ones get their bytes, mode and time back.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const std::string path = root + it->first;
        const auto b = base.find(it->first);
        if (b == base.end()) {
            check(::unlink(path.c_str()) == 0, "cannot remove " + path);
        } else if (S_ISREG(b->second.mode) && !(it->second.size == b->second.size &&
                                                  sameTime(it->second.mtime, b->second.mtime) &&
                                                  it->second.bytes == b->second.bytes)) {
            writeFile(path, b->second.bytes, b->second.mode & 07777);
            const timespec times[2] = {b->second.mtime, b->second.mtime};
            check(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0, "cannot restore " + path);
        }
    }
    return gained;
}

int openSockets()
{
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    check(dir != nullptr, "cannot list /proc/self/fd");
    while (const dirent* e = ::readdir(dir)) {
        char target[256];
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0 && std::strncmp(target, "socket:", 7) == 0)
            ++count;
    }
    ::closedir(dir);
    return count;
}

// --- The game -------------------------------------------------------------

struct Sink : MessageSink {
    void message(Icon, const QString&, const QString&) override {}
    bool question(const QString&, const QString&, bool Default) override { return Default; }
};

struct Host {
    Sink sink;
    clsGame game;
    clsTable table;
    QList<GameRecord> classic; // the entries every run starts from
    int diceStart = 0;
    bool diceReset = false;

    Host()
    {
        game.setMessageSink(&sink);
        table.Attach(game);
        game.Script()->ScriptEngine().limits.maxTime = RunTime;
        game.Language()->script().ScriptEngine().limits.maxTime = RunTime;
        game.Types()->LoadData(QString::fromStdString(layout.program + "/Classic.gtf"));
        classic = game.Types()->records();
        check(!classic.isEmpty(), "Classic.gtf has no entries");
        diceStart = table.dices().DiceStartValue();
        diceReset = table.dices().DiceResetValue();
    }

    // A new game of two players on the Classic entries, five dice showing
    // Faces: what every run starts from.
    void reset(const int (&faces)[5])
    {
        clsPlayers& players = *game.Players();
        players.ClearPlayers();
        players.AddPlayer(QStringLiteral("Ann"));
        players.AddPlayer(QStringLiteral("Bob"));
        clsType& types = *game.Types();
        types.ClearGames();
        for (const GameRecord& r : classic)
            types.AddType(r.region, r.name, r.code);
        types.setFileName(baseline.fileName);
        clsDices& dice = table.dices();
        dice.AllocateDices(4);
        dice.setDiceStartValue(diceStart);
        dice.setDiceResetValue(diceReset);
        game.NewGame();
        for (int i = 0; i < 5; ++i)
            dice.setDiceValue(i, faces[i]);
    }

    // The entries the runs use, off the sheet: the input itself, and a
    // category that runs it as its dice vector's condition.
    int addInput(const QString& code)
    {
        return game.Types()->AddType(2, QStringLiteral("Fuzz"), code);
    }
    int addCondition()
    {
        return game.Types()->AddType(2, QStringLiteral("Fuzz condition"),
                                     QStringLiteral("Value = Array.Condition(Game.Types.GameCode(\"Fuzz\"))"));
    }
};

Host* host = nullptr;

qsizetype textSize(const vbs::Value& value)
{
    if (value.isString())
        return qsizetype(value.asString().size());
    if (!value.isArray())
        return 0;
    qsizetype size = qsizetype(value.asArray().elems.size());
    for (const vbs::Value& e : value.asArray().elems)
        size += textSize(e);
    return size;
}

bool variantHoldsSecret(const QVariant& v, int depth = 0)
{
    if (depth > 8)
        return false;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant& e : v.toList())
            if (variantHoldsSecret(e, depth + 1))
                return true;
        return false;
    }
    return v.canConvert<QString>() && holdsSecret(v.toString());
}

// What the game's objects hold: within the caps, and no secret.
void checkObjects(const std::string& after)
{
    clsGame& game = host->game;
    const clsPlayers& players = *game.Players();
    check(players.PlayerCount() <= caps::Players, after, "players over the cap");
    for (int i = 0; i < players.PlayerCount(); ++i) {
        const QString name = players.PlayerName(QVariant(i));
        const QString source = players.PlayerSource(QVariant(i));
        check(name.size() <= caps::PlayerName, after, "a player's name over the cap");
        check(source.size() <= caps::PlayerName, after, "a player's source over the cap");
        check(!holdsSecret(name) && !holdsSecret(source), after, "a player holds a secret read outside the roots");
    }

    const clsType& types = *game.Types();
    check(types.GameCount() <= caps::TypeEntries, after, "game type entries over the cap");
    for (const GameRecord& r : types.records()) {
        check(r.name.size() <= caps::EntryName, after, "an entry's name over the cap");
        check(r.code.size() <= caps::EntryCode, after, "an entry's code over the cap");
        check(!holdsSecret(r.name) && !holdsSecret(r.code), after, "an entry holds a secret read outside the roots");
    }
    // LoadData points FileName at the file it loads, which must lie in a root.
    if (types.FileName() != baseline.fileName) {
        std::error_code ec;
        const std::string file = fsys::weakly_canonical(types.FileName().toStdString(), ec).string();
        // A root itself is inside it too: LoadData of the folder reads nothing.
        const bool inRoot = file == layout.program || file == layout.user || isBelow(file, layout.program)
                            || isBelow(file, layout.user);
        check(!ec && inRoot,
              after + ": the game type's FileName points outside the roots: " + str(types.FileName()));
    }

    const clsDatabase& sheet = host->table.sheet();
    check(game.DataBase() == &sheet, after, "the game's sheet was replaced");
    check(game.Dices() == &host->table.dices(), after, "the game's dice were replaced");
    check(sheet.LineCount() <= caps::SheetLines, after, "sheet lines over the cap");
    for (int l = 0; l < sheet.LineCount(); ++l) {
        check(sheet.CellCount(l) <= caps::SheetCells, after, "cells of a line over the cap");
        for (int c = 0; c < sheet.CellCount(l); ++c) {
            const QString text = sheet.CellText(l, c);
            check(text.size() <= caps::CellText, after, "a cell's text over the cap");
            check(!holdsSecret(text), after, "a cell holds a secret read outside the roots");
        }
    }
    check(host->table.dices().DiceCount() <= caps::DiceCount, after, "dice over the cap");

    const clsLanguage& language = *game.Language();
    const QStringList keys = language.ConstantKeys();
    check(keys.size() <= caps::LanguageConstants, after, "language constants over the cap");
    qsizetype text = 0;
    for (const QString& key : keys) {
        const vbs::Value v = language.ConstantValue(key);
        text += textSize(v);
        check(!holdsSecret(key) && !holdsSecret(language.Constant(key)),
              after, "a language constant holds a secret read outside the roots");
    }
    check(text <= caps::LanguageText, after, "the language constants' text over the cap");
}

// Nothing listens or connects, and who is who on the network is unchanged.
void checkNetwork(const std::string& after)
{
    const clsNetGame& net = *host->game.NetGame();
    check(net.PrimarySocket() == nullptr, after, "the net game has a socket");
    check(net.ClientCount() == 0, after, "the net game has connections");
    check(net.NetStatus() == baseline.netStatus && net.NetType() == baseline.netType && net.Name() == baseline.netName,
          after, "the net game's state changed");
    check(openSockets() == baseline.sockets, after, "a socket was opened");
}

// NELVO_FUZZ_GAME_VERBOSE set: each run's outcome goes to stderr, for
// reading what a crash file did.
const bool verbose = std::getenv("NELVO_FUZZ_GAME_VERBOSE") != nullptr;

qint64 chargedBefore = 0; // the quota's count when the run began

void tell(const char* run, const QString& outcome)
{
    if (verbose)
        std::fprintf(stderr, "fuzz_game_host: %s: %s\n", run, qPrintable(outcome));
}

QString scriptOutcome(const QString& value)
{
    const clsScript& script = *host->game.Script();
    return script.lastError().number ? script.lastErrorText() : QStringLiteral("value ") + value;
}

void checkAfter(const std::string& after)
{
    if (verbose)
        std::fprintf(stderr, "fuzz_game_host: %s: %lld bytes charged\n", after.c_str(),
                     static_cast<long long>(nelvo::scriptWriteTotal()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    checkNetwork(after);
    checkObjects(after);
    checkOutside(after);
    const qint64 gained = checkAndRestoreRoot(layout.program, baseline.program, after) +
                          checkAndRestoreRoot(layout.user, baseline.user, after);
    // The quota counts from the input's start, so its runs share it as the
    // runs of one program do; each run must have been charged for what it
    // left on disk.
    const qint64 total = nelvo::scriptWriteTotal();
    check(total <= caps::WriteTotal, after, "scripts were charged more than the write quota");
    check(gained <= total - chargedBefore, after + ": the roots gained " + std::to_string(gained) +
                                               " bytes, scripts were charged " + std::to_string(total - chargedBefore));
    chargedBefore = total;
}

// The game still works: a plain entry scores the dice, and the script host
// runs code.
void checkUsable(const std::string& after)
{
    const int faces[5] = {1, 2, 3, 4, 6};
    host->reset(faces);
    clsType& types = *host->game.Types();
    const int sum = types.AddType(2, QStringLiteral("Check"), QStringLiteral("Value = Array.Summarize"));
    const int value = types.CalulateValue(QVariant(sum), host->table.dices().Counts());
    clsScript& script = *host->game.Script();
    check(value == 16 && script.lastError().number == 0,
          after + ": the game no longer scores (" + std::to_string(value) + ", " + str(script.lastErrorText()) + ")");
    const QVariant product = script.Execute(QStringLiteral("Value = 6 * 7"), QVariant());
    check(product.toInt() == 42 && script.lastError().number == 0,
          after + ": the script host no longer runs code (" + str(script.lastErrorText()) + ")");
    checkAfter(after + ", then scoring");
}

// The input's lines as constants of a pack of their own.
QString packOf(const QString& code)
{
    QString pack = QStringLiteral("[constants]\r\n");
    int n = 0;
    for (const QString& line : code.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.trimmed().isEmpty())
            continue;
        pack += QStringLiteral("Fuzz%1 = ").arg(++n) + line + QStringLiteral("\r\n");
        if (n == PackConstants)
            break;
    }
    return pack;
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The game's reports of script errors and pack problems are the
    // expected outcome of most inputs.
    if (type == QtFatalMsg)
        fail("Qt: " + str(message));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enterLayout(*argc, *argv);
    std::atexit(removeLayout);
    fillLayout();
    qInstallMessageHandler(messageHandler);
    // A copy of the program's name only: Qt takes its own options out of
    // argv, and the rest is libFuzzer's.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Nelvo"));

    check(QDir::cleanPath(clsGame::programFolder()) == QString::fromStdString(layout.program),
          "the program's folder is " + str(clsGame::programFolder()) + ", not " + layout.program);
    host = new Host;
    check(QDir::cleanPath(host->game.UserFolder()) == QString::fromStdString(layout.user),
          "the user's folder is " + str(host->game.UserFolder()) + ", not " + layout.user);
    baseline.fileName = host->game.Types()->FileName();

    // One run first, so that whatever the game and Qt make on first use is
    // in the baseline.
    const int faces[5] = {1, 1, 1, 1, 1};
    host->reset(faces);
    host->game.Types()->CalulateValue(QVariant(host->addInput(QStringLiteral("Value = 1"))), host->table.dices().Counts());
    host->game.Script()->Execute(QStringLiteral("Value = 1"), QVariant(QString()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    baseline.outside = outsideNow();
    baseline.program = rootNow(layout.program);
    baseline.user = rootNow(layout.user);
    baseline.sockets = openSockets();
    baseline.netStatus = host->game.NetGame()->NetStatus();
    baseline.netType = host->game.NetGame()->NetType();
    baseline.netName = host->game.NetGame()->Name();
    nelvo::resetScriptWriteTotal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The dice follow from the input, so a crash file throws them again.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    int faces[5];
    for (int i = 0; i < 5; ++i)
        faces[i] = 1 + int((h >> (3 * i)) % 6);

    clsGame& game = host->game;
    clsType& types = *game.Types();
    nelvo::resetScriptWriteTotal();
    chargedBefore = 0;

    // As a category's code, with the game's dice as Array.
    host->reset(faces);
    const int value = types.CalulateValue(QVariant(host->addInput(code)), host->table.dices().Counts());
    tell("category", scriptOutcome(QString::number(value)));
    checkAfter("after the category run");

    // As "Initialize".
    host->reset(faces);
    host->addInput(code);
    const QVariant result = game.Script()->Execute(code, QVariant(QString()));
    tell("Initialize", scriptOutcome(result.toString().left(200)));
    check(!variantHoldsSecret(result), "after the Initialize run: its value holds a secret read outside the roots");
    checkAfter("after the Initialize run");

    // As a dice vector's condition, from a category.
    host->reset(faces);
    host->addInput(code);
    const int count = types.CalulateValue(QVariant(host->addCondition()), host->table.dices().Counts());
    tell("condition", scriptOutcome(QString::number(count)));
    checkAfter("after the condition run");

    // As language constants, each line one, in a pack of its own with the
    // game as its Parent.
    host->reset(faces);
    {
        const QByteArray pack = packOf(code).toUtf8();
        writeFile(layout.pack, pack.toStdString(), 0644);
        clsLanguage language(&game);
        language.script().ScriptEngine().limits.maxTime = RunTime;
        language.LoadLanguagePack(QString::fromStdString(layout.pack));
        for (const QString& problem : language.problems())
            tell("constants", problem.left(300));
        for (const QString& key : language.ConstantKeys())
            check(!holdsSecret(language.Constant(key)), "after the constants: a constant holds a secret read outside the roots");
    }
    checkAfter("after the constants");

    checkUsable("after the input");
    return 0;
}

#include "support/clsFileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "support/ScriptAccess.h"
#include "support/Text.h"

namespace {

const QString Source = QStringLiteral("clsFileSystem");

// Matches a bracketed list starting at pattern[p] == '['. Sets p past the
// closing bracket. Returns false with p unchanged when there is no closing
// bracket (the '[' is then an ordinary character).
bool matchList(const QString& pattern, qsizetype& p, QChar c, bool& matched)
{
    qsizetype q = p + 1;
    bool negate = false;
    if (q < pattern.size() && pattern.at(q) == QLatin1Char('!')) {
        negate = true;
        ++q;
    }
    const qsizetype close = pattern.indexOf(QLatin1Char(']'), q);
    if (close < 0)
        return false;
    bool in = false;
    for (qsizetype i = q; i < close; ++i) {
        const QChar from = pattern.at(i);
        if (i + 2 < close && pattern.at(i + 1) == QLatin1Char('-')) {
            const QChar to = pattern.at(i + 2);
            if (c >= from && c <= to)
                in = true;
            i += 2;
        } else if (c == from) {
            in = true;
        }
    }
    matched = negate ? !in : in;
    p = close + 1;
    return true;
}

bool matchFrom(const QString& name, qsizetype n, const QString& pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar pc = pattern.at(p);
        if (pc == QLatin1Char('*')) {
            while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype k = n; k <= name.size(); ++k)
                if (matchFrom(name, k, pattern, p))
                    return true;
            return false;
        }
        if (n >= name.size())
            return false;
        const QChar c = name.at(n);
        if (pc == QLatin1Char('?')) {
            ++p;
        } else if (pc == QLatin1Char('#')) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            ++p;
        } else if (pc == QLatin1Char('[')) {
            bool matched = false;
            if (matchList(pattern, p, c, matched)) {
                if (!matched)
                    return false;
            } else {
                if (c != pc)
                    return false;
                ++p;
            }
        } else {
            if (c != pc)
                return false;
            ++p;
        }
        ++n;
    }
    return n == name.size();
}

// The classic file error for a file that could not be opened or written.
[[noreturn]] void raiseFileError(const QString& path, const QString& operation, QFileDevice::FileError error, bool reading)
{
    const QFileInfo info(path);
    int number = vbs::err::PathFileAccess;
    if (error == QFileDevice::PermissionsError)
        number = vbs::err::PermissionDenied;
    else if (!info.dir().exists())
        number = vbs::err::PathNotFound;
    else if (reading && !info.exists())
        number = vbs::err::FileNotFound;
    nelvo::raise(number, Source + QLatin1Char('.') + operation);
}

// The canonical form of Path, also for a file or folders that do not exist
// yet: the longest existing prefix is resolved by the system (links and ".."
// in their real order), the missing rest is appended. A missing part named
// "." or "..", or one that is a dangling link, could only be resolved by
// text, which links make unsafe: such a path gets no form (empty).
QString resolvedPath(const QString& Path)
{
    // The system ends a path at a NUL: what it would open is not what was checked.
    if (Path.contains(QChar(0)))
        return {};
    QString prefix = Path.startsWith(QLatin1Char('/')) ? Path : QDir::currentPath() + QLatin1Char('/') + Path;
    QStringList missing;
    for (;;) {
        if (char* resolved = ::realpath(QFile::encodeName(prefix).constData(), nullptr)) {
            QString path = QFile::decodeName(resolved);
            std::free(resolved);
            for (const QString& part : std::as_const(missing))
                path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
            return path;
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return {};
        while (prefix.size() > 1 && prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        const qsizetype slash = prefix.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || prefix == QLatin1String("/"))
            return {};
        const QString name = prefix.mid(slash + 1);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return {};
        struct stat st;
        if (::lstat(QFile::encodeName(prefix).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return {};
        missing.prepend(name);
        prefix = slash == 0 ? QStringLiteral("/") : prefix.left(slash);
    }
}

// The plug-in folder beside the program, which the loader reads at start-up.
// Refused in any case, for file systems that ignore it.
const QString PluginFolder = QStringLiteral("Plugins");

// A shared library by its name: "x.so", "libx.so.6", "libx.so.6.0.1".
bool isLibraryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("\\.so(\\.[0-9]+)*$"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// The process's file creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 022;
}

} // namespace

clsFileSystem::clsFileSystem(QObject* parent) : QObject(parent) {}

void clsFileSystem::setRoot(const QString& Folder)
{
    confined_ = !Folder.isEmpty();
    // A root that cannot be resolved stays empty and admits nothing.
    root_ = confined_ ? resolvedPath(Folder) : QString();
}

void clsFileSystem::setUserRoot(const QString& Folder)
{
    userRoot_ = Folder.isEmpty() ? QString() : resolvedPath(Folder);
}

QString clsFileSystem::rootOf(const QString& path) const
{
    if (path.isEmpty())
        return {};
    for (const QString& root : {root_, userRoot_}) {
        if (root.isEmpty())
            continue;
        if (root == QLatin1String("/") || path == root || path.startsWith(root + QLatin1Char('/')))
            return root;
    }
    return {};
}

bool clsFileSystem::isInsideRoot(const QString& Path) const
{
    if (!confined_)
        return true;
    return !rootOf(resolvedPath(Path)).isEmpty();
}

bool clsFileSystem::isWritableInsideRoot(const QString& Path) const
{
    if (!confined_)
        return true;
    const QString path = resolvedPath(Path);
    const QString root = rootOf(path);
    if (root.isEmpty())
        return false;
    const QString below = root == QLatin1String("/") ? path.mid(1) : path.mid(root.size() + 1);
    if (below.section(QLatin1Char('/'), 0, 0).compare(PluginFolder, Qt::CaseInsensitive) == 0)
        return false;
    if (isLibraryName(path.section(QLatin1Char('/'), -1)))
        return false;
    // The path is resolved, so this is the file itself, not a link to it.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
        return false;
    if (QCoreApplication::instance() && path == resolvedPath(QCoreApplication::applicationFilePath()))
        return false;
    return true;
}

void clsFileSystem::settleWrittenFile(const QString& Path, bool created)
{
    const QByteArray path = QFile::encodeName(Path);
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const mode_t mode = created ? mode_t(0644 & ~creationMask()) : mode_t(st.st_mode & 07777 & ~07111);
    if ((st.st_mode & 07777) != mode)
        ::chmod(path.constData(), mode);
}

void clsFileSystem::checkPath(const QString& Path, const char* operation) const
{
    if (!isInsideRoot(Path))
        nelvo::raise(vbs::err::PermissionDenied, Source + QLatin1Char('.') + QLatin1String(operation),
                     QStringLiteral("Permission denied"));
}

void clsFileSystem::checkWrite(const QString& Path, const char* operation) const
{
    if (!isWritableInsideRoot(Path))
        nelvo::raise(vbs::err::PermissionDenied, Source + QLatin1Char('.') + QLatin1String(operation),
                     QStringLiteral("Permission denied"));
}

bool clsFileSystem::MatchPattern(const QString& name, const QString& pattern)
{
    return matchFrom(name, 0, pattern, 0);
}

QStringList clsFileSystem::GetFolderList(const QString& Path, const QString& Extension, int Attributers) const
{
    checkPath(Path, "GetFolderList");
    QDir dir(ValidPath(Path));
    QStringList names;
    if (!dir.exists())
        return names;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) && !(Attributers & Hidden))
            continue;
        if (info.isDir()) {
            if (!(Attributers & Directory))
                continue;
        } else if (!info.isFile()) {
            if (!(Attributers & System))
                continue;
        }
        if (MatchPattern(name, Extension))
            names.append(name);
    }
    // Byte order, so the first name is the same on every machine.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

QString clsFileSystem::GetFileName(const QString& File) const
{
    const qsizetype slash = File.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? File : File.mid(slash + 1);
}

QString clsFileSystem::GetFileBase(const QString& File) const
{
    const QString name = GetFileName(File);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString clsFileSystem::ValidPath(const QString& Path) const
{
    return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

QString clsFileSystem::GetExtension(const QString& File) const
{
    const qsizetype dot = File.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? File : File.mid(dot + 1);
}

QString clsFileSystem::LoadFile(const QString& Path, int Index, int Lenght) const
{
    checkPath(Path, "LoadFile");
    QFile file(Path);
    if (QFileInfo(Path).isDir() || !file.open(QIODevice::ReadOnly))
        raiseFileError(Path, QStringLiteral("LoadFile"), file.error(), true);
    if (Index < 1)
        nelvo::raise(vbs::err::BadRecordNumber, Source + QStringLiteral(".LoadFile"));
    const qint64 size = file.size();
    qint64 count = Lenght;
    if (size - Index < count) {
        count = size - Index + 1;
        if (count <= 0)
            return {};
    }
    if (count == 0)
        return {};
    if (count < 0)
        count = size;
    if (!file.seek(Index - 1))
        return {};
    // Past the end there is nothing to read: the result holds what is there.
    return nelvo::bytesToByteText(file.read(count));
}

void clsFileSystem::SaveFile(const QString& Path, const QString& Data, bool Append) const
{
    checkWrite(Path, "SaveFile");
    const QByteArray bytes = nelvo::isByteText(Data) ? nelvo::byteTextToBytes(Data) : nelvo::encodeText(Data);
    // Before the file is opened: a refused write must not even truncate it.
    nelvo::checkScriptWrite(Path, bytes.size(), Source + QStringLiteral(".SaveFile"));
    const bool created = !QFileInfo::exists(Path);
    if (Append) {
        QFile file(Path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
            raiseFileError(Path, QStringLiteral("SaveFile"), file.error(), false);
    } else {
        // Replacing goes through a new file renamed over the old one, so a
        // failed write never destroys what was there.
        QSaveFile file(Path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            raiseFileError(Path, QStringLiteral("SaveFile"), file.error(), false);
    }
    if (confined_)
        settleWrittenFile(Path, created);
}

QObject* clsFileSystem::Clone() const
{
    auto* copy = new clsFileSystem();
    copy->root_ = root_;
    copy->userRoot_ = userRoot_;
    copy->confined_ = confined_;
    // The mark of the script bridge (clsBridge::giveToScript), which support/
    // cannot link: a clone made for a script goes with the script's last
    // reference instead of leaking.
    copy->setProperty("_nelvo_script_owned", true);
    return copy;
}

#include "support/clsFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

} // namespace

clsFileSystem::clsFileSystem(QObject* parent) : QObject(parent) {}

bool clsFileSystem::MatchPattern(const QString& name, const QString& pattern)
{
    return matchFrom(name, 0, pattern, 0);
}

QStringList clsFileSystem::GetFolderList(const QString& Path, const QString& Extension, int Attributers) const
{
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
    const QByteArray bytes = nelvo::isByteText(Data) ? nelvo::byteTextToBytes(Data) : nelvo::encodeText(Data);
    if (Append) {
        QFile file(Path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
            raiseFileError(Path, QStringLiteral("SaveFile"), file.error(), false);
        return;
    }
    // Replacing goes through a new file renamed over the old one, so a failed
    // write never destroys what was there.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseFileError(Path, QStringLiteral("SaveFile"), file.error(), false);
}

QObject* clsFileSystem::Clone() const
{
    return new clsFileSystem();
}

#include "rules/clsTypeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "support/Text.h"

namespace {

const QString LoadSource = QStringLiteral("clsType.LoadData");
const QString SaveSource = QStringLiteral("clsType.SaveData");

// Reads little-endian numbers and byte runs, refusing to step past the end.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool has(qsizetype n) const { return bytes_.size() - pos_ >= n; }
    qint32 int32()
    {
        qint32 v = qFromLittleEndian<qint32>(bytes_.constData() + pos_);
        pos_ += 4;
        return v;
    }
    quint16 uint16()
    {
        quint16 v = qFromLittleEndian<quint16>(bytes_.constData() + pos_);
        pos_ += 2;
        return v;
    }
    QByteArray take(qsizetype n)
    {
        QByteArray v = bytes_.mid(pos_, n);
        pos_ += n;
        return v;
    }

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

void appendInt32(QByteArray& out, qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    out.append(b, 4);
}

void appendText(QByteArray& out, const QByteArray& text)
{
    char b[2];
    qToLittleEndian<quint16>(quint16(text.size()), b);
    out.append(b, 2);
    out.append(text);
}

} // namespace

QList<GameTypeEntry> clsTypeFile::parse(const QByteArray& bytes, const QString& sFile)
{
    Reader in(bytes);
    if (!in.has(4))
        nelvo::raise(62, LoadSource,
                     QStringLiteral("The game type file '%1' is too short to hold its entry count").arg(sFile));
    const qint32 count = in.int32();
    if (count < 0)
        nelvo::raise(321, LoadSource,
                     QStringLiteral("The game type file '%1' gives a negative entry count (%2)").arg(sFile).arg(count));

    auto truncated = [&](qint32 entry) {
        nelvo::raise(62, LoadSource,
                     QStringLiteral("The game type file '%1' ends inside entry %2 of %3")
                         .arg(sFile).arg(entry + 1).arg(count));
    };

    QList<GameTypeEntry> entries;
    // The smallest entry takes 8 bytes; a count that cannot fit fails below anyway.
    entries.reserve(qMin<qsizetype>(count, bytes.size() / 8));
    for (qint32 i = 0; i < count; ++i) {
        GameTypeEntry e;
        if (!in.has(6))
            truncated(i);
        e.region = in.int32();
        const quint16 nameLength = in.uint16();
        if (!in.has(nameLength + 2))
            truncated(i);
        e.name = in.take(nameLength);
        const quint16 codeLength = in.uint16();
        if (!in.has(codeLength))
            truncated(i);
        e.code = in.take(codeLength);
        entries.append(std::move(e));
    }
    return entries;
}

QByteArray clsTypeFile::serialize(const QList<GameTypeEntry>& entries)
{
    // Check every length first: a text cut to 16 bits would shift every later byte.
    auto check = [](const GameTypeEntry& e, const QByteArray& text, const char* what, qsizetype index) {
        if (text.size() > MaxTextBytes)
            nelvo::raise(vbs::err::Overflow, SaveSource,
                         QStringLiteral("The %1 of entry %2 ('%3') takes %4 bytes; a game type file holds at most 65,535")
                             .arg(QString::fromLatin1(what)).arg(index)
                             .arg(nelvo::decodeText(e.name.left(40))).arg(text.size()));
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        check(entries[i], entries[i].name, "name", i);
        check(entries[i], entries[i].code, "code", i);
    }
    QByteArray out;
    appendInt32(out, qint32(entries.size()));
    for (const GameTypeEntry& e : entries) {
        appendInt32(out, e.region);
        appendText(out, e.name);
        appendText(out, e.code);
    }
    return out;
}

qint64 clsTypeFile::byteSize(const QList<GameTypeEntry>& entries)
{
    qint64 size = 4;
    for (const GameTypeEntry& e : entries)
        size += 4 + 2 + e.name.size() + 2 + e.code.size();
    return size;
}

QList<GameTypeEntry> clsTypeFile::read(const QString& sFile)
{
    QFile file(sFile);
    const QFileInfo info(sFile);
    if (!info.exists())
        nelvo::raise(vbs::err::FileNotFound, LoadSource,
                     QStringLiteral("The game type file '%1' does not exist").arg(sFile));
    if (!info.isFile())
        nelvo::raise(vbs::err::PathFileAccess, LoadSource,
                     QStringLiteral("Cannot read the game type file '%1': it is not a file").arg(sFile));
    if (!file.open(QIODevice::ReadOnly))
        nelvo::raise(vbs::err::PathFileAccess, LoadSource,
                     QStringLiteral("Cannot read the game type file '%1': %2").arg(sFile, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        nelvo::raise(vbs::err::PathFileAccess, LoadSource,
                     QStringLiteral("Cannot read the game type file '%1': %2").arg(sFile, file.errorString()));
    return parse(bytes, sFile);
}

void clsTypeFile::write(const QString& sFile, const QList<GameTypeEntry>& entries)
{
    const QByteArray bytes = serialize(entries);
    QSaveFile file(sFile);
    auto fail = [&]() {
        const QString reason = file.errorString();
        file.cancelWriting();
        nelvo::raise(vbs::err::PathFileAccess, SaveSource,
                     QStringLiteral("Cannot write the game type file '%1': %2").arg(sFile, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        nelvo::raise(vbs::err::PathFileAccess, SaveSource,
                     QStringLiteral("Cannot write the game type file '%1': %2").arg(sFile, file.errorString()));
}

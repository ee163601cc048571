#pragma once
// The game type file as bytes: a 32-bit little-endian entry count, then per
// entry a 32-bit region, a 16-bit name length, the name bytes, a 16-bit code
// length and the code bytes. No signature, no version, no trailer.
//
// Entries are kept as raw bytes here so that tools can copy a file without
// re-encoding it; clsType decodes them to text.

#include <QByteArray>
#include <QList>
#include <QString>

struct GameTypeEntry {
    qint32 region = 0;
    QByteArray name;
    QByteArray code;
    bool operator==(const GameTypeEntry&) const = default;
};

class clsTypeFile {
public:
    // The largest name or code that the 16-bit length can hold.
    static constexpr qsizetype MaxTextBytes = 0xFFFF;

    // Parses the bytes of a file. A negative count or bytes that end before
    // the count's entries do raise vbs::Error (321, 62) naming sFile, and no
    // entries are returned. Bytes after the last entry are ignored.
    static QList<GameTypeEntry> parse(const QByteArray& bytes, const QString& sFile);

    // The bytes of a file. A name or code longer than MaxTextBytes raises
    // vbs::Error 6 before anything is produced.
    static QByteArray serialize(const QList<GameTypeEntry>& entries);
    // How many bytes serialize makes of the entries, without making them.
    static qint64 byteSize(const QList<GameTypeEntry>& entries);

    // Reads and parses a file; raises 53 when it does not exist, 75 when it
    // cannot be read (a folder, no permission).
    static QList<GameTypeEntry> read(const QString& sFile);

    // Writes a new file beside sFile and renames it over sFile, so a failed
    // write leaves the old file as it was. Raises 75 when that fails.
    static void write(const QString& sFile, const QList<GameTypeEntry>& entries);
};

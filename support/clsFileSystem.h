#pragma once
// Folder listings, path pieces, and files read whole or in sections. The
// folder separator is "/". An instance may be confined to a root folder: the
// one that scripts reach is, because game type code received from a network
// host runs on this machine too.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class clsFileSystem : public QObject {
    Q_OBJECT
public:
    explicit clsFileSystem(QObject* parent = nullptr);

    // Attribute bits of the mask, as the classic file attributes number them.
    enum Attribute { ReadOnly = 1, Hidden = 2, System = 4, Volume = 8, Directory = 16, Archive = 32 };

    // Names (no folder) of the entries of Path that the mask admits and that
    // match Extension, sorted by byte order. Mask 0: regular files that are
    // not hidden; Hidden adds dot-files, Directory adds folders, System adds
    // other kinds of entries (sockets, devices). A missing folder gives an
    // empty list.
    Q_INVOKABLE QStringList GetFolderList(const QString& Path, const QString& Extension, int Attributers = 0) const;

    Q_INVOKABLE QString GetFileName(const QString& File) const;
    Q_INVOKABLE QString GetFileBase(const QString& File) const;
    Q_INVOKABLE QString ValidPath(const QString& Path) const;
    Q_INVOKABLE QString GetExtension(const QString& File) const;

    // Bytes of the file from the 1-based Index, Lenght of them (negative: to
    // the end), one character per byte. Raises the file error when the file
    // cannot be opened.
    Q_INVOKABLE QString LoadFile(const QString& Path, int Index = 1, int Lenght = -1) const;

    // Writes Data (one byte per character when every character fits in a
    // byte, UTF-8 otherwise), replacing the file or appending to it. A
    // confined instance writes only where isWritableInsideRoot admits, and
    // what it writes is never executable (see settleWrittenFile). A script's
    // call is held to checkScriptWrite too (no game type or language pack,
    // the write quota), whatever the instance's root.
    Q_INVOKABLE void SaveFile(const QString& Path, const QString& Data, bool Append) const;

    // A clone is confined to the same root.
    Q_INVOKABLE QObject* Clone() const;

    // Confines GetFolderList, LoadFile and SaveFile to Folder and what lies
    // below it (SaveFile further, see isWritableInsideRoot): any other path, after "..", links and relative parts are
    // resolved, raises Permission denied (70). An empty Folder lifts the
    // confinement. Deliberately not invokable: scripts must not widen it.
    void setRoot(const QString& Folder);
    QString root() const { return root_; }
    // The one other place a confined instance admits, under the same rules:
    // the player's data folder of an installed program. Empty: none.
    void setUserRoot(const QString& Folder);
    // True when Path lies inside the root or the user root (always true
    // without a root).
    bool isInsideRoot(const QString& Path) const;
    // True when a confined instance may write Path (always true without a
    // root): inside the root, and nothing that could become code: not in
    // the root's Plugins folder at any depth (in any case), not named like
    // a shared library (*.so, *.so.N), not an executable file, not the
    // running program. Links are resolved first.
    bool isWritableInsideRoot(const QString& Path) const;
    // Leaves the file just written without an executable bit: a new one gets
    // 0644 less the creation mask, an old one keeps its mode less x (and
    // set-id) bits.
    static void settleWrittenFile(const QString& Path, bool created);

    // The wildcard match of GetFolderList: "*", "?", "#", "[list]", "[!list]"
    // with ranges; case-sensitive.
    static bool MatchPattern(const QString& name, const QString& pattern);

private:
    void checkPath(const QString& Path, const char* operation) const;
    void checkWrite(const QString& Path, const char* operation) const;
    // The root or user root that holds the resolved path; empty if neither.
    QString rootOf(const QString& path) const;

    QString root_; // canonical
    QString userRoot_; // canonical
    bool confined_ = false;
};

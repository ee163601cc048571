/*
 * Exercises path splitting, wildcard matching, folder listing and file reading and writing. The
 * path and pattern tests are tables of plain strings; the others build their files in a
 * QTemporaryDir, which is removed when the test ends, so no test depends on the files of another.
 * Loaded content is a byte text with one character per byte, and errors are compared by number.
 */
#include <gtest/gtest.h>

#include "TestErrors.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/clsFileSystem.h"
#include "support/Text.h"

using testerrors::errorNumber;
using testfiles::readAll;
using testfiles::writeAll;

TEST(clsFileSystem, PathPieces)
{
    clsFileSystem fs;
    // The base ends at the first dot of the name, but the extension starts after the last dot of
    // the whole path: a.b.gtf gives a and gtf, and /dir.d/file gives d/file. Without a dot the
    // extension is the whole input. ValidPath adds a slash unless the path already ends in one, so
    // an empty path becomes a single slash.
    struct { QString in, name, base, ext, valid; } cases[] = {
        {"/a/b/game.gtf", "game.gtf", "game", "gtf", "/a/b/game.gtf/"},
        {"game.gtf", "game.gtf", "game", "gtf", "game.gtf/"},
        {"/a/b/a.b.gtf", "a.b.gtf", "a", "gtf", "/a/b/a.b.gtf/"},
        {"noext", "noext", "noext", "noext", "noext/"},
        {"/dir.d/file", "file", "file", "d/file", "/dir.d/file/"},
        {"name.", "name.", "name", "", "name./"},
        {"/a/b/", "", "", "/a/b/", "/a/b/"},
        {"", "", "", "", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fs.GetFileName(c.in), c.name) << c.in.toStdString();
        EXPECT_EQ(fs.GetFileBase(c.in), c.base) << c.in.toStdString();
        EXPECT_EQ(fs.GetExtension(c.in), c.ext) << c.in.toStdString();
        EXPECT_EQ(fs.ValidPath(c.in), c.valid) << c.in.toStdString();
    }
}

TEST(clsFileSystem, PatternLanguage)
{
    // The pattern has to cover the whole name, which is why x.gtfx fails *.gtf, and letter case
    // counts. A star also takes nothing, a question mark takes exactly one character, and # takes
    // one digit.
    struct { const char* name; const char* pattern; bool match; } cases[] = {
        {"Classic.gtf", "*.gtf", true},
        {"Classic.GTF", "*.gtf", false},
        {"a.lpk", "*.lpk", true},
        {"a.LPK", "*.lpk", false},
        {".gtf", "*.gtf", true},
        {"x.gtfx", "*.gtf", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a1c", "a#c", true},
        {"abc", "a#c", false},
        {"bat", "[bc]at", true},
        {"hat", "[bc]at", false},
        {"hat", "[!bc]at", true},
        {"cat", "[!bc]at", false},
        {"m5", "[a-z]#", true},
        {"M5", "[a-z]#", false},
        {"x", "*", true},
        {"", "*", true},
        {"a*b", "a[*]b", true},
        {"a[b", "a[b", true}, // an unclosed bracket is an ordinary character
        {"abcabd", "*ab?", true},
        {"Stats.so", "*.so", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsFileSystem::MatchPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(clsFileSystem, FolderListing)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    // b.gtf and B.gtf are two files only where the file system tells case apart; elsewhere the
    // lists expected below could not come out.
    for (const char* name : {"b.gtf", "a.gtf", "B.gtf", "c.GTF", ".hidden.gtf", "x.lpk"})
        writeAll(dir + "/" + name, "x");
    QDir(dir).mkdir("sub.gtf");

    clsFileSystem fs;
    // Upper case sorts before lower case, and c.GTF is left out because the pattern heeds case.
    EXPECT_EQ(fs.GetFolderList(dir, "*.gtf"), QStringList({"B.gtf", "a.gtf", "b.gtf"}));
    EXPECT_EQ(fs.GetFolderList(dir + "/", "*.lpk"), QStringList({"x.lpk"}));
    // The attribute adds to the plain files instead of replacing them: Hidden brings in
    // .hidden.gtf, and Directory below brings in the folder sub.gtf.
    EXPECT_EQ(fs.GetFolderList(dir, "*.gtf", clsFileSystem::Hidden), QStringList({".hidden.gtf", "B.gtf", "a.gtf", "b.gtf"}));
    EXPECT_EQ(fs.GetFolderList(dir, "*.gtf", clsFileSystem::Directory), QStringList({"B.gtf", "a.gtf", "b.gtf", "sub.gtf"}));
    // A missing folder gives an empty list, the same as a pattern that matches nothing, so the
    // result alone does not tell the two apart.
    EXPECT_TRUE(fs.GetFolderList(dir + "/missing", "*").isEmpty());
    EXPECT_TRUE(fs.GetFolderList(dir, "*.dll").isEmpty());
}

TEST(clsFileSystem, LoadFileInSections)
{
    QTemporaryDir tmp;
    const QString big = tmp.filePath("big"), odd = tmp.filePath("odd");
    // 2048 bytes are exactly two sections of 1024, so a read at 2049 starts just past the end.
    // 1500 bytes leave a short second section of 476.
    QByteArray bytes2048, bytes1500;
    for (int i = 0; i < 2048; ++i) bytes2048.append(char(i % 256));
    for (int i = 0; i < 1500; ++i) bytes1500.append(char((i * 7) % 256));
    writeAll(big, bytes2048);
    writeAll(odd, bytes1500);

    clsFileSystem fs;
    // The index counts from 1, so a read at 1400 starts at offset 1399 and gives the last 101 of
    // 1500 bytes. A count of 0 reads nothing, and a count that is too large is cut at the end of
    // the file.
    struct { QString path; int index, count; QByteArray expected; } cases[] = {
        {big, 1, 1024, bytes2048.left(1024)},
        {big, 1025, 1024, bytes2048.mid(1024)},
        {big, 2049, 1024, {}},
        {odd, 1, 1024, bytes1500.left(1024)},
        {odd, 1025, 1024, bytes1500.mid(1024)},
        {odd, 1501, 1024, {}},
        {odd, 1, 0, {}},
        {odd, 1, -1, bytes1500},
        {odd, 1400, -1, bytes1500.mid(1399)}, // a negative count past the end reads what is there
        {odd, 1, 5000, bytes1500},
        {odd, 9000, -1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nelvo::byteTextToBytes(fs.LoadFile(c.path, c.index, c.count)), c.expected) << c.index << "/" << c.count;
    EXPECT_EQ(nelvo::byteTextToBytes(fs.LoadFile(odd)), bytes1500);
}

TEST(clsFileSystem, FileErrors)
{
    QTemporaryDir tmp;
    clsFileSystem fs;
    // Three failures are told apart: 53 when only the file is missing, 76 when its folder is
    // missing, and 75 when the path is itself a folder.
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(tmp.filePath("missing")); }), 53);
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(tmp.filePath("no/such/file")); }), 76);
    EXPECT_EQ(errorNumber([&] { fs.LoadFile(tmp.path()); }), 75);
    EXPECT_EQ(errorNumber([&] { fs.SaveFile(tmp.filePath("no/such/file"), "x", false); }), 76);
    EXPECT_EQ(errorNumber([&] { fs.SaveFile(tmp.filePath("no/such/file"), "x", true); }), 76);
    try {
        fs.LoadFile(tmp.filePath("missing"));
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.source(), "clsFileSystem.LoadFile");
    }
}

TEST(clsFileSystem, SaveReplacesOrAppends)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("f.txt");
    clsFileSystem fs;
    // The last argument selects appending; with false the old content is gone, even when the file
    // already exists.
    fs.SaveFile(path, "first", false);
    EXPECT_EQ(readAll(path), "first");
    fs.SaveFile(path, "second", false);
    EXPECT_EQ(readAll(path), "second");
    fs.SaveFile(path, "+more", true);
    EXPECT_EQ(readAll(path), "second+more");

    // Byte texts are written byte for byte, so a loaded file saves back unchanged.
    QByteArray all;
    for (int c = 0; c < 256; ++c) all.append(char(c));
    fs.SaveFile(path, nelvo::bytesToByteText(all), false);
    EXPECT_EQ(readAll(path), all);
    EXPECT_EQ(fs.LoadFile(path), nelvo::bytesToByteText(all));

    // Text beyond one byte per character goes out as UTF-8.
    fs.SaveFile(path, QString::fromUtf8("\xe2\x82\xac"), false);
    EXPECT_EQ(readAll(path), "\xe2\x82\xac");
}

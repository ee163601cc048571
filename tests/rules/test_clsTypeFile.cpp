// The game type file as bytes: layout, round trip, bad files, safe saving.
#include <gtest/gtest.h>

#include "TestErrors.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "rules/clsTypeFile.h"
#include "vbscript/Error.h"

using testerrors::errorNumber;
using testfiles::readAll;
using testfiles::writeAll;

TEST(clsTypeFile, LayoutToTheByte)
{
    // Fourteen bytes for one entry: four for the count, four for the region, two for the name
    // length, the two letters, and two for a code length of 0.
    const QByteArray ab = QByteArray::fromHex("0100000001000000020041420000");
    EXPECT_EQ(clsTypeFile::serialize({{1, "AB", ""}}), ab);
    EXPECT_EQ(clsTypeFile::parse(ab, "ab.gtf"), (QList<GameTypeEntry>{{1, "AB", ""}}));

    EXPECT_EQ(clsTypeFile::serialize({}), QByteArray(4, '\0'));
    EXPECT_TRUE(clsTypeFile::parse(QByteArray(4, '\0'), "empty.gtf").isEmpty());

    // Little-endian everywhere, negative regions as two's complement, the code after the name.
    EXPECT_EQ(clsTypeFile::serialize({{-2, "x", "Value = 1"}, {258, "", "\r\n"}}),
              QByteArray::fromHex("02000000" "feffffff" "0100" "78" "0900") + "Value = 1" +
                  QByteArray::fromHex("02010000" "0000" "0200" "0d0a"));
}

TEST(clsTypeFile, RoundTripKeepsEveryByte)
{
    const QByteArray allBytes = testfiles::everyByte();
    // The lowest region is written as a subtraction because 2147483648 does not fit an int. The
    // string literal is split before the last e, which would otherwise be read as another digit of
    // the hex escape. The last code has exactly MaxTextBytes, the longest text accepted.
    const QList<GameTypeEntry> entries{
        {0, "Ones", "' the ones\r\nValue = Array.Source(1)"},
        {2, "Initialize", ""},
        {-2147483647 - 1, allBytes, allBytes},
        {7, "Gr\xc3\xb6\xc3\x9f" "e", QByteArray(clsTypeFile::MaxTextBytes, 'x')},
    };
    EXPECT_EQ(clsTypeFile::parse(clsTypeFile::serialize(entries), "t.gtf"), entries);

    // Bytes after the last entry are not part of the game type.
    EXPECT_EQ(clsTypeFile::parse(clsTypeFile::serialize(entries) + "trailer", "t.gtf"), entries);
}

TEST(clsTypeFile, BadFilesRaiseAndReturnNothing)
{
    const QByteArray two = clsTypeFile::serialize({{0, "One", "Value = 1"}, {1, "Two", "Value = 2"}});
    // The cuts follow the layout: 4 bytes of count, 6 of region and name length, 3 for the name
    // One. So 4 + 6 + 2 ends after "On", and 4 + 6 + 3 where the code length should start. A count
    // that is too high shows as the end of the data, 62, even at 2147483647, so parse must not
    // fail earlier by reserving room for that many entries.
    struct Case {
        const char* what;
        QByteArray bytes;
        int number;
    } cases[] = {
        {"no count", QByteArray::fromHex("0100"), 62},
        {"negative count", QByteArray::fromHex("ffffffff"), 321},
        {"count above the entries", QByteArray::fromHex("03000000") + two.mid(4), 62},
        {"ends inside a region", two.left(4 + 2), 62},
        {"ends inside a name", two.left(4 + 6 + 2), 62},
        {"ends before the code length", two.left(4 + 6 + 3), 62},
        {"ends inside the code", two.left(two.size() - 1), 62},
        {"huge count", QByteArray::fromHex("ffffff7f") + two.mid(4), 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Caught here and not through errorNumber, because the source is checked along with number
        // and description.
        try {
            clsTypeFile::parse(c.bytes, "bad.gtf");
            ADD_FAILURE() << "no error";
        } catch (const vbs::Error& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_NE(e.description().find("bad.gtf"), std::string::npos) << e.description();
            // The error names LoadData as its source even when parse is called directly. The file
            // name passed to parse appears in the message.
            EXPECT_EQ(e.source(), "clsType.LoadData");
        }
    }
}

TEST(clsTypeFile, ReadRaisesForMissingAndUnreadableFiles)
{
    QTemporaryDir dir;
    EXPECT_EQ(errorNumber([&] { clsTypeFile::read(dir.filePath("none.gtf")); }), 53);
    EXPECT_EQ(errorNumber([&] { clsTypeFile::read(dir.path()); }), 75); // a folder is no file
}

TEST(clsTypeFile, SaveReplacesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.gtf");
    // The first file has over 500 bytes and the second 14, so leftovers of the first would show in
    // the comparison.
    clsTypeFile::write(path, {{0, "A long name", QByteArray(500, 'c')}, {1, "B", "Value = 2"}});
    clsTypeFile::write(path, {{1, "AB", ""}});
    EXPECT_EQ(readAll(path), QByteArray::fromHex("0100000001000000020041420000"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.gtf"}); // no temporary left behind
}

TEST(clsTypeFile, TooLongTextIsRefusedAndTheOldFileStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.gtf");
    const QByteArray old = clsTypeFile::serialize({{1, "AB", ""}});
    writeAll(path, old);

    const QByteArray tooLong(clsTypeFile::MaxTextBytes + 1, 'x');
    // One byte over the limit, once as the name and once as the code, since both have a length
    // field to fit.
    for (const GameTypeEntry& e : {GameTypeEntry{0, tooLong, ""}, GameTypeEntry{0, "n", tooLong}}) {
        try {
            // A valid entry goes first: writing straight into the target would have changed the
            // old file before the bad entry was reached. The message counts entries from 0, so the
            // bad one is entry 1.
            clsTypeFile::write(path, {{1, "fine", "fine"}, e});
            ADD_FAILURE() << "no error";
        } catch (const vbs::Error& err) {
            EXPECT_EQ(err.number(), 6);
            EXPECT_NE(err.description().find("entry 1"), std::string::npos) << err.description();
        }
        EXPECT_EQ(readAll(path), old);
    }
}

TEST(clsTypeFile, UnwritableTargetRaisesAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    // write does not create missing folders; even a game type without entries fails here.
    EXPECT_EQ(errorNumber([&] { clsTypeFile::write(dir.filePath("no/such/folder/t.gtf"), {}); }), 75);
    // A folder in the way of the file: the folder and its content survive.
    ASSERT_TRUE(QDir(dir.path()).mkpath("t.gtf"));
    writeAll(dir.filePath("t.gtf/inside"), "keep");
    // Replacing the target must not go as far as removing a folder of that name.
    EXPECT_EQ(errorNumber([&] { clsTypeFile::write(dir.filePath("t.gtf"), {{1, "AB", ""}}); }), 75);
    EXPECT_EQ(readAll(dir.filePath("t.gtf/inside")), "keep");
}

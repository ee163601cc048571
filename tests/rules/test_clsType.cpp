// Game types: entries by position or name, the file, and entry values.
#include <gtest/gtest.h>

#include <functional>

#include <QDate>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "TestErrors.h"
#include "TestFiles.h"
#include "fixtures.h"
#include "rules/clsBridge.h"
#include "rules/clsType.h"
#include "rules/clsTypeFile.h"

using rulestest::describe;
using rulestest::diceOf;
using rulestest::GameStub;
using testerrors::errorNumber;
using testfiles::readAll;

namespace {

// Entry names in stored order. Joined with a blank, they let one string comparison check both
// which entries exist and where they stand, as long as no name holds a blank itself.
QStringList names(const clsType& t)
{
    QStringList out;
    for (const GameRecord& r : t.records())
        out << r.name;
    return out;
}

// Clears first, so a test can call it again on the same object. AddType without an index appends,
// so positions follow the list: {"A", "B", "C"} puts A at 0 and C at 2. The entries get region 1
// and empty code.
void fill(clsType& t, const QStringList& entries)
{
    t.ClearGames();
    for (const QString& n : entries)
        t.AddType(1, n, QString());
}

} // namespace

// AddType returns the position of the new entry, but also 0 when it adds nothing. The return value
// alone cannot tell an insert at the front from a refusal: index 0 and index 4 both give 0, and
// the order of the names decides.
TEST(clsType, AddTypeInsertsInFrontOfItsIndex)
{
    struct Case {
        QVariant index;
        int result;
        const char* order;
    } cases[] = {
        {QVariant(), 3, "A B C X"},
        {QVariant(1), 1, "A X B C"},
        {QVariant(0), 0, "X A B C"},
        {QVariant(3), 3, "A B C X"},          // GameCount appends
        {QVariant(4), 0, "A B C"},            // beyond the end: nothing
        {QVariant(-1), 3, "A B C X"},         // negative appends
        {QVariant("-2"), 3, "A B C X"},
        {QVariant("c"), 2, "A B X C"},        // a name: in front of it
        {QVariant("none"), 0, "A B C"},
        {QVariant(1.5), 2, "A B X C"},        // ties to even
        {QVariant(0.5), 0, "X A B C"},
        {QVariant(" 1 "), 1, "A X B C"},
        {QVariant(-0.4), 3, "A B C X"},       // negative before rounding: appends
        {QVariant(qQNaN()), 3, "A B C X"},    // a number that is not 0 or more appends too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index.toString().toStdString());
        clsType t;
        // The three entries are put back for each case, so 3 is the position just past the last
        // entry and still accepted, while 4 is refused.
        fill(t, {"A", "B", "C"});
        EXPECT_EQ(t.AddType(1, "X", "", c.index), c.result);
        EXPECT_EQ(names(t).join(' '), c.order);
    }
}

// ResolveIndex first asks whether a key reads as a number and looks for a name if it does not. It
// does not compare a position with GameCount: with five entries here, "1,000" still gives 1000 and
// -2 gives -2, so whoever uses the result has to check its range. A name that is not found gives
// -1.
TEST(clsType, KeysArePositionsOrNames)
{
    clsType t;
    fill(t, {"Ones", "3", "Initialize", "Ones", "Chance"});
    // Region 7 marks position 3. The entry named "3" stands at position 1 with region 1, so the
    // region read through the key "3" shows which of the two was meant.
    t.setGameRegion(3, 7);
    struct Case {
        QVariant key;
        int position;
    } cases[] = {
        {QVariant("initialize"), 2}, {QVariant("INITIALIZE"), 2}, {QVariant("Ones"), 0}, // the first of two
        {QVariant("3"), 3},  // reads as a number: a position, not the entry named 3
        {QVariant(3), 3},    {QVariant(2.5), 2}, {QVariant(3.5), 4}, {QVariant("2.5"), 2},
        {QVariant(true), -1}, {QVariant("none"), -1}, {QVariant(""), -1}, {QVariant(), 0},
        {QVariant(1e20), -1},
        // Texts read as IsNumeric reads them; names are not trimmed.
        {QVariant(" 3 "), 3}, {QVariant("&H3"), 3}, {QVariant("4e-1"), 0}, {QVariant("(1)"), -1},
        {QVariant("1,000"), 1000}, {QVariant(" ones"), -1},
        {QVariant(-2), -2}, {QVariant(2147483647.0), 2147483647}, {QVariant(-2147483648.0), -1},
        {QVariant(qQNaN()), -1}, {QVariant(false), 0},
        {QVariant::fromValue(nullptr), -1}, {QVariant::fromValue<QObject*>(&t), -1},
        {QVariant(QVariantList{1}), -1},
        {QVariant(QDate(1899, 12, 31)), -1}, // a date is a name: its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        EXPECT_EQ(t.ResolveIndex(c.key), c.position);
    }
    // The same date key found nothing in the table above. Once an entry bears the date's text,
    // month first, the key resolves to that entry.
    t.setGameName(4, "12/31/1899");
    EXPECT_EQ(t.ResolveIndex(QDate(1899, 12, 31)), 4);
    // FindType compares names without reading them as numbers, so "3" finds the entry of that name
    // at 1, where ResolveIndex gives position 3.
    EXPECT_EQ(t.FindType("3"), 1);
    EXPECT_EQ(t.FindType("ones"), 0);
    EXPECT_EQ(t.FindType("Missing"), -1);
    // The properties resolve their key as ResolveIndex does: "3" reads region 7 at position 3, not
    // region 1 of the entry named "3".
    EXPECT_EQ(t.GameRegion("3"), 7);
    EXPECT_EQ(t.GameRegion("ones"), 1);
}

// A key without an entry raises no error: the getters give 0 or an empty text, the setters and
// RemoveType leave the list as it is. With one entry, -1 and 1 are the positions just outside the
// list.
TEST(clsType, InvalidKeysReadEmptyAndWriteNothing)
{
    clsType t;
    t.AddType(0, "Ones", "Value = 1");
    for (const QVariant& key : {QVariant(-1), QVariant(1), QVariant("none")}) {
        SCOPED_TRACE(key.toString().toStdString());
        EXPECT_EQ(t.GameRegion(key), 0);
        EXPECT_EQ(t.GameName(key), "");
        EXPECT_EQ(t.GameCode(key), "");
        t.setGameRegion(key, 5);
        t.setGameName(key, "x");
        t.setGameCode(key, "x");
        t.RemoveType(key);
    }
    // Stops the test if the entry is gone, because the next lines read records()[0] directly.
    ASSERT_EQ(t.GameCount(), 1);
    EXPECT_EQ(t.records()[0].region, 0);
    EXPECT_EQ(t.records()[0].name, "Ones");
    EXPECT_EQ(t.records()[0].code, "Value = 1");

    // A rename counts for lookups at once: after position 0 becomes "Twos", the key "twos" finds
    // it and sets its region.
    t.setGameCode("ONES", "Value = 2");
    t.setGameName(0, "Twos");
    t.setGameRegion("twos", 1);
    EXPECT_EQ(t.GameCode(0), "Value = 2");
    EXPECT_EQ(t.GameRegion(0), 1);
}

TEST(clsType, RemoveAndClear)
{
    clsType t;
    fill(t, {"A", "B", "C"});
    t.RemoveType("b");
    EXPECT_EQ(names(t).join(' '), "A C");
    // Positions close up after a removal. The first call removes A, C moves to 0, and the second
    // call removes C.
    t.RemoveType(0);
    t.RemoveType(0);
    EXPECT_EQ(t.GameCount(), 0);
    // With the list empty, position 0 has no entry and removing it does nothing.
    t.RemoveType(0);
    fill(t, {"A", "B"});
    t.ClearGames();
    EXPECT_EQ(t.GameCount(), 0);
}

// A name looked up once is found again where its entry is after every kind
// of change to the entries, and a name that was missing is found once added.
TEST(clsType, NamesFollowTheEntriesThroughChanges)
{
    clsType t;
    fill(t, {"Ones", "Twos", "Chance"});
    const auto at = [&](const char* key) { return t.ResolveIndex(QVariant(QString::fromLatin1(key))); };
    // One lookup that hits and one that misses run before any change, so that an answer remembered
    // from here would show as wrong in the steps below.
    EXPECT_EQ(at("chance"), 2);
    EXPECT_EQ(at("Yacht"), -1);
    // The steps build on one another and must keep their order. Ones Twos Chance becomes Yacht
    // Ones Twos Chance, Yacht Ones Chance, Fives Ones Chance and Fives Ones Yacht. Changing region
    // and code moves nothing; then the list is emptied and refilled with Chance alone.
    const struct {
        std::function<void()> change;
        int chance, yacht;
    } steps[] = {
        {[&] { t.AddType(1, "Yacht", QString(), 0); }, 3, 0},
        {[&] { t.RemoveType("twos"); }, 2, 0},
        {[&] { t.setGameName(0, "Fives"); }, 2, -1},
        {[&] { t.setGameName("CHANCE", "Yacht"); }, -1, 2},
        {[&] { t.setGameRegion(0, 0); t.setGameCode(0, "Value = 1"); }, -1, 2},
        {[&] { t.ClearGames(); }, -1, -1},
        {[&] { fill(t, {"Chance"}); }, 0, -1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].change();
        EXPECT_EQ(at("chance"), steps[i].chance);
        EXPECT_EQ(at("Chance"), steps[i].chance);
        EXPECT_EQ(at("yacht"), steps[i].yacht);
        // A found entry gives its name as stored, not as spelled in the key.
        EXPECT_EQ(t.GameName("CHANCE"), steps[i].chance < 0 ? QString() : QStringLiteral("Chance"));
    }
    // Texts that read as numbers stay positions.
    EXPECT_EQ(at(" 0 "), 0);
    EXPECT_EQ(at("7"), 7);
}

TEST(clsType, SavedAndLoaded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.gtf");
    clsType t;
    t.AddType(1, "AB", "");
    t.SaveData(path);
    // In order: count 1, region 1, name length 2, the letters AB, code length 0. Count and region
    // take four bytes and the lengths two, low byte first.
    EXPECT_EQ(readAll(path), QByteArray::fromHex("0100000001000000020041420000"));
    EXPECT_EQ(t.FileName(), ""); // saving does not change it

    clsType u;
    u.AddType(0, "Größe", "' tests\r\nValue = \"é\"");
    u.AddType(2, "Initialize", "");
    u.AddType(-5, "", "x");
    u.SaveData(path);
    clsType back;
    back.LoadData(path);
    // LoadData records the path it was given, also when the file turns out to be missing or bad.
    EXPECT_EQ(back.FileName(), path);
    ASSERT_EQ(back.GameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GameRegion(i), u.GameRegion(i));
        EXPECT_EQ(back.GameName(i), u.GameName(i));
        EXPECT_EQ(back.GameCode(i), u.GameCode(i));
    }

    // A missing file changes only FileName.
    back.LoadData(dir.filePath("missing.gtf"));
    // LoadData raises nothing here, although clsTypeFile::read raises 53 for a missing file.
    EXPECT_EQ(back.GameCount(), 3);
    EXPECT_EQ(back.FileName(), dir.filePath("missing.gtf"));

    // A stored count of 0 empties the game type.
    QFile zero(dir.filePath("zero.gtf"));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    // Four zero bytes are a complete file, a count with no entries after it. Unlike a missing
    // file, it replaces the three entries.
    zero.write(QByteArray(4, '\0'));
    zero.close();
    back.LoadData(zero.fileName());
    EXPECT_EQ(back.GameCount(), 0);
}

TEST(clsType, BadFileKeepsTheEntriesAndRaises)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.gtf");
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Without its last three bytes the file ends inside the second entry's code: the stored length
    // says 9 and six bytes are left. The first entry is intact.
    bad.write(clsTypeFile::serialize({{0, "One", "Value = 1"}, {1, "Two", "Value = 2"}}).chopped(3));
    bad.close();

    clsType t;
    fill(t, {"Kept"});
    EXPECT_EQ(errorNumber([&] { t.LoadData(path); }), 62);
    // A failed load is all or nothing for the entries: the intact first entry of the file does not
    // appear, and Kept stays.
    EXPECT_EQ(names(t).join(' '), "Kept");
    EXPECT_EQ(t.FileName(), path);
}

TEST(clsType, SaveRefusesTooLongTextsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.gtf");
    clsType t;
    t.AddType(1, "AB", "");
    t.SaveData(path);
    // The length field has two bytes and ends at 65535, so a code of 70000 characters cannot be
    // stored.
    t.AddType(1, "Long", QString(70000, 'x'));
    EXPECT_EQ(errorNumber([&] { t.SaveData(path); }), 6);
    EXPECT_EQ(readAll(path), QByteArray::fromHex("0100000001000000020041420000"));
    // The limit is in bytes of the file, not in characters.
    clsType u;
    // At one byte a character this name would fit the two-byte length field. It is refused because
    // é takes more than one byte in the file.
    u.AddType(1, QString(40000, QChar(0xE9)), "");
    EXPECT_EQ(errorNumber([&] { u.SaveData(path); }), 6);
}

// CalulateValue gives the dice to the entry's code as Array and returns what the code leaves in
// Value. Position n of Array holds how many dice show n: for 2, 2, 5, Source(2) is 2, so "twos"
// gives 2 * 2 = 4.
TEST(clsType, CalulateValueRunsTheEntrysCode)
{
    GameStub game;
    clsType t;
    t.setParentGame(&game);
    t.AddType(0, "Twos", "Value = Array.Source(2) * 2");
    t.AddType(1, "Count", "Game.Bump\r\nValue = Array.Count");
    t.AddType(1, "Changes", "Array.Source(2) = 99\r\nValue = Array.Source(2)");

    EXPECT_EQ(t.CalulateValue("twos", diceOf({2, 2, 5})), 4);
    EXPECT_EQ(t.CalulateValue(QVariant(0), diceOf({2, 2, 2, 2, 1})), 8);
    // A change the code makes to Array is lost with the vector.
    EXPECT_EQ(t.CalulateValue("Changes", diceOf({2})), 99);
    // One die showing 2 gives 1 * 2. Had the 99 written by Changes survived, the result would be
    // 198.
    EXPECT_EQ(t.CalulateValue("Twos", diceOf({2})), 2);

    // The dice control's form: seven entries, the first unused.
    const QVariantList fromControl{QVariant(), QVariant(), 3.0, QVariant(), QVariant(), 2.0, QVariant()};
    EXPECT_EQ(t.CalulateValue(QVariant("Twos"), QVariant(fromControl)), 6);
    // Six and not seven: the unused first entry is dropped, and the others keep their index as
    // position.
    EXPECT_EQ(t.CalulateValue(QVariant("Count"), QVariant(fromControl)), 6);

    // A key that no entry has runs no code.
    QSignalSpy failed(&game.script, &clsScript::ScriptFailed);
    // The Count entry has already bumped the game above, so the check compares with the number
    // reached so far, not with 0.
    const int bumps = game.bumps;
    EXPECT_EQ(t.CalulateValue("Missing", diceOf({1})), 0);
    EXPECT_EQ(t.CalulateValue(QVariant(3), diceOf({1})), 0);
    EXPECT_EQ(game.bumps, bumps);
    EXPECT_EQ(failed.count(), 0);
}

// Every run starts on a vector as new, though the vectors are reused: what
// a run changed is gone, one a script kept is not handed to the next run,
// and a run inside a run gets a vector of its own.
TEST(clsType, EveryRunGetsAVectorAsNew)
{
    GameStub game;
    clsType t;
    t.setParentGame(&game);
    game.types = &t;
    t.AddType(1, "Direction", "Value = Array.SearchDirection");
    t.AddType(1, "Turn", "Array.SearchDirection = 0\r\nValue = Array.SearchDirection");
    t.AddType(1, "Keep", "Game.Keep Array\r\nValue = Array.Count");
    t.AddType(1, "KeepObject", "Game.KeepObject Array\r\nValue = 1");
    t.AddType(1, "Sixes", "Value = Array.Source(6) * 6");
    t.AddType(1, "Nested", "n = Game.Score(\"Sixes\")\r\nValue = n * 100 + Array.Source(1)");

    EXPECT_EQ(t.CalulateValue("Turn", diceOf({1})), 0);
    EXPECT_EQ(t.CalulateValue("Direction", diceOf({1})), 1);

    // A vector kept past its run is gone once the run is over, as before any reuse.
    EXPECT_EQ(t.CalulateValue("Keep", diceOf({1})), 6);
    ASSERT_TRUE(game.kept.isObject());
    EXPECT_EQ(clsBridge::unwrap(game.kept), nullptr);
    EXPECT_EQ(t.CalulateValue("KeepObject", diceOf({1})), 1);
    EXPECT_TRUE(game.keptObject.isNull());
    EXPECT_EQ(t.CalulateValue("Sixes", diceOf({6, 6, 6})), 18);

    EXPECT_EQ(t.CalulateValue("Nested", diceOf({1, 1, 1})), 1203);
    EXPECT_EQ(t.CalulateValue("Sixes", diceOf({6})), 6);
}

// An error in the entry's code is not thrown to the caller. CalulateValue returns 0, the number
// stays in the script host's lastError, and ScriptFailed is emitted once. Since code can also give
// 0 in the regular way, a caller has to look at lastError to tell the two apart.
TEST(clsType, CalulateValueRoundsAndReportsWhatIsNoNumber)
{
    GameStub game;
    clsType t;
    t.setParentGame(&game);
    QSignalSpy failed(&game.script, &clsScript::ScriptFailed);
    struct Case {
        const char* code;
        int value;
        int error; // reported through the script host, 0 for none
    } cases[] = {
        {"Value = 2.5", 2, 0},        {"Value = 3.5", 4, 0},   {"Value = -2.5", -2, 0},
        {"Value = 2.5001", 3, 0},     {"Value = \"7\"", 7, 0}, {"Value = True", -1, 0},
        {"", 0, 0},                   {"x = 1", 0, 0},         {"Value = 2147483647", 2147483647, 0},
        {"Value = 2147483648", 0, 6}, {"Value = \"abc\"", 0, 13}, {"Value = Null", 0, 94},
        {"Set Value = Array", 0, 13}, {"Value = 1 / 0", 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // One game type and one script host serve the whole table, so the entry is replaced and
        // the spy emptied for each case. Otherwise the failures of earlier rows would add up in
        // the count.
        t.ClearGames();
        t.AddType(1, "Entry", c.code);
        failed.clear();
        EXPECT_EQ(t.CalulateValue("Entry", diceOf({1})), c.value);
        EXPECT_EQ(game.script.lastError().number, c.error);
        EXPECT_EQ(failed.count(), c.error ? 1 : 0);
    }
}

// A missing script host is thrown as 91, unlike an error inside the code: without a host there is
// nothing to report through.
TEST(clsType, CalulateValueNeedsAParentWithAScriptHost)
{
    clsType t;
    t.AddType(1, "A", "Value = 1");
    EXPECT_EQ(errorNumber([&] { t.CalulateValue("A", diceOf({1})); }), 91);
    QObject notAGame;
    t.setParentGame(&notAGame);
    EXPECT_EQ(errorNumber([&] { t.CalulateValue("A", diceOf({1})); }), 91);

    // The host follows the Parent: a new one, one destroyed, none again.
    {
        // This game is destroyed at the end of the block while still set as Parent. The call after
        // the block must then see no host instead of using the dead one.
        GameStub game;
        t.setParentGame(&game);
        EXPECT_EQ(t.CalulateValue("A", diceOf({1})), 1);
    }
    EXPECT_EQ(errorNumber([&] { t.CalulateValue("A", diceOf({1})); }), 91);
    GameStub other;
    t.setParentGame(&other);
    EXPECT_EQ(t.CalulateValue("A", diceOf({1})), 1);
    // Setting a Parent without a host has to drop the previous host, or the entry would still run
    // and give 1.
    t.setParentGame(&notAGame);
    EXPECT_EQ(errorNumber([&] { t.CalulateValue("A", diceOf({1})); }), 91);
}

TEST(clsType, ScriptsEditGameTypes)
{
    clsType t;
    clsScript script;
    // The script appends B with region 0 and then puts A in front of it through index 0. "b" finds
    // B in spite of its case and renames it, so "bee" reads back region 0.
    const vbs::Value v = script.Execute(
        "Array.AddType 0, \"B\", \"Value = 2\"\r\n"
        "Array.AddType 1, \"A\", \"Value = 1\", 0\r\n"
        "Array.GameName(\"b\") = \"Bee\"\r\n"
        "Value = Array.GameCount & \" \" & Array.GameName(0) & \" \" & Array.GameName(1) & \" \" & Array.GameRegion(\"bee\")",
        clsBridge::wrapValue(&t));
    // Checked before the result, so that a script that failed shows its message and not just a
    // wrong value.
    EXPECT_EQ(script.lastErrorText(), "");
    EXPECT_EQ(describe(v), "String \"2 A Bee 0\"");
}

// The game types we ship, scored on a table of throws.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

#include "TestFolders.h"
#include "fixtures.h"
#include "rules/clsType.h"

using rulestest::diceOf;
using rulestest::GameStub;
using testfolders::binDir;

namespace {

// Loads a shipped game type from the program's folder and checks its category lists, its special
// code and its scores against literal tables. A test calls load first, because the other helpers
// read the records it brings in. scores asks the type for the value of each record in regions 0
// and 1, while special takes a record's code and executes it directly on the stub game's script
// object. Both go through the same stub game, whose script object also holds the last error text
// that scores checks.
struct Shipped : ::testing::Test {
    GameStub game;
    clsType type;
    void load(const char* file)
    {
        type.setParentGame(&game);
        type.LoadData(QDir(binDir()).filePath(QString::fromLatin1(file)));
        // With no records, scores would return an empty string, which is also the right answer for
        // five blank dice. An empty type is therefore reported here, with the file and the folder
        // in the message.
        ASSERT_GT(type.GameCount(), 0) << "missing " << file << " in " << binDir().toStdString();
    }
    // Keeps the order of the records, and the tests compare whole lists, so moving a category
    // within its region fails as surely as renaming it.
    QStringList categories(int region) const
    {
        QStringList out;
        for (const GameRecord& r : type.records())
            if (r.region == region)
                out << r.name;
        return out;
    }
    // Every category of the sheet, scored for the throw, as "Name=value" for those not 0.
    QString scores(std::initializer_list<int> dice)
    {
        QStringList out;
        for (const GameRecord& r : type.records()) {
            // Region 2 holds Initialize and the bonus code, not categories. Without this test,
            // values such as 63 and 35 would turn up in the string for a throw.
            if (r.region != 0 && r.region != 1)
                continue;
            const int v = type.CalulateValue(r.name, diceOf(dice));
            // Checked apart from the value: a category whose code failed and gave 0 would
            // otherwise look like one that the throw does not score.
            EXPECT_EQ(game.script.lastErrorText(), "") << r.name.toStdString();
            if (v != 0)
                out << QStringLiteral("%1=%2").arg(r.name).arg(v);
        }
        return out.join(", ");
    }
    // Runs the code found under a name and describes the result with its type, so "Integer 63"
    // would not match a Long or a text of the same value.
    QString special(const char* name)
    {
        const QString code = type.GameCode(QString::fromLatin1(name));
        return QString::fromStdString(rulestest::describe(game.script.Execute(code, rulestest::str(u""))));
    }
};

// The list does not own its numbers. Writing the rows in braces inside the table keeps them alive
// as long as the table; a copy of a Throw that outlives it would point at nothing.
struct Throw {
    std::initializer_list<int> dice;
    const char* scores;
};

} // namespace

TEST_F(Shipped, ClassicCategories)
{
    load("Classic.gtf");
    EXPECT_EQ(categories(0), QStringList({"Ones", "Twos", "Threes", "Fours", "Fives", "Sixes"}));
    EXPECT_EQ(categories(1), QStringList({"Three of a kind", "Four of a kind", "Full house", "Small straight",
                                          "Large straight", "Five of a kind", "Chance"}));
    EXPECT_EQ(categories(2), QStringList({"Initialize", "BonusCondition", "BonusValue"}));
    // The list above shows that the record is there; this shows that its code is empty.
    EXPECT_EQ(type.GameCode("Initialize"), "");
    EXPECT_EQ(special("BonusCondition"), "Integer 63");
    EXPECT_EQ(special("BonusValue"), "Integer 35");
}

TEST_F(Shipped, ClassicScores)
{
    load("Classic.gtf");
    // Three and Four of a kind add up the whole throw: 5 5 5 2 1 gives 18, not 15. Full house is a
    // fixed 25 and needs two different numbers, so five alike do not score it. Four in a row
    // anywhere make a Small straight, as in 1 3 4 5 6, and a Large straight scores as a small one
    // too. 1 2 4 5 6 has no run of four and scores neither.
    const Throw throws[] = {
        {{1, 1, 1, 1, 1}, "Ones=5, Three of a kind=5, Four of a kind=5, Five of a kind=50, Chance=5"},
        {{6, 6, 6, 6, 6}, "Sixes=30, Three of a kind=30, Four of a kind=30, Five of a kind=50, Chance=30"},
        {{2, 2, 3, 5, 5}, "Twos=4, Threes=3, Fives=10, Chance=17"},
        {{3, 3, 3, 6, 6}, "Threes=9, Sixes=12, Three of a kind=21, Full house=25, Chance=21"},
        {{6, 3, 6, 3, 3}, "Threes=9, Sixes=12, Three of a kind=21, Full house=25, Chance=21"},
        {{4, 4, 4, 4, 2}, "Twos=2, Fours=16, Three of a kind=18, Four of a kind=18, Chance=18"},
        {{5, 5, 5, 2, 1}, "Ones=1, Twos=2, Fives=15, Three of a kind=18, Chance=18"},
        {{1, 2, 3, 4, 6}, "Ones=1, Twos=2, Threes=3, Fours=4, Sixes=6, Small straight=30, Chance=16"},
        {{1, 3, 4, 5, 6}, "Ones=1, Threes=3, Fours=4, Fives=5, Sixes=6, Small straight=30, Chance=19"},
        {{3, 4, 5, 6, 6}, "Threes=3, Fours=4, Fives=5, Sixes=12, Small straight=30, Chance=24"},
        {{2, 3, 3, 4, 5}, "Twos=2, Threes=6, Fours=4, Fives=5, Small straight=30, Chance=17"},
        {{1, 2, 3, 4, 5}, "Ones=1, Twos=2, Threes=3, Fours=4, Fives=5, Small straight=30, Large straight=40, Chance=15"},
        {{6, 5, 4, 3, 2}, "Twos=2, Threes=3, Fours=4, Fives=5, Sixes=6, Small straight=30, Large straight=40, Chance=20"},
        {{1, 2, 4, 5, 6}, "Ones=1, Twos=2, Fours=4, Fives=5, Sixes=6, Chance=18"},
        {{1, 1, 2, 2, 3}, "Ones=2, Twos=4, Threes=3, Chance=9"},
        // Blank dice count for nothing.
        {{0, 0, 0, 0, 0}, ""},
        {{5, 5, 5, 0, 0}, "Fives=15, Three of a kind=15, Chance=15"},
        {{2, 2, 2, 3, 0}, "Twos=6, Threes=3, Three of a kind=9, Chance=9"},
    };
    for (const Throw& t : throws) {
        // The vector gives the printer a container to show, so a failed row is known by its dice
        // and not just by two long strings.
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(t.dice)));
        EXPECT_EQ(scores(t.dice), t.scores);
    }
}

TEST_F(Shipped, NordicCategories)
{
    load("Nordic.gtf");
    EXPECT_EQ(categories(0), QStringList({"Ones", "Twos", "Threes", "Fours", "Fives", "Sixes"}));
    // Chance stands before Five of a kind here, unlike on the classic sheet, and the score strings
    // of the next test follow this order.
    EXPECT_EQ(categories(1), QStringList({"One pair", "Two pairs", "Three of a kind", "Four of a kind", "Small straight",
                                          "Large straight", "Full house", "Chance", "Five of a kind"}));
    EXPECT_EQ(categories(2), QStringList({"Initialize", "BonusCondition", "BonusValue"}));
    EXPECT_EQ(special("BonusCondition"), "Integer 63");
    EXPECT_EQ(special("BonusValue"), "Integer 50");
}

TEST_F(Shipped, NordicScores)
{
    load("Nordic.gtf");
    // Pairs and kinds count just the matching dice: 4 4 4 4 2 gives 12 and 16, where the classic
    // sheet gives 18 twice. One pair takes the highest pair, so 2 2 3 5 5 gives 10, and Two pairs
    // gives 14. Four alike are not two pairs. Full house is the sum of the dice, and the straights
    // are exactly 1 to 5 for 15 and 2 to 6 for 20.
    const Throw throws[] = {
        {{1, 1, 1, 1, 1}, "Ones=5, One pair=2, Three of a kind=3, Four of a kind=4, Chance=5, Five of a kind=50"},
        {{6, 6, 6, 6, 6}, "Sixes=30, One pair=12, Three of a kind=18, Four of a kind=24, Chance=30, Five of a kind=50"},
        {{2, 2, 3, 5, 5}, "Twos=4, Threes=3, Fives=10, One pair=10, Two pairs=14, Chance=17"},
        {{3, 3, 3, 6, 6}, "Threes=9, Sixes=12, One pair=12, Two pairs=18, Three of a kind=9, Full house=21, Chance=21"},
        {{1, 1, 2, 2, 2}, "Ones=2, Twos=6, One pair=4, Two pairs=6, Three of a kind=6, Full house=8, Chance=8"},
        {{4, 4, 4, 4, 2}, "Twos=2, Fours=16, One pair=8, Three of a kind=12, Four of a kind=16, Chance=18"},
        {{5, 5, 4, 4, 4}, "Fours=12, Fives=10, One pair=10, Two pairs=18, Three of a kind=12, Full house=22, Chance=22"},
        {{1, 2, 3, 4, 5}, "Ones=1, Twos=2, Threes=3, Fours=4, Fives=5, Small straight=15, Chance=15"},
        {{2, 3, 4, 5, 6}, "Twos=2, Threes=3, Fours=4, Fives=5, Sixes=6, Large straight=20, Chance=20"},
        {{1, 2, 3, 4, 6}, "Ones=1, Twos=2, Threes=3, Fours=4, Sixes=6, Chance=16"},
        {{6, 6, 1, 2, 3}, "Ones=1, Twos=2, Threes=3, Sixes=12, One pair=12, Chance=18"},
        // Blank dice count for nothing.
        {{0, 0, 0, 0, 0}, ""},
        {{5, 5, 1, 1, 0}, "Ones=2, Fives=10, One pair=10, Two pairs=12, Chance=12"},
        {{3, 3, 3, 0, 0}, "Threes=9, One pair=6, Three of a kind=9, Chance=9"},
    };
    for (const Throw& t : throws) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(t.dice)));
        EXPECT_EQ(scores(t.dice), t.scores);
    }
}

/*
 * Checks the score sheet model clsDatabase: lines of cells whose edits raise CellChange and
 * LineChange, and the analysis that fills in sums, bonus and total. EventLog turns the signals
 * into texts, so one comparison covers their number, order and arguments. StandInGame answers
 * through clsDatabaseHost whose turn it is, what the bonus entries yield and whether somebody has
 * won. The Analysis fixture joins them: buildSheet lays out the lines, a test fills the current
 * player's column, calls AnalyzeDatabase and reads the cells back. Column 0 holds the labels, so
 * player p plays in column p + 1.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QSignalSpy>
#include <functional>

#include "model/clsDatabase.h"
#include "model/modColors.h"

namespace {

// Events as "C line cell rowChanged" and "L line rowChanged", in order.
struct EventLog {
    QStringList events;
    // The connections capture this and name no receiver object, so they last as long as db does.
    // The log must therefore stay where it was built, and db must raise nothing once the log is
    // gone.
    explicit EventLog(clsDatabase& db)
    {
        QObject::connect(&db, &clsDatabase::CellChange, [this](int l, int c, bool row) {
            // The flag prints as 1 or 0. In these tests it is 1 when lines or cells are added or
            // removed, and 0 when a property is written.
            events << QStringLiteral("C %1 %2 %3").arg(l).arg(c).arg(row);
        });
        QObject::connect(&db, &clsDatabase::LineChange, [this](int l, bool row) {
            events << QStringLiteral("L %1 %2").arg(l).arg(row);
        });
    }
    // Handing the list over also empties it, so a later comparison sees just the events raised
    // since the previous take.
    QStringList take() { return std::exchange(events, {}); }
};

// The game as the sheet sees it: whose turn it is, the results of the fixed
// entries' code, the winner check; it records what was run and with what.
struct StandInGame : QObject, clsDatabaseHost {
    // Counts from 0; the tests use -1 for "nobody's turn".
    int current = 0;
    QMap<QString, QVariant> results; // entries that exist; others run empty code
    QStringList failing;              // entries whose code fails
    QStringList runs;
    QList<QVariant> parameters;
    int winnerChecks = 0;
    bool winner = false;

    int DatabaseCurrentPlayer() const override { return current; }
    // The run is recorded before the failure is decided, so runs and parameters also show entries
    // that failed. Two outcomes must stay apart: nullopt is failed code, while an invalid QVariant
    // is an entry that ran and gave nothing.
    std::optional<QVariant> DatabaseExecute(const QString& sEntry, const QVariant& Paramenter) override
    {
        runs << sEntry;
        parameters << Paramenter;
        if (failing.contains(sEntry))
            return std::nullopt;
        // QMap::value gives a default QVariant for a missing key, which stands for an entry with
        // empty code.
        return results.value(sEntry);
    }
    bool DatabaseCheckForWinners() override
    {
        ++winnerChecks;
        return winner;
    }
};

// The sheet a new game builds for two players and a game type with the given
// upper and lower categories.
struct Sheet {
    int upperFirst, upperSum, bonus, spacer, lowerFirst, total;
};

// Clears db first, so the returned indexes count from 0 whatever it held before. The order of the
// blocks matters, because later indexes are taken from the line count as the sheet grows.
Sheet buildSheet(clsDatabase& db, const QStringList& names, const QStringList& upper, const QStringList& lower)
{
    // Appends a line with its label in column 0 and one empty cell per name, which keeps the
    // player columns in step with the header.
    auto labelled = [&](const QString& label) {
        const int j = db.AddLine(-1, 0);
        db.AddCell(j, -1, 0, label, 8, 73);
        db.AddEmptyCells(j, int(names.size()), 40, 0);
        return j;
    };
    db.ClearLines();
    const int header = db.AddLine(-1, 0);
    db.AddCell(header, -1, 0, QStringLiteral("Type:"), 8, 73);
    for (const QString& n : names)
        db.AddCell(header, -1, 0, n, 0, 40);
    Sheet s{};
    // The count before the next append is the index that line will get. Without upper categories
    // this equals upperSum.
    s.upperFirst = db.LineCount();
    for (const QString& u : upper)
        labelled(u + QLatin1Char(':'));
    s.upperSum = labelled(QStringLiteral("Sum:"));
    s.bonus = labelled(QStringLiteral("Bonus:"));
    // The spacer has type 1 and no cells; it parts the upper region from the lower one.
    s.spacer = db.AddLine(-1, 1);
    db.setLineSpace(s.spacer, 8);
    s.lowerFirst = db.LineCount();
    for (const QString& l : lower)
        labelled(l + QLatin1Char(':'));
    // Both sum lines carry the same label, so just their position tells the total from the upper
    // sum.
    s.total = labelled(QStringLiteral("Sum:"));
    return s;
}

// The game is declared after db and so is destroyed before it; ADestroyedGameIsNoParent checks
// that db copes with that order.
struct Analysis : ::testing::Test {
    clsDatabase db;
    StandInGame game;
    Sheet s{};
    void SetUp() override
    {
        db.setParentGame(&game);
        // The first name begins with a number on purpose: a sum that wrongly took in the header
        // line would come out 12 too high.
        s = buildSheet(db, {QStringLiteral("12abc"), QStringLiteral("Bo")}, {QStringLiteral("Ones"), QStringLiteral("Twos"), QStringLiteral("Threes")},
                       {QStringLiteral("Chance"), QStringLiteral("Yahtzee")});
        // The default threshold is 63 and the bonus 35. Tests that need other values change the
        // map before they analyze.
        game.results[QStringLiteral("BonusCondition")] = 63;
        game.results[QStringLiteral("BonusValue")] = 35;
    }
    // Fills the current player's upper categories with the given texts.
    void fillUpper(const QStringList& texts)
    {
        // Writes to the column of game.current, so the turn must be set before the call. More
        // texts than categories would run on into the sum line.
        for (int i = 0; i < texts.size(); ++i)
            db.setCellText(s.upperFirst + i, game.current + 1, texts[i]);
    }
    void fillLower(const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            db.setCellText(s.lowerFirst + i, game.current + 1, texts[i]);
    }
    // Takes the player's number, not the column, and adds the 1 for the label column itself.
    QString cell(int line, int player = 0) const { return db.CellText(line, player + 1); }
};

} // namespace

// Reads outside the sheet give neutral values instead of failing. The fore colour is "0" and not
// an empty text, because it is handed out as decimal text.
TEST(clsDatabaseNew, IsEmptyAndReadsGiveNothing)
{
    clsDatabase db;
    EXPECT_EQ(db.LineCount(), 0);
    EXPECT_FALSE(db.IsLine(0));
    EXPECT_FALSE(db.IsCell(0, 0));
    EXPECT_EQ(db.CellCount(0), 0);
    EXPECT_EQ(db.LineType(0), 0);
    EXPECT_EQ(db.LineSpace(-1), 0);
    EXPECT_EQ(db.CellText(0, 0), QString());
    EXPECT_EQ(db.CellForeColor(0, 0), QStringLiteral("0"));
    EXPECT_EQ(db.CellBackground(0, 0), 0);
    EXPECT_FALSE(db.CellBorder(0, 0));
    EXPECT_EQ(db.Parent(), nullptr);
    EXPECT_EQ(db.AnalyzeDatabase(), 0);
}

TEST(clsDatabaseLines, AddInsertsOrAppendsAndReports)
{
    clsDatabase db;
    EventLog log(db);
    // The spaces 0 to 4 mark the five lines, so later checks can tell which of them has moved
    // where.
    for (int i = 0; i < 5; ++i)
        db.setLineSpace(db.AddLine(-1, 0), i);
    log.take();
    EXPECT_EQ(db.AddLine(-1, 1), 5);
    EXPECT_EQ(db.AddLine(2, 0), 2);
    EXPECT_EQ(db.AddLine(99, 0), 7); // past the end: appended
    EXPECT_EQ(log.take(), (QStringList{"L 5 1", "L 2 1", "L 7 1"}));
    EXPECT_EQ(db.LineCount(), 8);
    EXPECT_EQ(db.LineSpace(2), 0);
    EXPECT_EQ(db.LineSpace(3), 2); // the former line 2
    EXPECT_EQ(db.LineType(6), 1);
    EXPECT_EQ(db.CellCount(2), 0);
    EXPECT_EQ(db.LineWidth(2), 0);
    EXPECT_EQ(db.LineHeight(2), 0);

    db.RemoveLine(3);
    EXPECT_EQ(db.LineSpace(3), 3);
    // Seven lines are left, so 8 and -1 are both outside; neither removal may raise an event.
    db.RemoveLine(8);
    db.RemoveLine(-1);
    EXPECT_EQ(log.take(), (QStringList{"L 3 1"}));
    db.ClearLines();
    // Clearing an already empty sheet still raises the event, with -1 in place of a line number.
    db.ClearLines();
    EXPECT_EQ(log.take(), (QStringList{"L -1 1", "L -1 1"}));
    EXPECT_EQ(db.LineCount(), 0);
}

// The arguments after the position are type, text, space and width. A position of -1 or past the
// end appends, a position inside pushes the later cells right, and a line that does not exist adds
// and reports nothing.
TEST(clsDatabaseCells, AddGivesTheSystemLookAndInsertsInPlace)
{
    clsDatabase db;
    const int j = db.AddLine(-1, 0);
    EventLog log(db);
    db.AddCell(j, -1, 0, QStringLiteral("a"), 1, 10);
    db.AddCell(j, -1, 0, QStringLiteral("b"), 2, 20);
    db.AddCell(j, -1, 0, QStringLiteral("c"), 3, 30);
    db.AddCell(j, -1, 5, QStringLiteral("d"), 8, 73);
    db.AddCell(j, 0, 0, QStringLiteral("first"), 0, 0);
    // Five cells exist by now, so 5 is the first free position and still counts as valid.
    db.AddCell(j, 5, 0, QStringLiteral("last"), 0, 0); // at CellCount
    db.AddCell(j, 99, 0, QStringLiteral("past"), 0, 0);
    db.AddCell(1, -1, 0, QStringLiteral("no line"), 0, 0);
    db.AddCell(-1, -1, 0, QStringLiteral("no line"), 0, 0);
    EXPECT_EQ(log.take(), (QStringList{"C 0 0 1", "C 0 1 1", "C 0 2 1", "C 0 3 1", "C 0 0 1", "C 0 5 1", "C 0 6 1"}));
    ASSERT_EQ(db.CellCount(j), 7);
    const QStringList texts{"first", "a", "b", "c", "d", "last", "past"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(db.CellText(j, i), texts[i]);

    EXPECT_EQ(db.CellType(j, 4), 5);
    EXPECT_EQ(db.CellSpace(j, 4), 8);
    EXPECT_EQ(db.CellWidth(j, 4), 73);
    EXPECT_EQ(db.CellBackground(j, 4), modColors::vbButtonFace);
    EXPECT_EQ(db.CellBorderColorLight(j, 4), modColors::vb3DLight);
    EXPECT_EQ(db.CellBorderColorDark(j, 4), modColors::vbButtonShadow);
    // The colour is a signed 32-bit value with its top bit set, so this constant reads as
    // -2147483633.
    EXPECT_EQ(db.CellBackground(j, 4), qint32(0x8000000F));
    EXPECT_TRUE(db.CellBorder(j, 4));
    EXPECT_EQ(db.CellForeColor(j, 4), QStringLiteral("0"));
    EXPECT_FALSE(db.CellEnabled(j, 4));

    db.RemoveCell(j, 1);
    EXPECT_EQ(db.CellText(j, 1), QStringLiteral("b"));
    // Removing "a" has left six cells, so 6 is now just past the end and nothing is reported.
    db.RemoveCell(j, 6);
    db.RemoveCell(5, 0);
    db.ClearCells(j);
    db.ClearCells(3);
    EXPECT_EQ(log.take(), (QStringList{"C 0 1 1", "C 0 -1 1"}));
    EXPECT_EQ(db.CellCount(j), 0);
}

// Here the width comes before the space, the reverse of AddCell. Swapping 40 and 5 would compile,
// so both are read back. One event is raised per cell, and a count of 0 or a missing line raises
// none.
TEST(clsDatabaseCells, EmptyCellsTakeWidthBeforeSpace)
{
    clsDatabase db;
    const int j = db.AddLine(-1, 0);
    EventLog log(db);
    db.AddEmptyCells(j, 3, 40, 5);
    db.AddEmptyCells(j, 0, 40, 5);
    db.AddEmptyCells(7, 2, 40, 5);
    EXPECT_EQ(log.take(), (QStringList{"C 0 0 1", "C 0 1 1", "C 0 2 1"}));
    EXPECT_EQ(db.CellWidth(j, 2), 40);
    EXPECT_EQ(db.CellSpace(j, 2), 5);
    EXPECT_EQ(db.CellText(j, 2), QString());
    EXPECT_EQ(db.CellType(j, 2), 0);
}

TEST(clsDatabaseProperties, WritesStoreAndReportOnlyInsideTheSheet)
{
    clsDatabase db;
    db.AddLine(-1, 0);
    db.AddEmptyCells(0, 2, 40, 0);
    // The second line has no cells, which gives the outside writes below a line that exists but
    // lacks the cell.
    db.AddLine(-1, 1);
    EventLog log(db);

    // The stored values differ from what the untouched cells hold. Otherwise the check on the
    // neighbouring cell could not tell a stray write from none; the border, for example, has to be
    // tested with false.
    const struct { const char* what; std::function<void(int, int)> write; std::function<QVariant(int, int)> read; QVariant stored; } cases[] = {
        {"text", [&](int l, int c) { db.setCellText(l, c, QStringLiteral("x")); }, [&](int l, int c) { return QVariant(db.CellText(l, c)); }, QStringLiteral("x")},
        {"type", [&](int l, int c) { db.setCellType(l, c, 2); }, [&](int l, int c) { return QVariant(db.CellType(l, c)); }, 2},
        {"background", [&](int l, int c) { db.setCellBackground(l, c, 65535); }, [&](int l, int c) { return QVariant(db.CellBackground(l, c)); }, 65535},
        {"light", [&](int l, int c) { db.setCellBorderColorLight(l, c, 7); }, [&](int l, int c) { return QVariant(db.CellBorderColorLight(l, c)); }, 7},
        {"dark", [&](int l, int c) { db.setCellBorderColorDark(l, c, 8); }, [&](int l, int c) { return QVariant(db.CellBorderColorDark(l, c)); }, 8},
        {"space", [&](int l, int c) { db.setCellSpace(l, c, 9); }, [&](int l, int c) { return QVariant(db.CellSpace(l, c)); }, 9},
        {"width", [&](int l, int c) { db.setCellWidth(l, c, 11); }, [&](int l, int c) { return QVariant(db.CellWidth(l, c)); }, 11},
        {"border", [&](int l, int c) { db.setCellBorder(l, c, false); }, [&](int l, int c) { return QVariant(db.CellBorder(l, c)); }, false},
        {"enabled", [&](int l, int c) { db.setCellEnabled(l, c, true); }, [&](int l, int c) { return QVariant(db.CellEnabled(l, c)); }, true},
        {"fore colour", [&](int l, int c) { db.setCellForeColor(l, c, QStringLiteral("255")); }, [&](int l, int c) { return QVariant(db.CellForeColor(l, c)); }, QStringLiteral("255")},
    };
    for (const auto& c : cases) {
        // The five places are a cell past the end, a negative cell, a line without cells, a line
        // past the end and a negative line.
        for (auto [l, i] : {std::pair{0, 2}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}})
            c.write(l, i);
        EXPECT_EQ(log.take(), QStringList()) << c.what;
        c.write(0, 1);
        EXPECT_EQ(log.take(), (QStringList{"C 0 1 0"})) << c.what;
        EXPECT_EQ(c.read(0, 1), c.stored) << c.what;
        // The neighbour must keep its old value, so a write that reached the whole line would show
        // here.
        EXPECT_NE(c.read(0, 0), c.stored) << c.what;
    }

    const struct { const char* what; std::function<void(int)> write; std::function<int(int)> read; } lineCases[] = {
        {"type", [&](int l) { db.setLineType(l, 3); }, [&](int l) { return db.LineType(l); }},
        {"space", [&](int l) { db.setLineSpace(l, 3); }, [&](int l) { return db.LineSpace(l); }},
        {"width", [&](int l) { db.setLineWidth(l, 3); }, [&](int l) { return db.LineWidth(l); }},
        {"height", [&](int l) { db.setLineHeight(l, 3); }, [&](int l) { return db.LineHeight(l); }},
    };
    for (const auto& c : lineCases) {
        c.write(2);
        c.write(-1);
        EXPECT_EQ(log.take(), QStringList()) << c.what;
        c.write(0);
        EXPECT_EQ(log.take(), (QStringList{"L 0 0"})) << c.what;
        EXPECT_EQ(c.read(0), 3) << c.what;
        EXPECT_EQ(c.read(2), 0) << c.what;
    }
}

TEST(clsDatabaseProperties, ForeColourTravelsAsDecimalText)
{
    clsDatabase db;
    db.AddLine(-1, 0);
    db.AddEmptyCells(0, 1, 40, 0);
    // The text is read as a number and kept as a signed 32-bit value: 4294967295 wraps to -1, and
    // &H8000000F, which is 2147483663, becomes -2147483633. A value too large even for 32 unsigned
    // bits leaves the colour as it was.
    const struct { const char* written; const char* read; } cases[] = {
        {"255", "255"},
        {" 65535 ", "65535"},
        {"&HFF", "255"},
        {"&H8000000F", "-2147483633"}, // a system colour
        {"4294967295", "-1"},
        {"-2147483633", "-2147483633"},
        {"12.5", "12"},
        {"0", "0"},
        {"red", "0"},          // not a number: unchanged
        {"", "0"},
        {"99999999999", "0"},
    };
    for (const auto& c : cases) {
        // Back to a known colour first, so that "unchanged" shows as "0" and not as the result of
        // the row before.
        db.setCellForeColor(0, 0, QStringLiteral("0"));
        db.setCellForeColor(0, 0, QString::fromLatin1(c.written));
        EXPECT_EQ(db.CellForeColor(0, 0), QString::fromLatin1(c.read)) << c.written;
    }
}

TEST(clsDatabaseSearch, FindLineByTypeAndFindCellInRow)
{
    clsDatabase db;
    for (const char* label : {"Type:", "Ones:", "Sum:", "", "Chance:", "SUM:"}) {
        // The empty label makes a type 1 line without cells. The lines are then 0 Type, 1 Ones, 2
        // Sum, 3 spacer, 4 Chance, 5 SUM.
        const int j = db.AddLine(-1, *label ? 0 : 1);
        if (*label)
            db.AddCell(j, -1, 0, QString::fromLatin1(label), 8, 73);
    }
    db.AddCell(1, -1, 0, QStringLiteral("3"), 0, 40);

    EXPECT_EQ(db.FindLineByType(1, 0), 3);
    EXPECT_EQ(db.FindLineByType(1, 4), -1);
    EXPECT_EQ(db.FindLineByType(0, 3), 4);
    // A start below 0 searches from the first line.
    EXPECT_EQ(db.FindLineByType(0, -5), 0);

    const struct { int column; const char* text; int start, compare, expected; } cases[] = {
        {0, "sum:", 0, 1, 2},
        {0, "sum:", 0, 0, -1},
        {0, "Sum:", 0, 0, 2},
        {0, "sum:", 3, 1, 5},
        {0, "SUM:", 0, 0, 5},
        {0, "", 0, 0, 3},     // the spacer has no cell 0: it holds the empty text
        {1, "", 0, 0, 0},
        {1, "3", 0, 0, 1},
        {0, "Chance", 0, 1, -1},
        {0, "Type:", 1, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.FindCellInRow(c.column, QString::fromLatin1(c.text), c.start, c.compare), c.expected)
            << c.column << " '" << c.text << "' from " << c.start << " compare " << c.compare;
}

// Leading blanks are skipped, then the longest number at the front counts and the rest is ignored.
// An exponent may be written with e or d, so "3d1" is 30, but an e without digits is left out:
// "12e" is 12. A comma ends the number, and a text that does not begin with one gives 0.
TEST(clsDatabaseSearch, NumericValueIsTheNumberATextBeginsWith)
{
    const struct { const char* text; double value; } cases[] = {
        {"12", 12}, {"", 0}, {"x", 0}, {"  7 apples", 7}, {"\t-3", -3}, {"+4", 4},
        {"2.5", 2.5}, {".5", 0.5}, {"1e2", 100}, {"1E+2x", 100}, {"12e", 12}, {"3d1", 30},
        {"1 2", 1}, {"-", 0}, {"12abc", 12}, {"x12", 0}, {"1,5", 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(clsDatabase::NumericValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Ties go to the even number, and the rounding happens inside the loop over the lines. Three times
// 0.5 therefore gives 0, since 0 + 0.5 falls back to 0 each time, although the exact sum is 1.5.
// Summing first and rounding once would break this.
TEST(clsDatabaseSearch, SumOfRegionRoundsTheRunningSum)
{
    const struct { QStringList texts; int expected; } cases[] = {
        {{"12", "", "x"}, 12},
        {{"2.5", "0.5"}, 2},   // 2.5 -> 2, 2 + 0.5 -> 2: rounded after each addition
        {{"1.5", "1.5"}, 4},   // 1.5 -> 2, 3.5 -> 4
        {{"0.5", "0.5", "0.5"}, 0},
        {{"-3", "10"}, 7},
        {{"3000000000", "1"}, 2147483647}, // held inside 32 bits
    };
    for (const auto& c : cases) {
        clsDatabase db;
        for (const QString& t : c.texts) {
            const int j = db.AddLine(-1, 0);
            // The numbers go into column 1, behind a label, as on a real sheet.
            db.AddCell(j, -1, 0, QStringLiteral("label"), 0, 0);
            db.AddCell(j, -1, 0, t, 0, 0);
        }
        EXPECT_EQ(db.SumOfRegion(0, db.LineCount() - 1, 1), c.expected) << c.texts.join(QLatin1Char('|')).toStdString();
    }

    clsDatabase db;
    for (const char* t : std::initializer_list<const char*>{"5", nullptr, "6", "7"}) {
        const int j = db.AddLine(-1, t ? 0 : 1);
        if (t)
            db.AddCell(j, -1, 0, QString::fromLatin1(t), 0, 0);
    }
    EXPECT_EQ(db.SumOfRegion(0, 2, 0), 11); // the spacer adds 0
    // Bounds outside the sheet are cut to it: -4 to 99 becomes 0 to 3, and 5 + 0 + 6 + 7 is 18.
    EXPECT_EQ(db.SumOfRegion(-4, 99, 0), 18);
    EXPECT_EQ(db.SumOfRegion(0, 3, 1), 0);
    // A start after the end is an empty range and is not turned round.
    EXPECT_EQ(db.SumOfRegion(3, 0, 0), 0);
}

// Region 0 is the upper part and region 1 the lower; other numbers are not filled. What counts is
// that a cell has text, not its value, so a scored "0" fills its cell.
TEST_F(Analysis, RegionsFillByTheCurrentPlayersColumn)
{
    EXPECT_FALSE(db.RegionFilled(0));
    fillUpper({"1", "2", "3"});
    EXPECT_TRUE(db.RegionFilled(0));
    EXPECT_FALSE(db.RegionFilled(1));
    fillLower({"20", "0"});
    EXPECT_TRUE(db.RegionFilled(1));
    EXPECT_FALSE(db.RegionFilled(2));
    EXPECT_FALSE(db.RegionFilled(-1));

    game.current = 1; // the other column is still empty
    EXPECT_FALSE(db.RegionFilled(0));
    EXPECT_FALSE(db.RegionFilled(1));
    // Column current + 1 would be 0 here, where each category has its label, so the region would
    // look complete without a check for -1.
    game.current = -1; // no turn: the labels are not a player's column
    EXPECT_FALSE(db.RegionFilled(0));
}

// The threshold is met by an equal sum: 62 fails and 63 passes. Below it the bonus is written as
// "0" and BonusValue is not run. The "x" in the last row fills its cell but adds 0, so 30 + 0 + 40
// gives 70.
TEST_F(Analysis, UpperBonusAtTheThreshold)
{
    const struct { QStringList upper; const char* sum; const char* bonus; QStringList runs; } cases[] = {
        {{"20", "20", "22"}, "62", "0", {"BonusCondition"}},
        {{"20", "20", "23"}, "63", "35", {"BonusCondition", "BonusValue"}},
        {{"30", "x", "40"}, "70", "35", {"BonusCondition", "BonusValue"}},
    };
    for (const auto& c : cases) {
        // The rows share one game, so what the previous row recorded has to go first.
        game.runs.clear();
        game.parameters.clear();
        fillUpper(c.upper);
        EXPECT_EQ(db.AnalyzeDatabase(), 0);
        EXPECT_EQ(cell(s.upperSum), QString::fromLatin1(c.sum));
        EXPECT_EQ(cell(s.bonus), QString::fromLatin1(c.bonus));
        EXPECT_EQ(game.runs, c.runs);
        for (const QVariant& p : game.parameters) // the empty text, not the empty value
            EXPECT_TRUE(p.typeId() == QMetaType::QString && p.toString().isEmpty());
        // The lower part is still open, so there is no total yet and, as checked after the loop,
        // no question about a winner.
        EXPECT_EQ(cell(s.total), QString());
        EXPECT_EQ(cell(s.upperSum, 1), QString());
    }
    EXPECT_EQ(game.winnerChecks, 0);
}

TEST_F(Analysis, ThresholdAndBonusOfOtherKinds)
{
    // The upper sum is 63 in each row. The text "100" shows why the comparison must be numeric:
    // compared as texts, "63" would come after "100" and win the bonus. The bonus value itself is
    // written as text without rounding, so 2.5 stays "2.5".
    const struct { const char* what; QVariant condition, value; const char* bonus; } cases[] = {
        {"no BonusCondition entry: 0", QVariant(), 35, "35"},
        {"no BonusValue entry", 63, QVariant(), ""},
        {"numeric text compares as a number", QStringLiteral("100"), 35, "0"},
        {"numeric text met", QStringLiteral(" 60 "), 35, "35"},
        {"text without a number fails", QStringLiteral("abc"), 35, "0"},
        {"True is -1", true, 35, "35"},
        {"a fraction", 63.5, 35, "0"},
        {"a fractional bonus", 0, 2.5, "2.5"},
        {"a Boolean bonus", 0, true, "True"},
        {"a text bonus", 0, QStringLiteral("25 points"), "25 points"},
    };
    for (const auto& c : cases) {
        game.results.clear();
        // An invalid QVariant in the table means that the entry is left out of the map altogether.
        if (c.condition.isValid())
            game.results[QStringLiteral("BonusCondition")] = c.condition;
        if (c.value.isValid())
            game.results[QStringLiteral("BonusValue")] = c.value;
        fillUpper({"21", "21", "21"});
        db.AnalyzeDatabase();
        EXPECT_EQ(cell(s.bonus), QString::fromLatin1(c.bonus)) << c.what;
    }
}

// A failing condition is no threshold of 0: nobody gets the bonus, however
// small his upper sum, and the bonus value is not even asked for.
TEST_F(Analysis, AFailingBonusConditionGivesNoBonusToAnyone)
{
    game.failing << QStringLiteral("BonusCondition");
    // One sum is far below the usual threshold and one well above it; both must end with a bonus
    // of 0.
    const struct { int player; QStringList upper; const char* sum; } cases[] = {
        {0, {"4", "3", "3"}, "10"},
        {1, {"30", "30", "30"}, "90"},
    };
    for (const auto& c : cases) {
        game.current = c.player;
        game.runs.clear();
        fillUpper(c.upper);
        fillLower({"1", "1"});
        EXPECT_EQ(db.AnalyzeDatabase(), 0);
        EXPECT_EQ(cell(s.upperSum, c.player), QString::fromLatin1(c.sum));
        EXPECT_EQ(cell(s.bonus, c.player), QStringLiteral("0")) << c.sum;
        // The lower part adds 1 + 1, so the totals are 12 and 92.
        EXPECT_EQ(cell(s.total, c.player), QString::number(QString::fromLatin1(c.sum).toInt() + 2));
        EXPECT_EQ(game.runs, QStringList{QStringLiteral("BonusCondition")});
    }

    // A failing bonus value is written as the empty text, which counts 0.
    game.failing = QStringList{QStringLiteral("BonusValue")};
    // Player 0 still has his lower entries from the loop, and the condition works again with 63.
    // The upper 90 meets it, the bonus counts 0, and the total is 90 + 0 + 2.
    game.current = 0;
    fillUpper({"30", "30", "30"});
    db.AnalyzeDatabase();
    EXPECT_EQ(cell(s.bonus), QString());
    EXPECT_EQ(cell(s.total), QStringLiteral("92"));
}

TEST_F(Analysis, TotalWhenBothPartsAreCompleteInEitherOrder)
{
    // With just the lower part complete, the analysis runs no entry and writes neither sum nor
    // total.
    fillLower({"20", "50"});
    EXPECT_EQ(db.AnalyzeDatabase(), 0);
    EXPECT_TRUE(game.runs.isEmpty());
    EXPECT_EQ(cell(s.total), QString());
    EXPECT_EQ(cell(s.upperSum), QString());

    // The last entry completes the upper part after the lower one: sum, bonus
    // and total all come from this one analysis. The header's "12abc" adds nothing.
    fillUpper({"20", "20", "23"});
    EXPECT_EQ(db.AnalyzeDatabase(), 0);
    EXPECT_EQ(cell(s.upperSum), QStringLiteral("63"));
    EXPECT_EQ(cell(s.bonus), QStringLiteral("35"));
    // 63 + 35 + 70, the last being the lower part's 20 + 50.
    EXPECT_EQ(cell(s.total), QStringLiteral("168"));
    EXPECT_EQ(game.winnerChecks, 1);

    game.winner = true;
    // The result is 1 when the winner check says yes. A complete column is checked again at each
    // analysis, hence the second count below.
    EXPECT_EQ(db.AnalyzeDatabase(), 1);
    EXPECT_EQ(cell(s.total), QStringLiteral("168")); // written again, the same
    EXPECT_EQ(game.winnerChecks, 2);
    EXPECT_EQ(cell(s.total, 1), QString());
}

// The order is upper sum, bonus, total, because the total includes the other two. Player 1 writes
// to column 2, and his total is 3 + 0 + 2.
TEST_F(Analysis, AnalysisWritesThroughCellTextAndRaisesForEachWrite)
{
    game.current = 1;
    fillUpper({"1", "1", "1"});
    fillLower({"1", "1"});
    EventLog log(db);
    db.AnalyzeDatabase();
    EXPECT_EQ(log.take(), (QStringList{QStringLiteral("C %1 2 0").arg(s.upperSum), QStringLiteral("C %1 2 0").arg(s.bonus),
                                       QStringLiteral("C %1 2 0").arg(s.total)}));
    EXPECT_EQ(cell(s.total, 1), QStringLiteral("5"));
    EXPECT_EQ(cell(s.total, 0), QString());
}

TEST_F(Analysis, NothingWithoutATurnOrAGame)
{
    fillUpper({"30", "30", "30"});
    fillLower({"1", "1"});
    // The turn is taken away after the filling, since fillUpper and fillLower would otherwise
    // write over the labels in column 0.
    game.current = -1;
    EventLog log(db);
    EXPECT_EQ(db.AnalyzeDatabase(), 0);
    EXPECT_EQ(db.CellText(s.upperSum, 0), QStringLiteral("Sum:"));
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_TRUE(game.runs.isEmpty());

    // A sheet without a parent has nobody to ask for the turn, so the analysis ends with 0.
    clsDatabase orphan;
    buildSheet(orphan, {QStringLiteral("A")}, {}, {});
    EXPECT_EQ(orphan.AnalyzeDatabase(), 0);
}

// No open cell means filled, so an empty region counts as complete. The sum is then 0, which meets
// a threshold of 0, and the total is 0 + 35 + 0.
TEST_F(Analysis, ARegionWithoutCategoriesIsFilledAtOnce)
{
    clsDatabase bare;
    bare.setParentGame(&game);
    const Sheet b = buildSheet(bare, {QStringLiteral("A"), QStringLiteral("B")}, {}, {});
    EXPECT_TRUE(bare.RegionFilled(0));
    EXPECT_TRUE(bare.RegionFilled(1));
    game.results[QStringLiteral("BonusCondition")] = 0;
    EXPECT_EQ(bare.AnalyzeDatabase(), 0);
    EXPECT_EQ(bare.CellText(b.upperSum, 1), QStringLiteral("0"));
    EXPECT_EQ(bare.CellText(b.bonus, 1), QStringLiteral("35"));
    EXPECT_EQ(bare.CellText(b.total, 1), QStringLiteral("35"));
    EXPECT_EQ(bare.Parent(), &game);
}

// A sheet that a script built without "Sum:" lines: the upper region has no
// lines and so is filled, yet there is no sum or bonus line to write to, and
// the header (the line below a missing sum line) keeps the player's name.
TEST_F(Analysis, ASheetWithoutSumLinesHasAFilledEmptyUpperRegion)
{
    clsDatabase bare;
    bare.setParentGame(&game);
    const int header = bare.AddLine(-1, 0);
    bare.AddCell(header, -1, 0, QStringLiteral("Type:"), 8, 73);
    // A name that begins with a number again, so that a sum reaching into the header would show.
    bare.AddCell(header, -1, 0, QStringLiteral("7up"), 0, 40);
    const int spacer = bare.AddLine(-1, 1);
    for (const char* label : {"Chance:", "Last:"}) {
        const int j = bare.AddLine(-1, 0);
        bare.AddCell(j, -1, 0, QString::fromLatin1(label), 8, 73);
        bare.AddEmptyCells(j, 1, 40, 0);
    }
    EXPECT_TRUE(bare.RegionFilled(0));
    EXPECT_FALSE(bare.RegionFilled(1));
    // One entry completes the lower region: the last line takes the total whatever its label says,
    // so "Last:" is no category.
    bare.setCellText(spacer + 1, 1, QStringLiteral("12"));
    EXPECT_TRUE(bare.RegionFilled(1));

    EXPECT_EQ(bare.AnalyzeDatabase(), 0);
    EXPECT_TRUE(game.runs.isEmpty());
    EXPECT_EQ(bare.CellText(header, 1), QStringLiteral("7up"));
    EXPECT_EQ(bare.CellText(bare.LineCount() - 1, 1), QStringLiteral("12")); // the header's 7 adds nothing
    // Missing sum lines do not hold up the end of the game; the winner check still runs.
    EXPECT_EQ(game.winnerChecks, 1);
}

TEST(clsDatabaseParent, ADestroyedGameIsNoParent)
{
    clsDatabase db;
    // On the heap, so that the game can be deleted while db still refers to it. After that, Parent
    // must read as null and the analysis must not call into the dead object.
    auto* game = new StandInGame;
    buildSheet(db, {QStringLiteral("A")}, {QStringLiteral("Ones")}, {});
    db.setParentGame(game);
    EXPECT_EQ(db.Parent(), game);
    delete game;
    EXPECT_EQ(db.Parent(), nullptr);
    EXPECT_EQ(db.AnalyzeDatabase(), 0);
}

// The computer players through the game object, as the window and the
// simulator use them: who plays better, what the choices look like at the
// edges of a turn, the Expert table on disk, and the game types they leave
// to Easy.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "game/clsGame.h"
#include "game/clsRandom.h"
#include "game/clsTable.h"
#include "game/clsTurn.h"
#include "rules/clsTypeText.h"
#include "strategy/clsAutoPlayer.h"
#include "strategy/clsStrategy.h"
#include "support/Text.h"
#include "RecordingSink.h"
#include "SmallGameType.h"
#include "TestFolders.h"

namespace {

// The Small fixture: Fives and Sixes above, Five of a kind and Chance
// below, a bonus of 30 from an upper sum of 36.
TypeEntries smallFixture()
{
    QFile file(QStringLiteral(NELVO_STRATEGY_FIXTURES "/Small.gtt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TypeEntries entries;
    for (const GameTypeEntry& e : clsTypeText::parse(file.readAll()))
        entries.emplace_back(e.region, nelvo::decodeText(e.name), nelvo::decodeText(e.code));
    return entries;
}

// The fixture with its bonus entries replaced.
TypeEntries withBonus(const QString& condition, const QString& value = QStringLiteral("Value = 30"))
{
    TypeEntries entries;
    for (const TypeEntry& e : smallFixture())
        if (std::get<0>(e) != 2)
            entries.push_back(e);
    entries.emplace_back(2, "BonusCondition", condition);
    entries.emplace_back(2, "BonusValue", value);
    return entries;
}

struct Table {
    RecordingSink sink;
    clsGame game;
    clsTable table;
    clsRandom random;
    clsTurn turn{&game, &random};
    clsAutoPlayer easy{game, turn};
    QTemporaryDir cache;
    clsStrategy strategy{game};

    explicit Table(const TypeEntries& entries, int players = 1, uint64_t seed = 1) : random(seed)
    {
        game.setMessageSink(&sink);
        // The winner's message takes its texts from a pack.
        game.Language()->LoadLanguagePack(testfolders::binDir() + QStringLiteral("/English.lpk"));
        table.Attach(game);
        for (int p = 1; p <= players; ++p)
            game.Players()->AddPlayer(QStringLiteral("P%1").arg(p));
        for (const auto& [region, name, code] : entries)
            game.Types()->AddType(region, name, code);
        strategy.setCacheFolder(cache.path());
    }

    // Plays the current player's turn by the level's first choice.
    bool playTurn(ComputerLevel level)
    {
        if (level == ComputerLevel::Easy)
            return easy.PlayTurn();
        for (int step = 0; step < 20; ++step) {
            const QList<StrategyChoice> choices = strategy.Choices(level);
            if (choices.isEmpty())
                return false;
            const StrategyChoice& c = choices.first();
            if (c.enter)
                return turn.CellClicked(c.line, game.Players()->CurrentPlayer() + 1);
            for (int j = 0; j < c.hold.size(); ++j)
                if (table.dices().IsFree(j) == c.hold[j])
                    turn.DiceClicked(j);
            if (!turn.Throw())
                return false;
        }
        return false;
    }

    double total(int player) const
    {
        const clsDatabase* s = game.DataBase();
        return clsDatabase::NumericValue(s->CellText(s->LineCount() - 1, player + 1));
    }

    // The key facts of a list of choices, for comparing two of them.
    static QString describe(const QList<StrategyChoice>& choices)
    {
        QStringList out;
        for (const StrategyChoice& c : choices) {
            QString holds;
            for (bool h : c.hold)
                holds += h ? QLatin1Char('H') : QLatin1Char('.');
            out << (c.enter ? QStringLiteral("enter %1").arg(c.line) : QStringLiteral("hold ") + holds);
        }
        return out.join(QLatin1String(", "));
    }
};

struct Spread {
    double mean = 0, se = 0;
};

Spread spread(const std::vector<double>& x)
{
    Spread s;
    for (double v : x)
        s.mean += v;
    s.mean /= double(x.size());
    double var = 0;
    for (double v : x)
        var += (v - s.mean) * (v - s.mean);
    s.se = std::sqrt(var / double(x.size() - 1) / double(x.size()));
    return s;
}

} // namespace

// Three seats, one level each, a thousand seeded games: the better level's
// lead must stand far outside the noise, and Expert's mean must agree with
// its own table.
TEST(StrategyLevels, ExpertBeatsMediumBeatsEasy)
{
    Table t(smallFixture(), 3, 2024);
    const ComputerLevel seats[3] = {ComputerLevel::Easy, ComputerLevel::Medium, ComputerLevel::Expert};
    t.game.NewGame();
    t.strategy.Prepare(true);
    ASSERT_TRUE(t.strategy.WaitForExpert());
    std::vector<double> totals[3];
    for (int g = 0; g < 1000; ++g) {
        if (g > 0)
            t.game.NewGame();
        while (!t.game.isOver())
            ASSERT_TRUE(t.playTurn(seats[t.game.Players()->CurrentPlayer()]));
        for (int p = 0; p < 3; ++p)
            totals[p].push_back(t.total(p));
    }
    const Spread easy = spread(totals[0]), medium = spread(totals[1]), expert = spread(totals[2]);
    EXPECT_GT(medium.mean - easy.mean, 4 * std::hypot(medium.se, easy.se)) << medium.mean << " " << easy.mean;
    EXPECT_GT(expert.mean - medium.mean, 4 * std::hypot(expert.se, medium.se)) << expert.mean << " " << medium.mean;
    EXPECT_NEAR(expert.mean, t.strategy.ExpertStartValue(), 4 * expert.se);
}

// The bonus as the sheet applies it: the condition's result compared with
// the upper sum as a number, whatever form it takes.
TEST(StrategyBonus, FollowsTheConditionAsTheSheetReadsIt)
{
    auto start = [](const TypeEntries& entries) {
        Table t(entries);
        t.game.NewGame();
        t.strategy.Prepare(true);
        EXPECT_TRUE(t.strategy.WaitForExpert());
        return t.strategy.ExpertStartValue();
    };
    const double none = start(withBonus("Value = 1000")); // beyond any upper sum
    const double at36 = start(smallFixture());
    EXPECT_GT(at36, none + 1);
    const struct {
        const char* condition;
        double expected;
    } cases[] = {
        {"Value = \"abc\"", none},      // text that is no number: never
        {"Value = True", none + 30},    // -1: every sheet
        {"", none + 30},                // the empty result is 0: every sheet
        {"Value = \" 36 \"", at36},     // a number as text
        {"Value = 35.5", at36},         // 36 is the first whole sum at least 35.5
    };
    for (const auto& c : cases)
        EXPECT_NEAR(start(withBonus(c.condition)), c.expected, 1e-3) << c.condition;
    // A bonus whose text begins with no number counts nothing.
    EXPECT_NEAR(start(withBonus("Value = 36", "Value = \"many\"")), none, 1e-3);
}

TEST(StrategyChoices, BeforeTheFirstThrowOnlyThrowWithNothingHeld)
{
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Medium, ComputerLevel::Expert}) {
        Table t(smallFixture());
        t.game.NewGame();
        t.strategy.Prepare(true);
        ASSERT_TRUE(t.strategy.WaitForExpert());
        const QList<StrategyChoice> choices = t.strategy.Choices(level);
        ASSERT_EQ(choices.size(), 1) << computerLevelName(level).toStdString();
        EXPECT_FALSE(choices[0].enter);
        EXPECT_EQ(choices[0].hold, QList<bool>(5, false));
        if (level == ComputerLevel::Expert) {
            EXPECT_NEAR(choices[0].expected, t.strategy.ExpertStartValue(), 1e-3);
        }
    }
}

TEST(StrategyChoices, AfterTheLastThrowOnlyEntriesBestFirst)
{
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Medium, ComputerLevel::Expert}) {
        Table t(smallFixture(), 1, 7);
        t.game.NewGame();
        t.strategy.Prepare(true);
        ASSERT_TRUE(t.strategy.WaitForExpert());
        while (t.turn.CanThrow())
            t.turn.Throw();
        const QList<StrategyChoice> choices = t.strategy.Choices(level);
        ASSERT_EQ(choices.size(), 4) << computerLevelName(level).toStdString();
        QList<int> lines;
        for (int i = 0; i < choices.size(); ++i) {
            EXPECT_TRUE(choices[i].enter);
            lines << choices[i].line;
            if (i > 0) {
                EXPECT_GE(choices[i - 1].expected, choices[i].expected);
            }
        }
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, t.turn.OpenCategories());
    }
}

// In the middle of a turn: the holds worth weighing and the entries, best
// first; keeping all five is no throw worth making.
TEST(StrategyChoices, BetweenThrowsHoldsAndEntriesBestFirst)
{
    Table t(smallFixture(), 1, 3);
    t.game.NewGame();
    t.strategy.Prepare(true);
    ASSERT_TRUE(t.strategy.WaitForExpert());
    ASSERT_TRUE(t.turn.Throw());
    for (int j = 0; j < 5; ++j)
        t.table.dices().setDiceValue(j, j == 4 ? 2 : 6); // four sixes and a two
    const QList<StrategyChoice> choices = t.strategy.Choices(ComputerLevel::Expert);
    int holds = 0, entries = 0;
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].enter) {
            ++entries;
        } else {
            ++holds;
            EXPECT_NE(choices[i].hold, QList<bool>(5, true));
        }
        if (i > 0) {
            EXPECT_GE(choices[i - 1].expected, choices[i].expected);
        }
    }
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(holds, 9); // 0 to 4 sixes, each with or without the two, but all five
    // The four sixes are kept, the two thrown again.
    EXPECT_EQ(choices[0].hold, QList<bool>({true, true, true, true, false})) << Table::describe(choices).toStdString();
    // The expected score falls as the game is played: after the first
    // throw the best choice is worth the throw's share of the start.
    EXPECT_GT(choices[0].expected, t.strategy.ExpertStartValue());

    // Once the game is over there is nothing to choose.
    while (!t.game.isOver())
        ASSERT_TRUE(t.playTurn(ComputerLevel::Expert));
    EXPECT_TRUE(t.strategy.Choices(ComputerLevel::Expert).isEmpty());
}

// The simulator's shortcut chooses what the full list puts first, at every
// step of whole games, for both levels that weigh.
TEST(StrategyChoices, FirstChoiceIsTheFirstOfTheList)
{
    Table t(smallFixture(), 2, 11);
    t.game.NewGame();
    t.strategy.Prepare(true);
    ASSERT_TRUE(t.strategy.WaitForExpert());
    const ComputerLevel seats[2] = {ComputerLevel::Medium, ComputerLevel::Expert};
    for (int g = 0; g < 20; ++g) {
        if (g > 0)
            t.game.NewGame();
        while (!t.game.isOver()) {
            const ComputerLevel level = seats[t.game.Players()->CurrentPlayer()];
            const QList<StrategyChoice> all = t.strategy.Choices(level);
            const QList<StrategyChoice> first = t.strategy.FirstChoice(level);
            ASSERT_EQ(first.size(), 1);
            ASSERT_EQ(Table::describe(first), Table::describe(all.mid(0, 1)));
            ASSERT_DOUBLE_EQ(first[0].expected, all[0].expected);
            ASSERT_TRUE(t.playTurn(level));
        }
    }
}

TEST(StrategyCache, TheTableIsKeptByTheFileBytes)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("Small.gtf");
    {
        Table t(smallFixture());
        t.game.Types()->SaveData(file);
    }
    auto prepared = [&](Table& t) {
        t.strategy.setCacheFolder(folder.filePath("cache"));
        t.game.Types()->LoadData(file);
        t.game.NewGame();
        t.strategy.Prepare(true);
    };

    Table first({});
    prepared(first);
    QSignalSpy built(&first.strategy, &clsStrategy::ExpertReady);
    ASSERT_TRUE(built.wait(20000)); // from the background, through the event loop
    EXPECT_TRUE(first.strategy.IsExpertReady());
    const QString kept = first.strategy.CacheFile();
    EXPECT_TRUE(QFileInfo(kept).isFile()) << kept.toStdString();
    const double value = first.strategy.ExpertStartValue();

    // The same bytes: the table is read at once.
    Table second({});
    QSignalSpy loaded(&second.strategy, &clsStrategy::ExpertReady);
    prepared(second);
    EXPECT_TRUE(second.strategy.IsExpertReady());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(second.strategy.CacheFile(), kept);
    EXPECT_DOUBLE_EQ(second.strategy.ExpertStartValue(), value);

    // Other bytes (a comment in one code; the values stay): built anew.
    {
        Table t({});
        t.game.Types()->LoadData(file);
        t.game.Types()->setGameCode("Chance", t.game.Types()->GameCode("Chance") + "\n' all five dice");
        t.game.Types()->SaveData(file);
    }
    const QDir cache(folder.filePath("cache"));
    EXPECT_EQ(cache.entryList(QDir::Files).size(), 1);
    Table third({});
    prepared(third);
    EXPECT_NE(third.strategy.CacheFile(), kept);
    ASSERT_TRUE(third.strategy.WaitForExpert());
    EXPECT_EQ(cache.entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QFileInfo(third.strategy.CacheFile()).isFile());
    EXPECT_NEAR(third.strategy.ExpertStartValue(), value, 1e-4);

    // A kept table cut short is not used: built anew, and kept whole again.
    const qint64 whole = QFileInfo(kept).size();
    {
        QFile cut(third.strategy.CacheFile());
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    Table fourth({});
    prepared(fourth);
    ASSERT_TRUE(fourth.strategy.WaitForExpert());
    EXPECT_NEAR(fourth.strategy.ExpertStartValue(), value, 1e-4);
    EXPECT_EQ(QFileInfo(fourth.strategy.CacheFile()).size(), whole);

    // The same game type prepared again keeps its table.
    fourth.game.NewGame();
    fourth.strategy.Prepare(true);
    EXPECT_TRUE(fourth.strategy.IsExpertReady());

    // Edited in memory, the file as it was: read again, and not taken for
    // the table kept under the file's key.
    fourth.game.Types()->setGameCode("BonusValue", "Value = 90");
    fourth.game.NewGame();
    fourth.strategy.Prepare(true);
    ASSERT_TRUE(fourth.strategy.WaitForExpert());
    EXPECT_GT(fourth.strategy.ExpertStartValue(), value + 1);
}

// With throws saved the table weighs them: worth more than without, kept
// apart, and Expert saves throws when an early entry is good enough.
TEST(StrategyCache, SavedThrowsHaveTheirOwnTable)
{
    Table lost(smallFixture());
    lost.game.NewGame();
    lost.strategy.Prepare(true);
    ASSERT_TRUE(lost.strategy.WaitForExpert());

    Table saved(smallFixture(), 1, 8);
    saved.table.dices().setDiceResetValue(false);
    saved.game.NewGame();
    saved.strategy.Prepare(true);
    ASSERT_TRUE(saved.strategy.WaitForExpert());
    EXPECT_GT(saved.strategy.ExpertStartValue(), lost.strategy.ExpertStartValue() + 1);
    EXPECT_NE(QFileInfo(saved.strategy.CacheFile()).fileName(), QFileInfo(lost.strategy.CacheFile()).fileName());

    int most = 0;
    for (int g = 0; g < 10; ++g) {
        if (g > 0)
            saved.game.NewGame();
        while (!saved.game.isOver()) {
            most = std::max(most, saved.game.Players()->PlayerThrows());
            // However many throws are saved, a turn opens with the throw alone.
            const QList<StrategyChoice> first = saved.strategy.Choices(ComputerLevel::Expert);
            ASSERT_EQ(first.size(), 1);
            ASSERT_TRUE(saved.playTurn(ComputerLevel::Expert));
        }
    }
    EXPECT_GT(most, 3);
}

// Until its table is ready, Expert plays as Medium.
TEST(StrategyCache, ExpertPlaysAsMediumUntilTheTableIsReady)
{
    Table t(smallFixture(), 1, 5);
    t.strategy.setCacheFolder(QString()); // nothing on disk
    t.game.NewGame();
    t.strategy.Prepare(false);
    ASSERT_TRUE(t.turn.Throw());
    EXPECT_FALSE(t.strategy.IsExpertReady());
    EXPECT_TRUE(std::isnan(t.strategy.ExpertStartValue()));
    EXPECT_EQ(Table::describe(t.strategy.Choices(ComputerLevel::Expert)),
              Table::describe(t.strategy.Choices(ComputerLevel::Medium)));
    EXPECT_TRUE(t.strategy.CacheFile().isEmpty());
}

// Game types the strategies cannot weigh are played by Easy, to the end.
TEST(StrategyFallback, OddGameTypesArePlayedByEasy)
{
    const struct {
        const char* what;
        TypeEntries entries;
        int dice; // the highest die index
    } cases[] = {
        {"six dice", smallFixture(), 5},
        {"a category that fails", {{0, "Ones", "Value = Array.Source(1)"}, {1, "Broken", "Value = 1 / 0"}}, 4},
        {"a value that is no number", {{1, "Chance", "Value = Array.Summarize"}, {1, "Word", "Value = \"x\""}}, 4},
        {"negative upper values toward a bonus",
         {{0, "Ones less twos", "Value = Array.Source(1) - Array.Source(2)"}, {1, "Chance", "Value = Array.Summarize"},
          {2, "BonusCondition", "Value = 2"}},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t(c.entries, 2, 9);
        t.table.dices().setDiceCount(c.dice);
        t.game.NewGame();
        t.strategy.Prepare(true);
        EXPECT_FALSE(t.strategy.IsSupported());
        int turns = 0;
        while (!t.game.isOver() && turns < 40) {
            EXPECT_EQ(Table::describe(t.strategy.Choices(ComputerLevel::Expert)),
                      Table::describe(t.strategy.Choices(ComputerLevel::Easy)));
            ASSERT_TRUE(t.playTurn(ComputerLevel::Expert));
            ++turns;
        }
        EXPECT_TRUE(t.game.isOver());
    }

    // More categories than a state can hold: Easy. Too many for a table of
    // the states in memory: Expert plays as Medium.
    for (const int categories : {25, 31}) {
        TypeEntries many;
        for (int c = 0; c < categories; ++c)
            many.emplace_back(1, QStringLiteral("C%1").arg(c), QStringLiteral("Value = Array.Source(%1)").arg(c % 6 + 1));
        Table t(many, 1, 3);
        t.game.NewGame();
        t.strategy.Prepare(true);
        EXPECT_EQ(t.strategy.IsSupported(), categories <= 30) << categories;
        EXPECT_FALSE(t.strategy.WaitForExpert()) << categories;
        ASSERT_TRUE(t.turn.Throw());
        EXPECT_EQ(Table::describe(t.strategy.Choices(ComputerLevel::Expert)),
                  Table::describe(t.strategy.Choices(categories <= 30 ? ComputerLevel::Medium : ComputerLevel::Easy)));
    }

    // Without a category there is nothing to enter.
    Table empty({{2, "BonusCondition", "Value = 1"}});
    empty.game.NewGame();
    empty.strategy.Prepare(true);
    EXPECT_FALSE(empty.strategy.IsSupported());
    ASSERT_TRUE(empty.turn.Throw());
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Medium, ComputerLevel::Expert}) {
        const QList<StrategyChoice> choices = empty.strategy.Choices(level);
        for (const StrategyChoice& c : choices)
            EXPECT_FALSE(c.enter);
    }
}

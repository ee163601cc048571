#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "model/modSheetText.h"
#include "TestFiles.h"
#include "Scene.h"
#include "vbscript/Convert.h"

namespace {

// What code run through the game's script host gives, as CStr would write it.
QString run(clsGame& game, const QString& code)
{
    const vbs::Value v = game.Script()->Execute(code, vbs::Value());
    if (game.Script()->lastError().number != 0)
        return "error: " + game.Script()->lastErrorText();
    return QString::fromStdU16String(vbs::toString(v));
}

} // namespace

TEST(clsGame, OwnsItsMembersAndMakesSomeOnFirstUse)
{
    Scene s;
    clsGame& g = s.game;
    EXPECT_EQ(g.Types()->Parent(), &g);
    EXPECT_EQ(g.Players()->Parent(), &g);
    EXPECT_EQ(g.Language()->Parent(), &g);
    EXPECT_EQ(g.DataBase()->Parent(), &g);
    EXPECT_EQ(g.DataBase(), &s.table.sheet());
    EXPECT_EQ(g.Board(), nullptr); // a game without a window draws nothing
    EXPECT_EQ(g.Dices(), &s.table.dices());
    const usrBoard& board = s.attachBoard();
    EXPECT_EQ(g.Board(), &board);
    EXPECT_EQ(board.Lines(), g.DataBase());
    EXPECT_EQ(g.Script(), g.Script());
    EXPECT_EQ(g.FileSystem(), g.FileSystem());
    EXPECT_EQ(g.LocalInfo(), g.LocalInfo());
}

TEST(clsGame, SheetIsBuiltLineByLine)
{
    TypeEntries entries;
    for (int i = 1; i <= 6; ++i)
        entries.push_back({0, QString("U%1").arg(i), ""});
    entries.push_back({2, "Initialize", ""});
    for (int i = 1; i <= 7; ++i)
        entries.push_back({1, QString("L%1").arg(i), ""});
    entries.push_back({5, "Elsewhere", ""});
    Scene s({"Ann", "Bob", "Cy"}, entries);
    s.game.NewGame();

    clsDatabase& db = s.sheet();
    ASSERT_EQ(db.LineCount(), 1 + 6 + 2 + 1 + 7 + 1);
    const QStringList expected = {
        "Type:\tAnn\tBob\tCy", "U1:\t\t\t", "U2:\t\t\t", "U3:\t\t\t", "U4:\t\t\t", "U5:\t\t\t", "U6:\t\t\t",
        "Sum:\t\t\t", "Bonus:\t\t\t", "", "L1:\t\t\t", "L2:\t\t\t", "L3:\t\t\t", "L4:\t\t\t", "L5:\t\t\t",
        "L6:\t\t\t", "L7:\t\t\t", "Sum:\t\t\t"};
    EXPECT_EQ(modSheetText::SheetLines(db), expected);

    for (int i = 0; i < db.LineCount(); ++i) {
        if (i == 9) {
            EXPECT_EQ(db.LineType(i), 1);
            EXPECT_EQ(db.LineSpace(i), 8);
            EXPECT_EQ(db.CellCount(i), 0);
            continue;
        }
        EXPECT_EQ(db.LineType(i), 0) << i;
        EXPECT_EQ(db.LineSpace(i), 0) << i;
        ASSERT_EQ(db.CellCount(i), 4) << i;
        EXPECT_EQ(db.CellWidth(i, 0), 73);
        EXPECT_EQ(db.CellSpace(i, 0), 8);
        for (int c = 1; c < 4; ++c) {
            EXPECT_EQ(db.CellWidth(i, c), 40);
            EXPECT_EQ(db.CellSpace(i, c), 0);
            EXPECT_EQ(db.CellType(i, c), 0);
        }
    }
}

TEST(clsGame, EmptyGameTypeGivesHeaderSumsBonusAndSpacer)
{
    Scene s;
    s.game.NewGame();
    EXPECT_EQ(modSheetText::SheetText(s.sheet()), "Type:\tAnn\tBob\nSum:\t\t\nBonus:\t\t\n\nSum:\t\t\n");
    s.turn.Throw();
    for (int line = 0; line < s.sheet().LineCount(); ++line)
        EXPECT_FALSE(s.turn.CellClicked(line, 1));
}

TEST(clsGame, NewGameOpensTheFirstTurnRunsInitializeAndSizesTheBoard)
{
    Scene s({"Ann", "Bob"}, smallType());
    s.game.Types()->AddType(2, "Initialize", "Game.DataBase.CellText(0, 0) = \"Started\"");
    usrBoard& board = s.attachBoard();
    s.players().setCurrentPlayer(1);
    s.game.NewGame();

    EXPECT_EQ(s.players().CurrentPlayer(), 0);
    EXPECT_TRUE(s.players().JustChanged());
    EXPECT_EQ(s.players().PlayerThrows(), 3);
    EXPECT_EQ(s.sheet().CellText(0, 0), "Started");
    EXPECT_EQ(s.sheet().CellText(s.sheet().LineCount() - 1, 0), "Sum:");
    EXPECT_FALSE(board.IgnoreDrawing());
    EXPECT_FALSE(board.AutoResize());
    // Seven drawn lines of 17 pixels, the spacer's 8, and one.
    EXPECT_EQ(board.height(), 7 * 17 + 8 + 1);
}

TEST(clsGame, TurnsSkipDroppedOutPlayersAndWrapRound)
{
    Scene s({"Ann", "Bob", "Cy"}, smallType());
    s.game.NewGame();
    s.players().setPlayerDisabled(QVariant(1), true);
    s.throwAs({1, 1, 2, 2, 3});
    ASSERT_TRUE(s.turn.CellClicked(s.line("Ones:"), 0));
    EXPECT_EQ(s.players().CurrentPlayer(), 2);
    s.throwAs({1, 1, 2, 2, 3});
    ASSERT_TRUE(s.turn.CellClicked(s.line("Ones:"), 0));
    EXPECT_EQ(s.players().CurrentPlayer(), 0);
}

TEST(clsGame, EveryoneDroppedOutLeavesNoTurn)
{
    Scene s({"Ann", "Bob"}, smallType());
    for (int p = 0; p < 2; ++p)
        s.players().setPlayerDisabled(QVariant(p), true);
    s.game.NewGame();
    EXPECT_EQ(s.players().CurrentPlayer(), -1);
    EXPECT_EQ(s.players().PlayerThrows(), 0);
    EXPECT_FALSE(s.turn.CanThrow());
    EXPECT_FALSE(s.turn.Throw());
    EXPECT_FALSE(s.turn.CellClicked(1, 1));
    EXPECT_EQ(s.sheet().CellText(1, 0), "Ones:");
}

TEST(clsGame, SavedThrowsCarryIntoTheNextTurn)
{
    Scene s({"Ann", "Bob"}, smallType());
    s.dice().setDiceResetValue(false);
    s.game.NewGame();
    s.throwAs({1, 1, 1, 1, 1});
    EXPECT_EQ(s.players().PlayerThrows(), 2);
    s.turn.CellClicked(s.line("Ones:"), 1);
    s.throwAs({1, 1, 1, 1, 1});
    s.turn.CellClicked(s.line("Ones:"), 2);
    // Ann used one of her three: two are carried over and three added.
    EXPECT_EQ(s.players().CurrentPlayer(), 0);
    EXPECT_EQ(s.players().PlayerThrows(), 5);

    Scene lost({"Ann", "Bob"}, smallType());
    lost.game.NewGame();
    lost.throwAs({1, 1, 1, 1, 1});
    lost.turn.CellClicked(lost.line("Ones:"), 1);
    lost.throwAs({1, 1, 1, 1, 1});
    lost.turn.CellClicked(lost.line("Ones:"), 1);
    EXPECT_EQ(lost.players().PlayerThrows(), 3);
}

// Each player enters Ones, Twos and Chance; Ann earns the bonus, Bob doesn't.
TEST(clsGame, AnalysisWritesSumsBonusTotalAndAnnouncesTheWinner)
{
    Scene s({"Ann", "Bob"}, smallType());
    ASSERT_TRUE(s.game.Language()->LoadLanguagePack(binDir() + "/English.lpk"));
    s.game.NewGame();
    auto enter = [&](const char* label, std::vector<int> faces) {
        s.throwAs(faces);
        ASSERT_TRUE(s.turn.CellClicked(s.line(label), 1)) << label;
    };
    enter("Ones:", {1, 1, 1, 2, 2});
    enter("Ones:", {1, 2, 3, 4, 5});
    enter("Twos:", {2, 2, 2, 1, 1});
    EXPECT_EQ(modSheetText::SheetLines(s.sheet()).mid(3, 2), QStringList({"Sum:\t9\t", "Bonus:\t10\t"}));
    enter("Twos:", {2, 3, 4, 5, 6});
    enter("Chance:", {6, 6, 6, 6, 6});
    EXPECT_TRUE(s.sink.messages.empty());
    EXPECT_FALSE(s.game.isOver());
    enter("Chance:", {6, 6, 6, 6, 6});

    EXPECT_EQ(modSheetText::SheetText(s.sheet()),
              "Type:\tAnn\tBob\n"
              "Ones:\t3\t1\n"
              "Twos:\t6\t2\n"
              "Sum:\t9\t3\n"
              "Bonus:\t10\t0\n"
              "\n"
              "Chance:\t30\t30\n"
              "Sum:\t49\t33\n");
    ASSERT_EQ(s.sink.messages.size(), 1u);
    EXPECT_EQ(s.sink.messages[0].icon, MessageSink::Icon::Information);
    EXPECT_EQ(s.sink.messages[0].title, "Nelvo");
    EXPECT_EQ(s.sink.messages[0].text, "Congratulations, Ann, you have won the game!");
    EXPECT_TRUE(s.game.isOver());
    EXPECT_EQ(s.game.winner(), 0);

    // The turn stays with the last player and nothing more happens.
    EXPECT_EQ(s.players().CurrentPlayer(), 1);
    s.game.NextPlayer();
    EXPECT_EQ(s.players().CurrentPlayer(), 1);
    EXPECT_FALSE(s.turn.Throw());
    EXPECT_EQ(s.sink.messages.size(), 1u);

    // A new game starts afresh.
    s.game.NewGame();
    EXPECT_FALSE(s.game.isOver());
    EXPECT_EQ(s.game.winner(), -1);
    EXPECT_EQ(s.players().CurrentPlayer(), 0);
}

TEST(clsGame, WinnerIsTheHighestTotalAndTheEarlierOnTies)
{
    struct Case {
        QStringList totals;
        int winner; // -1: no winner yet
    } cases[] = {
        {{"200", "230", "230"}, 1},
        {{"230", "200", "230"}, 0},
        {{"5", "", "9"}, -1},
        {{"", "5", "9"}, -1},
        {{"010", "9x", " 12"}, 2},
        {{"7", "7", "7"}, 0},
    };
    for (const Case& c : cases) {
        Scene s({"Ann", "Bob", "Cy"});
        s.game.NewGame();
        const int last = s.sheet().LineCount() - 1;
        for (int p = 0; p < 3; ++p)
            s.sheet().setCellText(last, p + 1, c.totals[p]);
        EXPECT_EQ(s.game.CheckForWinners(), c.winner >= 0) << c.totals.join(",").toStdString();
        EXPECT_EQ(s.game.winner(), c.winner);
        ASSERT_EQ(s.sink.messages.size(), c.winner >= 0 ? 1u : 0u);
        if (c.winner >= 0) {
            EXPECT_EQ(s.sink.messages[0].text, "Congratulations, " + s.players().PlayerName(QVariant(c.winner)) +
                                                   ", PlayerWon");
        }
    }
}

TEST(clsGame, ScriptsReachEveryMember)
{
    Scene s({"Ann", "Bob"}, smallType());
    s.attachBoard();
    s.game.NewGame();
    struct {
        const char* code;
        QString expected;
    } cases[] = {
        {"Value = Game.Types.GameCount", "5"},
        {"Value = Game.Types.GameName(2)", "Chance"},
        {"Value = Game.Players.PlayerName(1)", "Bob"},
        {"Value = Game.Players.CurrentPlayer", "0"},
        {"Value = Game.DataBase.LineCount", "8"},
        {"Value = Game.DataBase.CellText(6, 0)", "Chance:"},
        {"Value = Game.Board.CellHeight", "17"},
        {"Value = Game.Dices.DiceCount", "4"},
        {"Game.Dices.DiceValue(1) = 5 : Game.Dices.DiceBackColor(1) = 65535 : Value = Game.Dices.ToString",
         "0,16777215,5,65535,0,16777215,0,16777215,0,16777215"},
        {"a = Game.Dices.DiceArray : Value = a(5) & \"/\" & IsEmpty(a(1))", "1/True"},
        {"Value = Game.Language.Constant(\"NoSuchKey\")", "NoSuchKey"},
        {"Value = Game.FileSystem.GetFileName(\"a/b.gtf\")", "b.gtf"},
        {"Value = Len(Game.LocalInfo.DecimalSeparator) >= 0", "True"},
        {"Value = Game.Script.Execute(\"Value = 6 * 7\", Empty)", "42"},
        {"Value = Game.Players.Parent Is Game", "True"},
        {"Value = Net Is Game.NetGame", "True"},
        {"Value = Game.NetGame.Parent Is Game", "True"},
        {"Value = Game.NetGame.NetStatus", "0"},
        {"Value = Game.Types.Parent Is Game", "True"},
        {"Game.Players.PlayerName(0) = \"Eve\" : Value = Game.DataBase.Parent.Players.PlayerName(0)", "Eve"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(s.game, c.code), c.expected) << c.code;
}

// A language pack's code reaches the same Game, Form and Net as the game's
// own code, also when the window was handed over after the pack was loaded.
TEST(clsGame, LanguagePacksSeeTheGamesFormAndNet)
{
    Scene s;
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/pack-XXXXXX");
    const QString pack = dir.filePath("Test.lpk");
    testfiles::writeAll(pack, "[Constants]\r\nSees = TypeName(Game) & \"/\" & TypeName(Form) & \"/\" & TypeName(Net)\r\n");
    QObject form;
    ASSERT_TRUE(s.game.Language()->LoadLanguagePack(pack));
    s.game.setForm(&form);
    ASSERT_TRUE(s.game.Language()->LoadLanguagePack(pack));
    EXPECT_EQ(s.game.Language()->Constant("Sees"), "clsGame/QObject/clsNetGame");
}

TEST(clsGame, ScriptErrorsReachThePlayerOnceAGame)
{
    TypeEntries entries = smallType();
    entries.push_back({1, "Broken", "Value = 1 / 0"});
    Scene s({"Ann", "Bob"}, entries);
    s.game.NewGame();
    s.turn.Throw();
    s.turn.Throw();
    EXPECT_EQ(s.sink.count(MessageSink::Icon::Error), 1);
    ASSERT_FALSE(s.sink.messages.empty());
    EXPECT_TRUE(s.sink.messages[0].text.contains("Division by zero")) << s.sink.messages[0].text.toStdString();
    // The game goes on: the broken category previews 0, the others their values.
    EXPECT_EQ(s.sheet().CellText(s.line("Broken:"), 1), "0");
    EXPECT_FALSE(s.sheet().CellText(s.line("Chance:"), 1).isEmpty());
    EXPECT_NE(s.sheet().CellText(s.line("Chance:"), 1), "0");

    s.game.NewGame();
    s.turn.Throw();
    EXPECT_EQ(s.sink.count(MessageSink::Icon::Error), 2);
}

// A bonus condition that fails gives nobody the bonus, and the player hears
// of the failure once, not again as each player completes his upper part.
TEST(clsGame, AFailingBonusConditionGivesNoBonusAndOneError)
{
    TypeEntries entries = smallType();
    for (auto& [region, name, code] : entries)
        if (name == "BonusCondition")
            code = "Value = 1 / 0";
    Scene s({"Ann", "Bob"}, entries);
    s.game.NewGame();
    auto enter = [&](const char* label, std::vector<int> faces) {
        s.throwAs(faces);
        ASSERT_TRUE(s.turn.CellClicked(s.line(label), 1)) << label;
    };
    enter("Ones:", {1, 1, 1, 2, 2});
    enter("Ones:", {1, 2, 3, 4, 5});
    enter("Twos:", {2, 2, 2, 1, 1});
    enter("Twos:", {2, 3, 4, 5, 6});
    enter("Chance:", {6, 6, 6, 6, 6});
    enter("Chance:", {1, 1, 1, 1, 1});
    EXPECT_EQ(modSheetText::SheetLines(s.sheet()).mid(3, 2), QStringList({"Sum:\t9\t3", "Bonus:\t0\t0"}));
    EXPECT_EQ(s.sheet().CellText(s.sheet().LineCount() - 1, 2), "8");
    ASSERT_EQ(s.sink.count(MessageSink::Icon::Error), 1);
    EXPECT_TRUE(s.sink.messages[0].text.contains("Division by zero")) << s.sink.messages[0].text.toStdString();
}

// A local game played with the mouse on the real windows: throws, held
// dice, red previews, entries, sums, bonus, the winner; the throw button's
// caption and state; the window following the board; the author credit;
// and events handled while the dice roll; in a network game, the window acting
// only for a player played here.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolTip>
#include <gtest/gtest.h>
#include <optional>

#include "GameTable.h"
#include "model/modColors.h"
#include "support/ScriptAccess.h"
#include "windows/MessageBoxSink.h"

namespace {

using windowtest::GameTable;
using Icon = MessageSink::Icon;

struct MainWindow : ::testing::Test, GameTable {
    // The dice, the column colours and the throw button as a turn opens.
    void expectTurnOpened(int Player)
    {
        EXPECT_EQ(game.Players()->CurrentPlayer(), Player);
        EXPECT_EQ(throwButton().text(), "Throw (3)");
        EXPECT_TRUE(throwButton().isEnabled());
        for (int j = 0; j <= dices().DiceCount(); ++j) {
            EXPECT_EQ(dices().DiceValue(j), 0) << "die " << j;
            EXPECT_EQ(dices().DiceBackColor(j), clsTurn::FreeColor) << "die " << j;
        }
        for (int p = 0; p < game.Players()->PlayerCount(); ++p)
            EXPECT_EQ(sheet().CellBackground(1, p + 1), p == Player ? modColors::vbYellow : modColors::vbButtonFace)
                << "column of player " << p;
    }
};

TEST_F(MainWindow, TwoPlayersPlayAWholeGameByClicks)
{
    start({"Ann", "Bob"});
    ASSERT_TRUE(main->isVisible());
    ASSERT_FALSE(players->isVisible());
    expectTurnOpened(0);

    // A click on the sheet before the first throw enters nothing.
    clickLine("Ones:");
    EXPECT_EQ(cell("Ones:", 0), "");

    throwDice({1, 1, 2, 3, 4});
    EXPECT_EQ(throwButton().text(), "Throw (2)");
    EXPECT_TRUE(throwButton().isEnabled());
    // Previews in red for every open category, none on the sum lines.
    EXPECT_EQ(cell("Ones:", 0), "2");
    EXPECT_EQ(cell("Twos:", 0), "2");
    EXPECT_EQ(cell("Chance:", 0), "11");
    EXPECT_TRUE(isPreview(line("Chance:"), 0));
    EXPECT_EQ(sheet().CellText(line("Bonus:"), 1), "");
    EXPECT_EQ(sheet().CellText(lastLine(), 1), "");

    // Hold the two ones; the other dice roll again.
    clickDie(0);
    clickDie(1);
    EXPECT_EQ(dices().DiceBackColor(0), clsTurn::HeldColor);
    throwDice({1, 5, 6});
    EXPECT_EQ(dices().ToString(), "1,65535,1,65535,1,16777215,5,16777215,6,16777215");
    EXPECT_EQ(cell("Ones:", 0), "3");

    // The bonus line clears the previews and enters nothing.
    clickLine("Bonus:");
    EXPECT_EQ(cell("Ones:", 0), "");
    EXPECT_EQ(game.Players()->CurrentPlayer(), 0);

    // Any cell of a category line enters into the current player's column.
    throwDice({1, 1, 1});
    clickLine("Ones:", 2);
    EXPECT_EQ(cell("Ones:", 0), "5");
    EXPECT_EQ(cell("Ones:", 1), "");
    EXPECT_FALSE(isPreview(line("Ones:"), 0));
    expectTurnOpened(1);

    throwDice({2, 2, 2, 2, 6});
    clickLine("Twos:");
    EXPECT_EQ(cell("Twos:", 1), "8");

    throwDice({2, 2, 3, 4, 5});
    clickLine("Twos:");
    // Ann's upper part is complete: 9, and the bonus from 6 on.
    EXPECT_EQ(sheet().CellText(line("Sum:"), 1), "9");
    EXPECT_EQ(cell("Bonus:", 0), "10");

    throwDice({1, 3, 3, 4, 5});
    clickLine("Ones:");
    EXPECT_EQ(sheet().CellText(line("Sum:"), 2), "9");

    throwDice({6, 6, 6, 6, 6});
    clickLine("Chance:");
    EXPECT_EQ(sheet().CellText(lastLine(), 1), "49");
    EXPECT_TRUE(sink.messages.empty());

    throwDice({1, 1, 1, 1, 1});
    clickLine("Chance:");
    EXPECT_EQ(sheet().CellText(lastLine(), 2), "24");

    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, Icon::Information);
    EXPECT_EQ(sink.messages[0].title, "Nelvo");
    EXPECT_TRUE(sink.messages[0].text.contains(", Ann, ")) << sink.messages[0].text.toStdString();
    EXPECT_FALSE(throwButton().isEnabled()) << "no throw after the game is over";
}

TEST_F(MainWindow, AfterTheLastThrowTheButtonStaysDisabled)
{
    start({"Ann", "Bob"});
    for (int left : {2, 1, 0}) {
        throwDice({3, 3, 3, 3, 3});
        EXPECT_EQ(throwButton().text(), QString("Throw (%1)").arg(left));
    }
    EXPECT_FALSE(throwButton().isEnabled());
    QTest::mouseClick(&throwButton(), Qt::LeftButton);
    EXPECT_EQ(game.Players()->PlayerThrows(), 0);
    clickLine("Chance:");
    expectTurnOpened(1);
}

// A die held before the turn's first throw stays blank and counts for nothing.
TEST_F(MainWindow, ADieHeldBeforeTheFirstThrowStaysBlank)
{
    start({"Ann", "Bob"});
    clickDie(4);
    throwDice({2, 2, 2, 2});
    EXPECT_EQ(dices().DiceValue(4), 0);
    EXPECT_EQ(cell("Chance:", 0), "8");
}

// The dice roll with pauses in which events run: a die is held and a score
// entered while the throw is still under way. The throw then stops and
// leaves the new turn alone.
TEST_F(MainWindow, EventsDuringTheRollAreHandledAndTheThrowStepsAside)
{
    start({"Ann", "Bob"});
    dice.rolls = 3;
    main->setThrowPause(1);
    int pauses = 0;
    bool enteredDuringRoll = false;
    // Timers run inside the throw's pauses.
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!game.Players()->JustChanged() && game.Players()->CurrentPlayer() == 0) {
            ++pauses;
            if (pauses == 1)
                clickDie(3); // not rolled yet: it will keep its blank face
            if (pauses == 4) {
                clickLine("Chance:");
                enteredDuringRoll = true;
            }
        }
    });
    tick.start();
    throwDice({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3});
    tick.stop();

    ASSERT_TRUE(enteredDuringRoll);
    EXPECT_FALSE(cell("Chance:", 0).isEmpty());
    EXPECT_EQ(game.Players()->CurrentPlayer(), 1);
    EXPECT_EQ(game.Players()->PlayerThrows(1), 3) << "the new turn keeps its throws";
    EXPECT_EQ(throwButton().text(), "Throw (3)");
    EXPECT_TRUE(throwButton().isEnabled());
    for (int j = 0; j <= dices().DiceCount(); ++j)
        EXPECT_EQ(dices().DiceValue(j), 0) << "Bob's dice are fresh";
    for (int l = 1; l < sheet().LineCount(); ++l)
        EXPECT_FALSE(isPreview(l, 1)) << "no preview was written into Bob's column";

    // Bob plays on normally.
    main->setThrowPause(0);
    dice.rolls = 1;
    throwDice({4, 4, 4, 4, 4});
    EXPECT_EQ(cell("Chance:", 1), "20");
}

// In a network game the window acts only for a player played at this
// computer: for any other the throw button, the dice and the sheet do
// nothing. A local game started afterwards is local again.
TEST_F(MainWindow, OnlyAPlayerPlayedHereActsInANetworkGame)
{
    start({"Ann", "Bob"});
    clsNetGame& net = *game.NetGame();
    net.setName("Host");
    game.Players()->setPlayerSource(QVariant(0), "Host");
    game.Players()->setPlayerSource(QVariant(1), "Anna");
    net.setNetStatus(2); // the host of a game without clients: the lines go nowhere

    throwDice({1, 1, 1, 1, 1});
    EXPECT_EQ(cell("Ones:", 0), "5");
    clickLine("Ones:");
    ASSERT_EQ(game.Players()->CurrentPlayer(), 1);

    // Bob plays at Anna's computer.
    EXPECT_FALSE(throwButton().isEnabled());
    main->ThrowClicked();
    EXPECT_EQ(game.Players()->PlayerThrows(), 3);
    EXPECT_TRUE(game.Players()->JustChanged());
    // As Anna's lines leave it once Bob has thrown there.
    game.Players()->setJustChanged(false);
    for (int j = 0; j <= dices().DiceCount(); ++j)
        dices().setDiceValue(j, 2);
    main->ThrowClicked();
    clickDie(0);
    main->DiceClicked(1);
    clickLine("Twos:");
    main->CellClicked(line("Chance:"), 2);
    EXPECT_EQ(dices().ToString(), "2,16777215,2,16777215,2,16777215,2,16777215,2,16777215");
    EXPECT_EQ(cell("Twos:", 1), "");
    EXPECT_EQ(cell("Chance:", 1), "");
    EXPECT_EQ(game.Players()->CurrentPlayer(), 1);

    main->close();
    QTest::mouseClick(players->cmdStart, Qt::LeftButton);
    EXPECT_EQ(net.NetStatus(), 0);
    throwDice({3, 3, 3, 3, 3});
    clickLine("Chance:");
    expectTurnOpened(1);
    throwDice({4, 4, 4, 4, 4});
    clickLine("Chance:");
    EXPECT_EQ(cell("Chance:", 1), "20");
}

TEST_F(MainWindow, TheWindowFollowsTheBoardForATallerSheet)
{
    start({"Ann", "Bob"});
    const QSize small = main->size();
    const int boardRight = main->Board()->geometry().right();
    EXPECT_EQ(main->Picture()->x(), main->Board()->x() + main->Board()->width() + 8);
    EXPECT_GE(small.height(), main->ThrowButton()->geometry().bottom() + 8);

    // A second game with three players and many more categories.
    TypeEntries tall;
    for (int i = 1; i <= 14; ++i)
        tall.push_back({i <= 7 ? 0 : 1, QString("Cat%1").arg(i), "Value = 1"});
    windowtest::writeType(dir.filePath("Tall.gtf"), tall);
    players->UpdateComboBox();
    main->close();
    ASSERT_TRUE(players->isVisible());
    start({"Cy"}, "Tall.gtf");

    const QRect board = main->Board()->geometry();
    EXPECT_GT(board.right(), boardRight);
    EXPECT_GT(main->height(), small.height());
    EXPECT_EQ(main->ClientArea()->height(), board.bottom() + 1 + 8);
    EXPECT_EQ(main->height(), main->MenuBar()->height() + main->ClientArea()->height() + main->StatusBar()->height());
    EXPECT_EQ(main->Picture()->x(), board.x() + board.width() + 8);
    EXPECT_EQ(main->Dices()->x(), main->Picture()->x());
    EXPECT_EQ(main->ThrowButton()->x(), main->Picture()->x() + 249 / 2 - 193 / 2);
    EXPECT_EQ(main->width(), main->Picture()->x() + 249 + 8);
    EXPECT_EQ(main->minimumSize(), main->maximumSize()) << "a fixed-size window";
}

// Labels and names as people type them fit whole; a very long name ends in
// an ellipsis, keeps the window narrow and shows whole in the tooltip, on
// the sheet and in the start dialog's list.
TEST_F(MainWindow, LongLabelsFitWholeAndLongNamesAreElided)
{
    windowtest::writeType(dir.filePath("Long.gtf"), {{0, "Ones", "Value = 1"},
                                                     {1, "Three of a kind or better, counted twice", "Value = 2"}});
    players->UpdateComboBox();
    const QString longName = "Alexandra Konstantinopoulou-Papadimitriou of the Seven Islands";
    start({longName, "Alexandra", "Bo"}, "Long.gtf");
    EXPECT_EQ(game.Players()->PlayerName(0), longName);

    const QFontMetrics metrics(main->Board()->font());
    auto fits = [&](int Line, int Cell) {
        return main->Board()->CellFrame() + metrics.horizontalAdvance(sheet().CellText(Line, Cell))
               <= sheet().CellWidth(Line, Cell);
    };
    EXPECT_FALSE(fits(0, 1));
    EXPECT_LE(sheet().CellWidth(0, 1), frmMain::MostColumnWidth);
    EXPECT_TRUE(fits(0, 2));
    EXPECT_TRUE(fits(0, 3));
    for (int j = 0; j < sheet().LineCount(); ++j) {
        if (sheet().LineType(j) == 0) {
            EXPECT_TRUE(fits(j, 0)) << sheet().CellText(j, 0).toStdString();
        }
    }
    // The window makes room for the board.
    EXPECT_EQ(main->Picture()->x(), main->Board()->x() + main->Board()->width() + 8);
    EXPECT_EQ(main->width(), main->Picture()->x() + 249 + 8);

    auto tipAt = [&](int Cell) {
        QToolTip::hideText();
        int x = sheet().CellWidth(0, 0) + sheet().CellSpace(0, 0) + main->Board()->FrameWidth();
        for (int c = 1; c < Cell; ++c)
            x += sheet().CellWidth(0, c) + sheet().CellSpace(0, c);
        const QPoint at(x + 4, main->Board()->FrameHeight() + 4);
        QHelpEvent help(QEvent::ToolTip, at, main->Board()->mapToGlobal(at));
        QApplication::sendEvent(main->Board(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(2), main->Board()->toolTip()) << "a name shown whole: the board's own tooltip";
    EXPECT_EQ(tipAt(1), longName);

    // The start dialog's list: the ellipsis, the whole name in the tooltip.
    const QListWidgetItem* item = players->lstPlayers->item(0);
    EXPECT_TRUE(item->text().endsWith(QChar(0x2026))) << item->text().toStdString();
    EXPECT_EQ(item->toolTip(), longName);
    EXPECT_EQ(players->lstPlayers->item(2)->text(), "Bo");
    EXPECT_TRUE(players->lstPlayers->item(2)->toolTip().isEmpty());
}

// Closing a game under way asks first; No keeps the game as it was, Yes
// closes. Before a game and after one has ended, closing asks nothing.
TEST_F(MainWindow, ClosingAnUnfinishedGameAsksFirst)
{
    main->show();
    sink.answer = false;
    main->close();
    EXPECT_EQ(sink.count(Icon::Question), 0) << "no game yet";

    start({"Ann", "Bob"});
    throwDice({1, 2, 3, 4, 5});
    ASSERT_TRUE(main->isVisible());
    main->close();
    ASSERT_EQ(sink.count(Icon::Question), 1);
    EXPECT_EQ(sink.messages.back().text, "The game is not over yet. Close it anyway?");
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(throwButton().text(), "Throw (2)");
    EXPECT_EQ(game.Players()->CurrentPlayer(), 0);

    sink.answer = true;
    main->close();
    EXPECT_EQ(sink.count(Icon::Question), 2);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainWindow, TheTitlePictureShowsTheAuthorCredit)
{
    EXPECT_EQ(main->Picture()->size(), QSize(249, 185));
    QTest::mouseClick(main->Picture(), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].icon, Icon::Information);
    EXPECT_EQ(sink.messages[0].title, "Author");
    EXPECT_EQ(sink.messages[0].text, "Made by Nelvo developers");
}

TEST_F(MainWindow, ControlsSitWhereTheWindowIsDesigned)
{
    EXPECT_EQ(main->objectName(), "frmMain");
    EXPECT_EQ(main->windowTitle(), "Nelvo");
    EXPECT_EQ(main->Board()->pos(), QPoint(8, 8));
    EXPECT_EQ(main->Dices()->size(), QSize(249, 57));
    EXPECT_EQ(main->ThrowButton()->size(), QSize(193, 25));
    EXPECT_EQ(main->Picture()->y(), 8);
    EXPECT_EQ(main->Dices()->y(), 216);
    EXPECT_EQ(main->ThrowButton()->y(), 280);
    for (const char* name : {"usrBoard", "picNelvo", "usrDices", "cmdThrow"})
        EXPECT_TRUE(main->findChild<QWidget*>(name)) << name;
    EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The board as InitializeControls leaves it.
    EXPECT_FALSE(main->Board()->VariableSize());
    EXPECT_EQ(main->Board()->CellFrame(), 3);
    EXPECT_EQ(game.DataBase(), main->Board()->Lines());
    EXPECT_EQ(game.Dices(), main->Dices()->model());
}

} // namespace

// A box the game shows beneath a script's call (the winner, when a script's
// analysis ends the game) runs an event loop of its own: the clicks and the
// network lines it serves meanwhile are the program's, not the script's, and
// the call goes on as the script's afterwards.
TEST(MessageBoxSink, ABoxBeneathAScriptsCallServesTheProgramsOwnCode)
{
    MessageBoxSink boxes;
    const nelvo::ScriptCallScope call;
    for (bool question : {false, true}) {
        SCOPED_TRACE(question ? "question" : "message");
        std::optional<bool> scriptWhileShown;
        windowtest::onNextModal([&](QWidget* box) {
            scriptWhileShown = nelvo::ScriptCallScope::active();
            box->close();
        });
        if (question)
            boxes.question("Nelvo", "Connect?");
        else
            boxes.message(MessageSink::Icon::Information, "Nelvo", "Congratulations");
        ASSERT_TRUE(scriptWhileShown.has_value());
        EXPECT_FALSE(*scriptWhileShown);
        EXPECT_TRUE(nelvo::ScriptCallScope::active());
    }
}

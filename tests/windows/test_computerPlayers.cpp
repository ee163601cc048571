// Computer players on the real windows: added in the start game dialog with
// a level, their turns played by the main window step by step on timers,
// a person's clicks and keys ignored meanwhile, undo going back to the last
// person's entry, a new game or a closed window stopping them; and the hint,
// which shows Expert's choices and changes nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "GameTable.h"
#include "model/clsPlayers.h"
#include "strategy/clsStrategy.h"

namespace {

using windowtest::GameTable;
using Icon = MessageSink::Icon;

// The settings go to a folder of the test's own before the window reads them.
struct OwnSettings {
    QTemporaryDir config;
    OwnSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).clear();
    }
    ~OwnSettings() { QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).clear(); }
};

struct ComputerPlayers : ::testing::Test, OwnSettings, GameTable {
    clsPlayers& roster() { return *game.Players(); }
    int current() { return roster().CurrentPlayer(); }

    void addComputer(ComputerLevel Level)
    {
        players->cmbComputerLevel->setCurrentIndex(players->cmbComputerLevel->findData(int(Level)));
        QTest::mouseClick(players->cmdAddComputer, Qt::LeftButton);
    }
    // Ann first, then a computer player of Level.
    void startAgainstComputer(ComputerLevel Level = ComputerLevel::Medium)
    {
        addPlayer("Ann");
        addComputer(Level);
        chooseType("Small.gtf");
        QTest::mouseClick(players->cmdStart, Qt::LeftButton);
        ASSERT_TRUE(main->isVisible());
    }
    // Every text and text colour of the sheet, and the dice.
    QString snapshot()
    {
        QString s = dices().ToString();
        for (int i = 0; i < sheet().LineCount(); ++i)
            for (int c = 0; c < sheet().CellCount(i); ++c)
                s += QStringLiteral("|%1:%2").arg(sheet().CellText(i, c), sheet().CellForeColor(i, c));
        return s + QStringLiteral("|%1,%2").arg(current()).arg(roster().PlayerThrows());
    }
    int held()
    {
        int n = 0;
        for (int j = 0; j <= dices().DiceCount(); ++j)
            n += dices().DiceBackColor(j) == clsTurn::HeldColor;
        return n;
    }
    // Ann throws and enters her first open category.
    void annPlays()
    {
        ASSERT_EQ(current(), 0);
        throwDice({2, 2, 3, 4, 5});
        const QList<int> open = main->Turn()->OpenCategories();
        ASSERT_FALSE(open.isEmpty());
        clickCell(open.first());
    }
    bool waitFor(const std::function<bool()>& done, int Ms = 10000) { return QTest::qWaitFor(done, Ms); }
};

TEST_F(ComputerPlayers, TheStartDialogAddsThemWithTheirLevelAndTheRosterKeepsIt)
{
    addPlayer("Ann");
    addComputer(ComputerLevel::Expert);
    addComputer(ComputerLevel::Easy);
    ASSERT_EQ(players->lstPlayers->count(), 3);
    EXPECT_EQ(players->lstPlayers->item(0)->text(), "Ann");
    EXPECT_EQ(players->lstPlayers->item(1)->text(), "Computer (Expert)");
    EXPECT_EQ(players->lstPlayers->item(2)->text(), "Computer 2 (Easy)"); // the name is kept unique
    EXPECT_EQ(players->PlayerNames(), (QStringList{"Ann", "Computer", "Computer 2"}));
    EXPECT_EQ(players->PlayerLevelNames(), (QStringList{"", "expert", "easy"}));

    // A long name is cut, its level stays in view.
    players->setPlayerNames({"Alexandra Konstantinopoulou-Papadimitriou of the Seven Islands and Beyond", "Bob"},
                            {"medium", "person"});
    EXPECT_TRUE(players->lstPlayers->item(0)->text().endsWith(QString::fromUtf8("\u2026 (Medium)")))
        << players->lstPlayers->item(0)->text().toStdString();
    EXPECT_EQ(players->PlayerLevels(), (QList<ComputerLevel>{ComputerLevel::Medium, ComputerLevel::Person}));

    players->setPlayerNames({"Ann", "Computer", "Computer 2"}, {"", "expert", "easy"});
    main->setComputerPause(frmMain::PauseLong); // the computers wait while we look
    chooseType("Small.gtf");
    QTest::mouseClick(players->cmdStart, Qt::LeftButton);
    ASSERT_EQ(roster().PlayerCount(), 3);
    EXPECT_EQ(roster().PlayerLevel(0), int(ComputerLevel::Person));
    EXPECT_EQ(roster().PlayerLevel(1), int(ComputerLevel::Expert));
    EXPECT_EQ(roster().PlayerLevel(2), int(ComputerLevel::Easy));
    // Nothing of it in the network list line; a copy keeps it.
    EXPECT_EQ(roster().ToString(QString()), "Ann,-1,Computer,-1,Computer 2,-1");
    std::unique_ptr<clsPlayers> copy(roster().Clone());
    EXPECT_EQ(copy->PlayerLevel(1), int(ComputerLevel::Expert));
}

// The computer's turns are played by the window, on timers: the person's
// entry returns at once with the computer's turn only opened.
TEST_F(ComputerPlayers, APersonAndAComputerPlayAWholeGame)
{
    main->setComputerPause(frmMain::PauseNone);
    startAgainstComputer();
    int turns = 0;
    while (!game.isOver() && turns < 20) {
        annPlays();
        if (game.isOver())
            break;
        EXPECT_EQ(current(), 1) << "the computer's turn has opened";
        EXPECT_TRUE(roster().JustChanged()) << "and is played later, not inside the click";
        EXPECT_FALSE(throwButton().isEnabled());
        ASSERT_TRUE(waitFor([&] { return current() == 0 || game.isOver(); })) << "the computer finishes its turn";
        ++turns;
    }
    ASSERT_TRUE(game.isOver());
    for (int i = 0; i < sheet().LineCount(); ++i)
        if (sheet().LineType(i) == 0 && sheet().CellCount(i) > 2) {
            EXPECT_FALSE(sheet().CellText(i, 2).isEmpty()) << "line " << i << " of the computer";
            EXPECT_EQ(sheet().CellForeColor(i, 2), "0") << "line " << i;
        }
    EXPECT_EQ(sink.count(Icon::Information), 1) << "the winner is announced once";
    EXPECT_FALSE(main->IsComputerTurn());
}

// The steps can be followed: the dice that the computer holds turn yellow
// one after another, and a pause comes between its last throw and its entry.
TEST_F(ComputerPlayers, TheComputerTakesVisibleSteps)
{
    main->setComputerPause(frmMain::PauseShort);
    startAgainstComputer();
    annPlays();
    ASSERT_EQ(current(), 1);
    dice.faces.assign({6, 6, 6, 2, 3});
    // Every change of the number of held dice in its turn, with its time:
    // the dice model tells each change as it happens.
    QElapsedTimer clock;
    clock.start();
    QList<std::pair<int, qint64>> holds{{0, 0}};
    QList<qint64> throwsAt;
    QObject::connect(dices().model(), &clsDices::Changed, main.get(), [&] {
        if (current() == 1 && held() != holds.last().first)
            holds.append({held(), clock.elapsed()});
    });
    QObject::connect(&game, &clsGame::PlayerChanged, main.get(), [&, throws = 3]() mutable {
        if (current() == 1 && roster().PlayerThrows() < throws)
            throwsAt << clock.elapsed();
        throws = current() == 1 ? roster().PlayerThrows() : 3;
    });
    ASSERT_TRUE(waitFor([&] { return current() != 1 || game.isOver(); }));
    const qint64 entered = clock.elapsed();

    ASSERT_FALSE(throwsAt.isEmpty());
    EXPECT_GE(entered - throwsAt.last(), 500) << "the pause before the entry";
    // The dice turn yellow one at a time, each on a step of its own.
    ASSERT_GE(holds.size(), 2);
    EXPECT_GE(std::max_element(holds.begin(), holds.end())->first, 1) << "three sixes: it holds some";
    for (qsizetype i = 2; i < holds.size(); ++i) {
        EXPECT_EQ(std::abs(holds[i].first - holds[i - 1].first), 1) << "step " << i;
        EXPECT_GE(holds[i].second - holds[i - 1].second, 200) << "step " << i;
    }
}

// In the computer's turn the person's clicks and keys do nothing: not the
// throw button, the dice, the sheet, nor undo and hint.
TEST_F(ComputerPlayers, APersonCannotActForTheComputer)
{
    main->setComputerPause(frmMain::PauseLong); // time enough to try everything between its steps
    startAgainstComputer();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    annPlays();
    ASSERT_EQ(current(), 1);
    ASSERT_TRUE(main->IsComputerTurn());
    auto tryEverything = [&] {
        const QString before = snapshot();
        QTest::mouseClick(&throwButton(), Qt::LeftButton);
        main->ThrowClicked();
        clickDie(0);
        clickDie(4);
        clickLine("Chance:");
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_1, Qt::Key_Down, Qt::Key_H})
            QTest::keyClick(main.get(), key);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(throwButton().isEnabled());
        main->UndoClicked();
        main->HintClicked();
        EXPECT_FALSE(main->UndoAction()->isEnabled());
        EXPECT_FALSE(main->HintAction()->isEnabled());
        EXPECT_TRUE(main->HintText().isEmpty());
        EXPECT_EQ(snapshot(), before);
    };
    tryEverything(); // as the turn opens
    ASSERT_TRUE(waitFor([&] { return roster().PlayerThrows() < 3 && !main->Turn()->IsThrowing(); }));
    if (current() == 1)
        tryEverything(); // after its throw
    main->setComputerPause(frmMain::PauseNone);
    ASSERT_TRUE(waitFor([&] { return current() == 0; }));
    EXPECT_TRUE(throwButton().isEnabled()) << "Ann's turn: the button is hers again";
}

// Undo in the person's turn takes back the computer's entry and his own:
// he is back before his last entry, as he would expect.
TEST_F(ComputerPlayers, UndoGoesBackToThePersonsLastEntry)
{
    main->setComputerPause(frmMain::PauseNone);
    startAgainstComputer();
    throwDice({2, 2, 3, 4, 5});
    const QString beforeEntry = snapshot();
    clickLine("Twos:");
    EXPECT_FALSE(main->UndoAction()->isEnabled()) << "not while the computer plays";
    ASSERT_TRUE(waitFor([&] { return current() == 0; }));
    const int computersLines = [&] {
        int n = 0;
        for (int i = 0; i < sheet().LineCount(); ++i)
            n += sheet().LineType(i) == 0 && sheet().CellCount(i) > 2 && !sheet().CellText(i, 2).isEmpty()
                 && sheet().CellForeColor(i, 2) == "0";
        return n;
    }();
    EXPECT_GE(computersLines, 1);
    ASSERT_TRUE(main->UndoAction()->isEnabled());
    main->UndoClicked();
    EXPECT_EQ(snapshot(), beforeEntry);
    EXPECT_FALSE(main->UndoAction()->isEnabled()) << "nothing of Ann's left to take back";
    // The game goes on from there.
    clickLine("Chance:");
    EXPECT_EQ(cell("Chance:", 0), "16");
    ASSERT_TRUE(waitFor([&] { return current() == 0; }));
}

// A new game or a closed window in the middle of the computer's turn stops
// it: nothing more is played into the old sheet or the new one.
TEST_F(ComputerPlayers, ANewGameOrAClosedWindowStopsTheComputer)
{
    main->setComputerPause(frmMain::PauseShort);
    startAgainstComputer();
    annPlays();
    ASSERT_TRUE(waitFor([&] { return roster().PlayerThrows() < 3 && !main->Turn()->IsThrowing(); }));
    ASSERT_EQ(current(), 1);
    sink.answer = true;
    main->NewGameClicked();
    EXPECT_EQ(current(), 0);
    const QString fresh = snapshot();
    QTest::qWait(700);
    EXPECT_EQ(snapshot(), fresh) << "the old turn does not play into the new game";

    annPlays();
    ASSERT_EQ(current(), 1);
    sink.answer = true;
    ASSERT_TRUE(main->close());
    EXPECT_TRUE(players->isVisible());
    const QString closed = snapshot();
    QTest::qWait(700);
    EXPECT_EQ(snapshot(), closed) << "a closed window plays nothing";
    // Started again, the dialog's players play a new game.
    QTest::mouseClick(players->cmdStart, Qt::LeftButton);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(roster().PlayerLevel(1), int(ComputerLevel::Medium));
}

// The hint shows Expert's best choices with their expected final scores,
// outlines the dice it would hold, and leaves the dice and the sheet alone.
TEST_F(ComputerPlayers, TheHintShowsExpertsChoicesAndChangesNothing)
{
    start({"Ann", "Bob"});
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_FALSE(main->HintAction()->isEnabled()) << "before the first throw there is nothing to advise";
    QTest::keyClick(main.get(), Qt::Key_H);
    EXPECT_TRUE(main->HintText().isEmpty());

    throwDice({5, 5, 5, 2, 3});
    ASSERT_TRUE(main->HintAction()->isEnabled());
    const QString before = snapshot();
    const QList<StrategyChoice> choices = main->Strategy()->Choices(ComputerLevel::Expert);
    ASSERT_FALSE(choices.isEmpty());
    QTest::keyClick(main.get(), Qt::Key_H);
    const QString hint = main->HintText();
    EXPECT_TRUE(main->HintLabel()->isVisible());
    for (qsizetype i = 0; i < choices.size() && i < 3; ++i)
        EXPECT_TRUE(hint.contains(QStringLiteral("%1. ").arg(i + 1))) << hint.toStdString();
    if (choices.first().expected > 0) {
        EXPECT_TRUE(hint.contains(QString::number(qRound(choices.first().expected)))) << hint.toStdString();
    }
    if (choices.first().enter) {
        EXPECT_EQ(main->Board()->HighlightLine(), choices.first().line);
    } else {
        EXPECT_EQ(main->HintedDice(), choices.first().hold.mid(0, dices().DiceCount() + 1));
    }
    EXPECT_EQ(snapshot(), before) << "the hint acts for nobody";

    // Through the menu as well; any step of the player's takes it away.
    main->HintAction()->trigger();
    EXPECT_EQ(main->HintText(), hint);
    clickDie(3);
    EXPECT_TRUE(main->HintText().isEmpty());
    EXPECT_FALSE(main->HintLabel()->isVisible());
}

} // namespace

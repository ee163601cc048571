// The game window's menu bar and status line: the commands and their
// standard keys, undo by Ctrl+Z and never in a network game, a new game
// with the same players, the language switch and the roll speed (stored as
// settings), and the window's size rule with the menu bar above the
// designed client area.
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMap>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "GameTable.h"
#include "rules/clsLanguage.h"

namespace {

using windowtest::GameTable;
using Icon = MessageSink::Icon;

// Runs each menu test on the table that GameTable builds, with the settings pointed at a temporary
// folder first. The window already exists when SetUp runs, so a test can read the menus without
// starting a game. Keys need startActive or an explicit activation, while clicks and direct calls
// need only start. The language pointer and the stored settings are shared by the whole process,
// so TearDown resets both.
struct MainWindowMenu : ::testing::Test, GameTable {
    QTemporaryDir config;
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        // QSettings holds these paths for the whole process and applies them only to objects made
        // afterwards. The calls therefore come before the test body, which makes its settings
        // objects by name.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    }
    void TearDown() override
    {
        // Uses the same organisation and application name that the tests read back, so a language
        // or speed stored by one test is not the next one's starting state.
        QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).clear();
        // Tests point this global at a clsLanguage on their own stack, which is gone by now. The
        // windows are destroyed later, with the fixture, and must find null here rather than the
        // old address.
        AppLanguage = nullptr;
    }
    // For tests that send shortcuts, because Qt triggers those only in the active window. A failed
    // ASSERT returns from this helper alone, so the test body still goes on and reports its own
    // failures after it.
    void startActive(const QStringList& Names)
    {
        start(Names);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    QString status() const { return main->StatusText(); }
    // The menu bar's menus and their items, as a player reads them.
    QStringList items(const QString& Menu)
    {
        for (QAction* top : main->MenuBar()->actions())
            if (top->text() == Menu) {
                QStringList out;
                // Separators are actions too, so they are passed over to leave just the entries a
                // player can choose.
                for (QAction* a : top->menu()->actions())
                    if (!a->isSeparator())
                        out << a->text();
                return out;
            }
        // An unknown menu gives a list that matches no expected one, and the failure output then
        // names the menu that was looked for.
        return {"no menu " + Menu};
    }
    // Compares the full text, ampersand and tab part included, and gives null when nothing
    // matches. Callers use the result without a check, so their text must follow any change of
    // wording.
    QAction* item(const QString& Menu, const QString& Text)
    {
        for (QAction* top : main->MenuBar()->actions())
            if (top->text() == Menu)
                for (QAction* a : top->menu()->actions())
                    if (a->text() == Text)
                        return a;
        return nullptr;
    }
};

TEST_F(MainWindowMenu, TheMenusOfferTheCommandsWithTheirStandardKeys)
{
    QStringList menus;
    for (QAction* a : main->MenuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Game", "&Settings", "&Help"}));
    // The part after the tab is only drawn in the shortcut column. It binds no key, which is why
    // the high-score entry has to be looked up with its "\tCtrl+H".
    EXPECT_EQ(items("&Game"), (QStringList{"&New game", "&Undo", "H&int", "&High scores\tCtrl+H", "&Quit"}));
    EXPECT_EQ(items("&Settings"), (QStringList{"&Language", "&Roll speed", "&Computer pause"}));
    EXPECT_EQ(items("&Help"), (QStringList{"&How to play", "&About Nelvo"}));
    EXPECT_EQ(item("&Game", "&New game")->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(item("&Game", "&Undo")->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(item("&Game", "H&int")->shortcut(), QKeySequence(Qt::Key_H));
    EXPECT_EQ(item("&Game", "&Quit")->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_EQ(item("&Help", "&How to play")->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // Ctrl+H is the high-score plug-in's own; without it the item is off.
    EXPECT_FALSE(item("&Game", "&High scores\tCtrl+H")->isEnabled());

    // The help and the credit come up as messages.
    main->HowToPlay();
    main->About();
    // The messages are in the order of the two calls, help first and credit second. The ASSERT
    // keeps the indexing below within the list.
    ASSERT_EQ(sink.count(Icon::Information), 2);
    EXPECT_TRUE(sink.messages[0].text.contains("Ctrl+Z"));
    EXPECT_TRUE(sink.messages[1].text.contains(frmMain::AuthorCredit()));
}

TEST_F(MainWindowMenu, TheMenuBarSitsAboveTheDesignedClientArea)
{
    start({"Ann", "Bob"});
    EXPECT_EQ(main->MenuBar()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(main->ClientArea()->y(), main->MenuBar()->height());
    EXPECT_GT(main->MenuBar()->height(), 0);
    // QRect::bottom() is the last row inside the rectangle, so the next free row is one further.
    // An area at y 20 with height 300 has bottom 319, and the status line must start at 320.
    EXPECT_EQ(main->StatusBar()->y(), main->ClientArea()->geometry().bottom() + 1);
    EXPECT_EQ(main->height(), main->StatusBar()->geometry().bottom() + 1);
    EXPECT_EQ(main->width(), main->ClientArea()->width());
    // pos() counts from the parent's corner. With the client area as parent, the board's (8, 8)
    // stays the same however tall the menu bar is.
    EXPECT_EQ(main->Board()->parentWidget(), main->ClientArea());
    EXPECT_EQ(main->Board()->pos(), QPoint(8, 8));
    EXPECT_EQ(main->Dices()->y(), 216);
    EXPECT_EQ(main->ThrowButton()->y(), 280);
}

TEST_F(MainWindowMenu, TheStatusLineTellsWhoseTurnAndTheThrowsLeft)
{
    EXPECT_EQ(status(), "");
    start({"Ann", "Bob"});
    EXPECT_EQ(status(), "Ann's turn  \u2014  throws left: 3");
    // One throw takes the count from 3 to 2. The entry below ends Ann's turn, and Bob begins with
    // 3 again.
    throwDice({1, 2, 3, 4, 5});
    EXPECT_EQ(status(), "Ann's turn  \u2014  throws left: 2");
    clickLine("Chance:");
    EXPECT_EQ(status(), "Bob's turn  \u2014  throws left: 3");
    EXPECT_EQ(main->findChild<QLabel*>("lblStatus")->text(), status());
}

TEST_F(MainWindowMenu, TheStatusLineNamesTheWinnerWhenTheLastEntryIsMade)
{
    // A game type with a single line ends after one entry for each player, so two turns reach the
    // winner. The list of types is updated once the file is there, before start asks for it by
    // name.
    windowtest::writeType(dir.filePath("Quick.gtf"), {{1, "Chance", "Value = Array.Summarize"}});
    players->UpdateComboBox();
    start({"Ann", "Bob"}, "Quick.gtf");
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Ann scores 1+1+1+1+2 = 6 and Bob 6+6+6+6+5 = 29, so the winner is the second player and not
    // simply the first in the list.
    throwDice({1, 1, 1, 1, 2});
    clickLine("Chance:");
    throwDice({6, 6, 6, 6, 5});
    // The last entry by the keys: the frame goes with the game.
    QTest::keyClick(main.get(), Qt::Key_Down);
    // Return enters whichever line the frame is on, so the test stops here if the Down key led
    // elsewhere.
    ASSERT_EQ(main->Board()->HighlightLine(), line("Chance:"));
    QTest::keyClick(main.get(), Qt::Key_Return);
    ASSERT_EQ(cell("Chance:", 1), "29");
    EXPECT_EQ(main->findChild<QLabel*>("lblStatus")->text(), "Bob has won the game");
    EXPECT_EQ(main->Board()->HighlightLine(), -1);
}

TEST_F(MainWindowMenu, CtrlZTakesBackEntriesInALocalGameOnly)
{
    startActive({"Ann", "Bob"});
    EXPECT_FALSE(main->UndoAction()->isEnabled()) << "nothing to take back";
    throwDice({6, 6, 6, 6, 6});
    clickLine("Chance:");
    ASSERT_EQ(cell("Chance:", 0), "30");
    EXPECT_TRUE(main->UndoAction()->isEnabled());

    // Undo puts the game back to the moment before the entry, with the dice still lying as thrown.
    // The cell therefore reads 30 both before and after, and only the preview state tells the two
    // apart.
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell("Chance:", 0), "30");
    EXPECT_TRUE(isPreview(line("Chance:"), 0)) << "back to a preview";
    EXPECT_EQ(game.Players()->CurrentPlayer(), 0);
    EXPECT_EQ(throwButton().text(), "Throw (2)");
    EXPECT_TRUE(throwButton().isEnabled());
    EXPECT_EQ(status(), "Ann's turn  \u2014  throws left: 2");
    // The one entry made has been taken back, so there is nothing further to undo.
    EXPECT_FALSE(main->UndoAction()->isEnabled());

    // In a network game neither undo nor a new game is offered.
    clickLine("Ones:");
    // Status 2 is the one a network game has once it has been started. Setting it directly needs
    // no second program. The five sixes have just given Ones an entered "0", which a new game
    // would blank to "".
    game.NetGame()->setNetStatus(2);
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell("Ones:", 0), "0");
    main->NewGameClicked();
    EXPECT_EQ(cell("Ones:", 0), "0");
    // Sends by hand the signal Qt gives when a menu opens, so that any state set at that moment is
    // in place without a popup on the screen.
    emit main->MenuBar()->actions().first()->menu()->aboutToShow();
    EXPECT_FALSE(main->UndoAction()->isEnabled());
    EXPECT_FALSE(main->NewGameAction()->isEnabled());
    // Back to 0, the status without a network game, before the fixture takes the windows down.
    game.NetGame()->setNetStatus(0);
}

TEST_F(MainWindowMenu, CtrlNStartsANewGameWithTheSamePlayers)
{
    startActive({"Ann", "Bob"});
    throwDice({1, 1, 1, 1, 1});
    clickLine("Ones:");
    QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(cell("Ones:", 0), "");
    EXPECT_EQ(sheet().CellText(0, 1), "Ann");
    EXPECT_EQ(sheet().CellText(0, 2), "Bob");
    EXPECT_EQ(game.Players()->CurrentPlayer(), 0);
    EXPECT_EQ(throwButton().text(), "Throw (3)");
    EXPECT_FALSE(main->UndoAction()->isEnabled()) << "the last game's entries are gone";
}

TEST_F(MainWindowMenu, ChoosingALanguageStoresItAndAppliesItOnTheSpot)
{
    const QString bin = qEnvironmentVariable("NELVO_BIN_DIR");
    clsLanguage language;
    ASSERT_TRUE(language.LoadLanguagePack(QDir(bin).filePath("English.lpk")));
    // Set before the switch, because a new language is applied at once only while a pack is
    // loaded. The end of this test covers the other case.
    AppLanguage = &language;
    main->setProgramFolder(bin);
    start({"Ann", "Bob"});
    emit main->LanguageMenu()->aboutToShow();
    // Each pack by its own name, the file behind it in the action's data.
    QStringList packs;
    for (QAction* a : main->LanguageMenu()->actions())
        packs << a->text() + "=" + a->data().toString();
    // Sorted so that the comparison does not depend on the order in which the menu lists the
    // packs.
    packs.sort();
    EXPECT_EQ(packs, (QStringList{"Deutsch=German.lpk", "English=English.lpk", "Español=Spanish.lpk",
                                  "Français=French.lpk", "Italiano=Italian.lpk"}));

    // A window on screen whose own texts the section would overwrite.
    QWidget chat;
    chat.setObjectName("frmChat");
    chat.setWindowTitle("kept");
    chat.show();
    // This single call has to store the choice, load the pack and reword the menu, the status
    // line, the buttons, the start dialog and the sheet. The checks below take these one by one.
    main->ChooseLanguage("German.lpk");
    EXPECT_EQ(QSettings("Nelvo", "Nelvo").value("Language").toString(), "German.lpk");
    EXPECT_EQ(throwButton().text(), "Würfeln (3)");
    EXPECT_EQ(main->MenuBar()->actions().first()->text(), "&Spiel");
    EXPECT_EQ(status(), "Ann ist am Zug  \u2014  Würfe übrig: 3");
    EXPECT_TRUE(throwButton().toolTip().contains("Leertaste"));
    EXPECT_EQ(players->cmdAdd->text(), "Spieler &hinzufügen") << "the start dialog follows";
    EXPECT_EQ(players->cmbSaveThrows->itemText(1), "Übrige Würfe mitnehmen");
    EXPECT_EQ(chat.windowTitle(), "kept");
    // The sheet shows its labels in German and keeps the English ones.
    const int sum = sheet().FindCellInRow(0, "Sum:", 0, 0);
    EXPECT_EQ(main->Board()->ShownText(sum, 0), "Summe:");
    EXPECT_EQ(main->Board()->ShownText(line("Ones:"), 0), "Einser:");
    EXPECT_EQ(sheet().CellText(sum, 0), "Sum:");
    // Measured in the board's own font, since the German heading may need more room than the
    // English one.
    const QFontMetrics metrics(main->Board()->font());
    EXPECT_GE(sheet().CellWidth(0, 0), metrics.horizontalAdvance("Kategorie:")) << "the label column fits the new words";
    // One message says that some open windows keep their texts. Its German wording shows that the
    // new pack was already in use when it was composed.
    ASSERT_EQ(sink.count(Icon::Information), 1);
    EXPECT_TRUE(sink.messages.back().text.startsWith("Einige offene Fenster"));
    chat.close();
    emit main->LanguageMenu()->aboutToShow();
    for (QAction* a : main->LanguageMenu()->actions())
        EXPECT_EQ(a->isChecked(), a->text() == "Deutsch") << a->text().toStdString();

    // Without a pack loaded it can only take effect at the next start.
    AppLanguage = nullptr;
    // The choice is stored all the same, and the message comes in the built-in English. The count
    // of 2 below includes the German message from before.
    main->ChooseLanguage("French.lpk");
    EXPECT_EQ(QSettings("Nelvo", "Nelvo").value("Language").toString(), "French.lpk");
    ASSERT_EQ(sink.count(Icon::Information), 2);
    EXPECT_TRUE(sink.messages.back().text.contains("starts again"));
}

TEST_F(MainWindowMenu, APackWithoutANameOfItsOwnGoesByItsFileName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bin = qEnvironmentVariable("NELVO_BIN_DIR");
    ASSERT_TRUE(QFile::copy(QDir(bin).filePath("German.lpk"), folder.filePath("German.lpk")));
    // The first three have no usable name: no entry, only blanks, and a value that cannot be read.
    // Each is shown as its file name without the ending. The fourth has its ampersand doubled, as
    // Qt would take a single one for a key letter and not draw it.
    const struct {
        const char* file;
        const char* content;
        const char* shown;
    } packs[] = {
        {"Plain.lpk", "[Constants]\r\nLocale = \"en\"\r\n", "Plain"},
        {"Blank.lpk", "[Constants]\r\nLanguageName = \"  \"\r\n", "Blank"},
        {"Broken.lpk", "[Constants]\r\nLanguageName = (\r\n", "Broken"},
        {"Rock.lpk", "[Constants]\r\nLanguageName = \"Rock & Roll\"\r\n", "Rock && Roll"},
    };
    for (const auto& p : packs) {
        QFile f(folder.filePath(p.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile is destroyed at the end of each round, which writes out and closes the pack
        // before the menu reads it.
        f.write(p.content);
    }
    main->setProgramFolder(folder.path());
    emit main->LanguageMenu()->aboutToShow();
    // Keyed by file name, so the order in the menu does not matter. A pack that is not listed
    // gives an empty string, which matches none of the expected texts.
    QMap<QString, QString> shown;
    for (QAction* a : main->LanguageMenu()->actions())
        shown[a->data().toString()] = a->text();
    EXPECT_EQ(shown.value("German.lpk"), "Deutsch");
    for (const auto& p : packs)
        EXPECT_EQ(shown.value(p.file), p.shown) << p.file;
}

TEST_F(MainWindowMenu, TheAboutMessageIsWhollyInThePacksLanguage)
{
    clsLanguage language;
    ASSERT_TRUE(language.LoadLanguagePack(QDir(qEnvironmentVariable("NELVO_BIN_DIR")).filePath("German.lpk")));
    AppLanguage = &language;
    main->About();
    // The picture shows the credit alone, and the same sentence closes the About message on a line
    // of its own.
    main->PictureClicked();
    ASSERT_EQ(sink.count(Icon::Information), 2);
    EXPECT_TRUE(sink.messages[0].text.endsWith("\nEin Spiel von den Nelvo-Entwicklern")) << sink.messages[0].text.toStdString();
    EXPECT_EQ(sink.messages[1].text, "Ein Spiel von den Nelvo-Entwicklern");
}

TEST_F(MainWindowMenu, TheRollSpeedAndTheComputerPauseAreStored)
{
    main->setRollSpeed(0);
    EXPECT_EQ(QSettings("Nelvo", "Nelvo").value("RollSpeed").toInt(), 0);
    main->setComputerPause(frmMain::PauseLong);
    EXPECT_EQ(QSettings("Nelvo", "Nelvo").value("ComputerPause").toInt(), 2);
    // Made after both values were stored, so its ticks and its pause can only come from the
    // settings. Speed 0 has to tick "&Without animation", and the stored 2 has to tick "&Long".
    frmMain second;
    QStringList checked;
    for (QAction* top : second.MenuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->menu())
                for (QAction* b : a->menu()->actions())
                    if (b->isChecked())
                        checked << a->text() + ": " + b->text();
    EXPECT_EQ(checked, (QStringList{"&Roll speed: &Without animation", "&Computer pause: &Long"}));
    EXPECT_EQ(second.computerPause(), frmMain::PauseLong);
}

} // namespace

// Start-up and shutdown: the language pack chosen from the setting or the
// folder, the order of start-up as a plug-in sees it, the command line, the
// way back from the main window, and QuitGame closing everything.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "game/clsGame.h"
#include "game/PluginLoader.h"
#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "windows/clsForms.h"
#include "windows/clsNetWindows.h"
#include "windows/frmChat.h"
#include "windows/frmDebug.h"
#include "windows/frmNetGame.h"
#include "windows/frmMain.h"
#include "windows/frmPlayers.h"
#include "windows/modFormText.h"
#include "windows/modMain.h"
#include "WindowTestHelpers.h"

namespace {

TEST(ChooseLanguagePack, TheStoredNameWinsOverTheFirstPack)
{
    const QStringList two{"A.lpk", "B.lpk"};
    const struct {
        QVariant packs, stored;
        const char* expected;
    } cases[] = {
        {two, {}, "A.lpk"},
        {two, "B.lpk", "B.lpk"},
        {two, "", "A.lpk"},
        {QStringList(), {}, ""},
        {QVariant(), {}, ""},
        {QVariant(), "Mine.lpk", "Mine.lpk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modMain::ChooseLanguagePack(c.packs, c.stored), c.expected) << c.stored.toString().toStdString();
}

TEST(ReadCommandLine, DebugIsTheFirstWordOfAnyPiece)
{
    const struct {
        const char* line;
        bool debug;
    } cases[] = {
        {"/debug", true}, {"debug", true}, {"x/debug", true}, {"/debug now", true},
        {"/Debug", false}, {"", false}, {"debugger", false}, {"x debug", false}, {"\"/debug\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modMain::ReadCommandLine(c.line).debug, c.debug) << c.line;

    const modMain::CommandLine line = modMain::ReadCommandLine("a b//c");
    ASSERT_EQ(line.pieces.size(), 2);
    EXPECT_EQ(line.pieces[0], QStringList({"a", "b"}));
    EXPECT_EQ(line.pieces[1], QStringList({"c"}));
}

// A program folder with two packs, a game type and a plug-in.
struct StartUp : ::testing::Test {
    QTemporaryDir folder, config;
    int ended = 0;
    windowtest::RecordingSink sink;

    // Start-up, with the game's messages recorded instead of shown.
    void start(const QString& commandLine = QString())
    {
        modMain::Start(folder.path(), commandLine);
        if (modMain::Game())
            modMain::Game()->setMessageSink(&sink);
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid() && config.isValid());
        windowtest::installModalWatchdog();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        const QDir bin(qEnvironmentVariable("NELVO_BIN_DIR"));
        ASSERT_TRUE(QFile::copy(bin.filePath("English.lpk"), folder.filePath("A.lpk")));
        ASSERT_TRUE(QFile::copy(bin.filePath("German.lpk"), folder.filePath("B.lpk")));
        ASSERT_TRUE(QDir(folder.path()).mkdir("Plugins"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURE_ALPHA), folder.filePath("Plugins/Alpha.so")));
        modMain::setEndProcess([this] { ++ended; });
    }
    void TearDown() override
    {
        modMain::QuitGame();
        modFormText::ApplyLocale(QString()); // Qt's texts in English again for the next test
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).clear();
        modMain::setEndProcess({});
    }
    void store(const QString& pack) { QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).setValue("Language", pack); }
};

TEST_F(StartUp, WithoutASettingTheFirstPackIsLoaded)
{
    start();
    EXPECT_EQ(modMain::LanguagePack(), "A.lpk");
    EXPECT_EQ(AppLanguage.data(), modMain::Game()->Language());
    EXPECT_EQ(modMain::StartDialog()->windowTitle(), "Start game");
}

TEST_F(StartUp, TheStoredPackWinsAndAMissingOneFallsBackToTheFirst)
{
    store("B.lpk");
    start();
    EXPECT_EQ(modMain::LanguagePack(), "B.lpk");
    EXPECT_EQ(modMain::StartDialog()->windowTitle(), "Spiel starten");
    modMain::QuitGame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    store("Gone.lpk");
    start();
    EXPECT_EQ(modMain::LanguagePack(), "A.lpk");
}

// Qt's own buttons read in the pack's language: the Cancel of a message box
// and of the name prompt, from the moment start-up has loaded the pack.
TEST_F(StartUp, QtsOwnButtonsFollowThePacksLocale)
{
    auto cancelOfABox = [] {
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    };
    store("B.lpk");
    start();
    EXPECT_EQ(AppLanguage->Constant("Locale"), "de");
    EXPECT_EQ(cancelOfABox(), "Abbrechen");
    QString prompt;
    windowtest::onNextModal([&prompt](QWidget* w) {
        if (auto* box = w->findChild<QDialogButtonBox*>())
            prompt = box->button(QDialogButtonBox::Cancel)->text();
        w->close();
    });
    modMain::StartDialog()->AddPlayerClicked();
    EXPECT_EQ(prompt, "Abbrechen");

    // Every shipped pack names a locale that Qt has its texts for.
    const struct {
        const char* pack;
        const char* cancel;
    } packs[] = {{"English.lpk", "Cancel"},   {"German.lpk", "Abbrechen"}, {"French.lpk", "Annuler"},
                 {"Italian.lpk", "Annulla"}, {"Spanish.lpk", "Cancelar"}};
    const QDir bin(qEnvironmentVariable("NELVO_BIN_DIR"));
    for (const auto& p : packs) {
        clsLanguage pack;
        ASSERT_TRUE(pack.LoadLanguagePack(bin.filePath(p.pack)));
        EXPECT_TRUE(modFormText::ApplyLocale(pack.Constant("Locale"))) << p.pack;
        EXPECT_EQ(cancelOfABox(), p.cancel) << p.pack;
    }
    // A language Qt has no texts for leaves the English ones.
    EXPECT_FALSE(modFormText::ApplyLocale("xx"));
    EXPECT_EQ(cancelOfABox(), "Cancel");
}

// The next start brings back the players of the start dialog, the computer
// players with their levels, and where the windows were; a place on no
// screen is not taken.
TEST_F(StartUp, ThePlayersAndTheWindowPlacesComeBackAtTheNextStart)
{
    start();
    EXPECT_TRUE(modMain::StartDialog()->PlayerNames().isEmpty());
    modMain::StartDialog()->setPlayerNames({"Ann", "Bob", "Alexandra Konstantinopoulou-Papadimitriou of the Seven Islands"},
                                           {"", "expert"});
    modMain::StartDialog()->move(123, 77);
    modMain::MainWindow()->show();
    modMain::MainWindow()->move(300, 90);
    const QPoint startDialog = modMain::StartDialog()->pos(), mainWindow = modMain::MainWindow()->pos();
    modMain::QuitGame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    start();
    EXPECT_EQ(modMain::StartDialog()->PlayerNames(),
              QStringList({"Ann", "Bob", "Alexandra Konstantinopoulou-Papadimitriou of the Seven Islands"}));
    // Bob is a computer player still, of his level.
    EXPECT_EQ(modMain::StartDialog()->PlayerLevelNames(), QStringList({"", "expert", ""}));
    EXPECT_EQ(modMain::StartDialog()->pos(), startDialog);
    EXPECT_EQ(modMain::MainWindow()->pos(), mainWindow);
    modMain::QuitGame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).setValue("Windows/frmPlayers", QPoint(-90000, -90000));
    start();
    EXPECT_NE(modMain::StartDialog()->pos(), QPoint(-90000, -90000));
}

TEST_F(StartUp, EndsWithTheStartDialogOnScreenAndEverythingWired)
{
    start("x/debug");
    frmPlayers* players = modMain::StartDialog();
    frmMain* main = modMain::MainWindow();
    clsGame* game = modMain::Game();
    ASSERT_TRUE(players && main && game);
    EXPECT_TRUE(players->isVisible());
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->Game(), game);
    EXPECT_EQ(game->Form(), main);
    EXPECT_EQ(game->DataBase(), main->Board()->Lines());
    EXPECT_EQ(players->windowIcon().cacheKey(), main->windowIcon().cacheKey());
    EXPECT_TRUE(modMain::StartCommandLine().debug);

    // The plug-in was initialised with the game, which already held the sheet.
    ASSERT_EQ(modMain::Plugins()->Count(), 1);
    QObject* plugin = modMain::Plugins()->Item("Alpha");
    EXPECT_EQ(plugin->property("initializedWith").value<QObject*>(), game);
    EXPECT_TRUE(plugin->property("sawDataBase").toBool());

    // Scripts reach the plug-ins and the windows.
    EXPECT_EQ(game->Script()->ScriptPlugins(), modMain::Plugins());
    auto* forms = qobject_cast<clsForms*>(game->Script()->ScriptForms());
    ASSERT_TRUE(forms);
    EXPECT_EQ(forms->Item("FRMPLAYERS"), players);
    EXPECT_EQ(forms->Item(0), main);
    const QVariant name = game->Script()->Execute(
        "s = \"\"\r\nFor Each p In Game.Script.ScriptPlugins\r\ns = s & p.Name & \",\"\r\nNext\r\n"
        "Value = s & Game.Script.ScriptPlugins.Item(\"alpha\").Name & Game.Script.ScriptForms.Count",
        QVariant());
    // The windows: main, start game dialog, net game, main chat and debug.
    EXPECT_EQ(name.toString(), "Alpha,Alpha5") << game->Script()->lastErrorText().toStdString();
    EXPECT_TRUE(sink.messages.empty());
}

// The network windows come after the start game dialog; the debug window
// only when the command line asks, and then before the dialog is shown.
TEST_F(StartUp, TheDebugWindowIsUpBeforeTheStartDialogShows)
{
    struct Watch : QObject {
        bool debugUp = false, seen = false;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == "frmPlayers" && !seen) {
                seen = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    debugUp |= w->objectName() == "frmDebug" && w->isVisible();
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    start("/debug");
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(watch.seen);
    EXPECT_TRUE(watch.debugUp);
    clsNetWindows* net = modMain::NetWindows();
    ASSERT_TRUE(net && net->DebugWindow());
    EXPECT_EQ(net->DebugWindow()->NetGame(), modMain::Game()->NetGame());
    const QList<QWidget*> forms = modMain::Forms()->forms();
    ASSERT_GE(forms.size(), 5);
    EXPECT_EQ(forms[1], modMain::StartDialog());
    EXPECT_EQ(forms[2], net->NetGameWindow());
    EXPECT_EQ(forms[3], net->MainChat());
    EXPECT_EQ(forms[4], net->DebugWindow());
    EXPECT_EQ(net->NetGameWindow()->windowIcon().cacheKey(), modMain::MainWindow()->windowIcon().cacheKey());
    modMain::QuitGame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const char* line : {"", "/Debug", "x debug"}) {
        start(line);
        EXPECT_FALSE(modMain::NetWindows()->DebugWindow()) << line;
        modMain::QuitGame();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Start net game swaps the dialog for the net game window; closing that
// window ends the network game and brings the dialog back. The shutdown
// closes the network windows without bringing anything back.
TEST_F(StartUp, TheNetGameWindowOpensFromTheStartDialogAndLeadsBackToIt)
{
    start();
    frmPlayers* players = modMain::StartDialog();
    QPointer<frmNetGame> net = modMain::NetWindows()->NetGameWindow();
    QPointer<frmChat> chat = modMain::NetWindows()->MainChat();
    QTest::mouseClick(players->cmdStartNet, Qt::LeftButton);
    EXPECT_TRUE(net->isVisible());
    EXPECT_FALSE(players->isVisible());
    net->txtName->setText("Host");
    net->txtPort->setText("0");
    QTest::mouseClick(net->cmdListen, Qt::LeftButton);
    ASSERT_TRUE(modMain::Game()->NetGame()->PrimarySocket());
    EXPECT_TRUE(chat->isVisible());
    net->close();
    EXPECT_TRUE(players->isVisible());
    EXPECT_FALSE(modMain::Game()->NetGame()->PrimarySocket());

    QTest::mouseClick(players->cmdStartNet, Qt::LeftButton);
    modMain::QuitGame();
    EXPECT_FALSE(net && net->isVisible());
    EXPECT_FALSE(chat && chat->isVisible());
    EXPECT_FALSE(players->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(net);
    EXPECT_FALSE(chat);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(StartUp, ClosingTheMainWindowBringsBackTheStartDialog)
{
    start();
    frmPlayers* players = modMain::StartDialog();
    players->hide();
    modMain::MainWindow()->show();
    modMain::MainWindow()->close();
    EXPECT_TRUE(players->isVisible());
    EXPECT_TRUE(modMain::Running());
    EXPECT_EQ(ended, 0);
}

TEST_F(StartUp, ClosingTheStartDialogShutsEverythingDown)
{
    start();
    QPointer<frmPlayers> players = modMain::StartDialog();
    QPointer<frmMain> main = modMain::MainWindow();
    QPointer<clsGame> game = modMain::Game();
    QPointer<QObject> plugin = modMain::Plugins()->Item(1);
    main->show();

    players->close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(modMain::Running());
    EXPECT_FALSE(game);
    EXPECT_FALSE(plugin);
    EXPECT_FALSE(AppLanguage);
    EXPECT_FALSE(main && main->isVisible()) << "the main window closed without bringing the dialog back";
    EXPECT_FALSE(players && players->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(players);
    EXPECT_FALSE(main);

    modMain::QuitGame();
    EXPECT_EQ(ended, 1) << "a second shutdown does nothing";
}

// The shutdown may come while the dice roll (a script's Quit, run from the
// throw's pause): the throw stops and nothing touches the released game.
TEST_F(StartUp, AShutdownWhileTheDiceRollIsSafe)
{
    ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("NELVO_BIN_DIR")).filePath("Classic.gtf"),
                            folder.filePath("Classic.gtf")));
    start();
    frmPlayers* players = modMain::StartDialog();
    players->UpdateComboBox();
    players->lstPlayers->addItems({"Ann", "Bob"});
    players->StartClicked();
    frmMain* main = modMain::MainWindow();
    ASSERT_TRUE(main->isVisible());
    main->setThrowPause(2);
    QTimer::singleShot(10, [] { modMain::Game()->Script()->Quit(); });
    QTest::mouseClick(main->ThrowButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(modMain::Running());
    EXPECT_EQ(ended, 1);
}

// A script's Quit waits until the script has finished.
TEST_F(StartUp, QuitFromAScriptShutsDownAfterTheScript)
{
    start();
    clsGame* game = modMain::Game();
    game->Script()->Quit();
    EXPECT_TRUE(modMain::Running());
    QTest::qWait(20);
    EXPECT_FALSE(modMain::Running());
    EXPECT_EQ(ended, 1);
}

} // namespace

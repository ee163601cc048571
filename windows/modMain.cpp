#include "windows/modMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <cstdio>

#include "game/clsGame.h"
#include "game/PluginLoader.h"
#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "support/clsFileSystem.h"
#include "support/modStrings.h"
#include "support/ProgramFolders.h"
#include "windows/clsForms.h"
#include "windows/clsNetWindows.h"
#include "windows/frmChat.h"
#include "windows/frmDebug.h"
#include "windows/frmNetGame.h"
#include "windows/frmMain.h"
#include "windows/frmPlayers.h"
#include "windows/MessageBoxSink.h"
#include "windows/modFormText.h"
#include "windows/modPictures.h"

namespace modMain {
namespace {

struct State {
    bool running = false;
    bool quitting = false;
    QPointer<clsGame> game;
    QPointer<frmMain> main;
    QPointer<frmPlayers> players;
    QPointer<clsNetWindows> netWindows;
    QPointer<PluginLoader> plugins;
    QPointer<clsForms> forms;
    QString languagePack;
    CommandLine commandLine;
};

State& state()
{
    static State s;
    return s;
}

MessageBoxSink& boxes()
{
    static MessageBoxSink sink;
    return sink;
}

std::function<void()>& endProcess()
{
    static std::function<void()> end;
    return end;
}

void report(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Loads the chosen pack; a stored name whose file cannot be read falls back
// to the folder's first pack, so a stale setting still gives texts.
void loadLanguage(clsLanguage* language, const QString& folder)
{
    const QVariant packs = nelvo::dataFileNames(folder, QStringLiteral("*.lpk"));
    const QVariant stored = QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).value(QStringLiteral("Language"));
    const QString name = ChooseLanguagePack(packs, stored);
    if (name.isEmpty()) {
        report(QStringLiteral("No language pack in %1: the windows keep their built-in texts").arg(folder));
        return;
    }
    if (language->LoadLanguagePack(nelvo::dataFile(folder, name))) {
        state().languagePack = name;
        return;
    }
    const QString fallback = ChooseLanguagePack(packs, QVariant());
    if (!fallback.isEmpty() && fallback != name && language->LoadLanguagePack(nelvo::dataFile(folder, fallback))) {
        report(QStringLiteral("Language pack %1 not found; %2 loaded instead").arg(name, fallback));
        state().languagePack = fallback;
    }
}

// What scripts reach beside the game: the open windows, the plug-ins and
// the shutdown. Quit waits for the event loop, since the script that calls
// it runs inside the game that the shutdown releases.
// What the next start brings back: the players of the start dialog and
// where the player left the windows. A place that is on no screen any more
// is not taken, so a window never opens out of sight.
const char* const LastPlayersKey = "LastPlayers";
// Beside each name, the computer player's level ("" for a person); a
// setting written before there were computer players has none.
const char* const LastLevelsKey = "LastPlayerLevels";
QString placeKey(const QWidget* w) { return QStringLiteral("Windows/") + w->objectName(); }

void restoreSession(frmMain* main, frmPlayers* players)
{
    const QSettings settings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo"));
    players->setPlayerNames(settings.value(QLatin1String(LastPlayersKey)).toStringList(),
                            settings.value(QLatin1String(LastLevelsKey)).toStringList());
    for (QWidget* w : {static_cast<QWidget*>(main), static_cast<QWidget*>(players)}) {
        const QVariant place = settings.value(placeKey(w));
        if (place.isValid() && QGuiApplication::screenAt(place.toPoint()))
            w->move(place.toPoint());
    }
}

void saveSession(frmMain* main, frmPlayers* players)
{
    QSettings settings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo"));
    if (players) {
        settings.setValue(QLatin1String(LastPlayersKey), players->PlayerNames());
        settings.setValue(QLatin1String(LastLevelsKey), players->PlayerLevelNames());
        settings.setValue(placeKey(players), players->pos());
    }
    // A window never shown has no place of the player's choosing.
    if (main && main->windowHandle())
        settings.setValue(placeKey(main), main->pos());
}

void setScriptHooks()
{
    clsScript::Hooks hooks;
    hooks.forms = [] { return static_cast<QObject*>(state().forms.data()); };
    hooks.plugins = [] { return static_cast<QObject*>(state().plugins.data()); };
    hooks.quit = [] { QTimer::singleShot(0, qApp, [] { QuitGame(); }); };
    clsScript::setHooks(std::move(hooks));
}

} // namespace

QString ChooseLanguagePack(const QVariant& Packs, const QVariant& Stored)
{
    if (Stored.isValid() && !Stored.toString().isEmpty())
        return Stored.toString();
    const QStringList packs = Packs.toStringList();
    return packs.isEmpty() ? QString() : packs.first();
}

CommandLine ReadCommandLine(const QString& Text)
{
    CommandLine line;
    try {
        for (const QString& piece : modStrings::SplitText(Text, QLatin1Char('/'))) {
            if (piece.isEmpty())
                continue;
            const QStringList words = modStrings::SplitText(piece, QLatin1Char(' '));
            line.pieces.append(words);
            if (!words.isEmpty() && words.first() == QLatin1String("debug"))
                line.debug = true;
        }
    } catch (const vbs::Error&) {
        report(QStringLiteral("The command line is too long; it is ignored"));
        return {};
    }
    return line;
}

void Start(const QString& ProgramFolder, const QString& CommandLine)
{
    State& s = state();
    if (s.running)
        return;
    s = State();
    const QString folder = clsFileSystem().ValidPath(ProgramFolder);

    // The platform's common controls need no initialising here.

    auto* game = new clsGame;
    s.game = game;
    game->setMessageSink(&boxes());

    loadLanguage(game->Language(), folder);
    AppLanguage = game->Language();
    if (!modFormText::ApplyLanguageLocale())
        report(QStringLiteral("No Qt translation for the language pack's locale: Qt's own buttons stay English"));

    s.forms = new clsForms;
    auto* main = new frmMain;
    s.main = main;
    main->setProgramFolder(folder);
    s.forms->add(main);
    main->setGame(game);
    game->setForm(main);
    auto* players = new frmPlayers(main);
    s.players = players;
    s.forms->add(players);
    players->setWindowIcon(main->windowIcon());
    players->setProgramFolder(folder);
    restoreSession(main, players);
    // The net game window (with the main window's icon) and the main chat window.
    auto* netWindows = new clsNetWindows(game, main, players);
    s.netWindows = netWindows;
    s.forms->add(netWindows->NetGameWindow());
    s.forms->add(netWindows->MainChat());

    QObject::connect(main, &frmMain::Closed, players, [players] {
        players->show();
        players->raise();
        players->activateWindow();
    });
    QObject::connect(players, &frmPlayers::Closed, players, [] { QuitGame(); });

    main->InitializeControls();

    s.plugins = new PluginLoader;
    setScriptHooks();
    s.plugins->Load(nelvo::pluginFolder(folder), game);
    main->setPlugins(s.plugins);

    s.commandLine = ReadCommandLine(CommandLine);
    if (s.commandLine.debug)
        s.forms->add(netWindows->OpenDebug());

    s.running = true;
    players->show();
}

void QuitGame()
{
    State& s = state();
    if (!s.running || s.quitting)
        return;
    s.quitting = true;
    saveSession(s.main, s.players);
    if (s.main)
        s.main->setShuttingDown(true);
    if (s.players)
        s.players->setShuttingDown(true);
    if (s.netWindows)
        s.netWindows->setShuttingDown(true);

    // The game and what holds on to it: the main window's reference, the
    // plug-ins, the program-wide language reference, the script hooks.
    const QList<QWidget*> forms = s.forms ? s.forms->forms() : QList<QWidget*>();
    if (s.main)
        s.main->setGame(nullptr);
    if (s.plugins) {
        s.plugins->Release();
        delete s.plugins.data();
    }
    clsScript::setHooks({});
    AppLanguage = nullptr;
    delete s.game.data();

    // Every window, in the order they were made; then whatever else is up.
    for (QWidget* w : forms)
        if (w)
            w->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    for (QWidget* w : forms)
        if (w)
            w->deleteLater();
    delete s.netWindows.data();
    delete s.forms.data();

    s = State();
    if (endProcess())
        endProcess()();
    else
        QCoreApplication::quit();
}

void setEndProcess(std::function<void()> End) { endProcess() = std::move(End); }

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nelvo"));
    // Matches the installed desktop entry, so the desktop shows its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nelvo.Nelvo"));
    QApplication::setWindowIcon(modPictures::AppIcon());
    // The program ends through QuitGame only: between a game and the start
    // game dialog there are moments with no window on screen.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    Start(clsGame::programFolder(), arguments.join(QLatin1Char(' ')));
    return app.exec();
}

bool Running() { return state().running; }
clsGame* Game() { return state().game; }
frmMain* MainWindow() { return state().main; }
frmPlayers* StartDialog() { return state().players; }
clsNetWindows* NetWindows() { return state().netWindows; }
PluginLoader* Plugins() { return state().plugins; }
clsForms* Forms() { return state().forms; }
QString LanguagePack() { return state().languagePack; }
const CommandLine& StartCommandLine() { return state().commandLine; }

} // namespace modMain

#pragma once
// Start-up and shutdown. Main creates the one game object, picks and loads
// the language pack, creates the main window, the start game dialog and the
// network game's windows, hands the main window's controls to the game,
// loads the plug-ins, reads the command line (opening the debug window when
// it asks for it) and shows the start game dialog. QuitGame releases the
// game and closes every window; the program then ends.
//
// The language pack is the file named by the per-user setting "Language"
// (QSettings("Nelvo", "Nelvo"), top-level key, which Qt keeps in [General]),
// or else the first "*.lpk" file of the program's folder. The program never
// writes that setting. Beside it the shutdown keeps the start dialog's
// players ("LastPlayers", with the computer players' levels beside them in
// "LastPlayerLevels") and the places of the main window and the start
// dialog ("Windows/<name>"), which the next start brings back.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class clsForms;
class clsGame;
class clsNetWindows;
class frmMain;
class frmPlayers;
class PluginLoader;

namespace modMain {

// The program's entry point: the application object, start-up, the event loop.
int Main(int argc, char** argv);

// Start-up without the event loop: returns once the start game dialog is on
// screen. ProgramFolder holds the packs, the game types and "Plugins";
// CommandLine is the text after the program's name.
void Start(const QString& ProgramFolder, const QString& CommandLine);

// The shutdown: releases the plug-ins and the game, closes every window in
// the order they were made, then ends the process. Safe to call twice.
void QuitGame();

// What QuitGame does last; ends the event loop unless set (tests set it).
void setEndProcess(std::function<void()> End);

// The pack start-up loads: the stored name, else the first of Packs (what
// EnumLanguagePacks gave: a string list, or invalid for no list). Empty
// when there is neither.
QString ChooseLanguagePack(const QVariant& Packs, const QVariant& Stored);

// The command line split into pieces at every "/" (outside double quotes),
// each non-empty piece into words at every blank.
struct CommandLine {
    QList<QStringList> pieces;
    // A piece whose first word is exactly "debug" asks for the debug window.
    bool debug = false;
};
CommandLine ReadCommandLine(const QString& Text);

// The state start-up made; null before Start and after QuitGame.
bool Running();
clsGame* Game();
frmMain* MainWindow();
frmPlayers* StartDialog();
// The network game's windows: the net game window, the chats, the debug window.
clsNetWindows* NetWindows();
PluginLoader* Plugins();
clsForms* Forms();
// The file name of the language pack that was loaded (empty: none).
QString LanguagePack();
// The command line as read at start-up.
const CommandLine& StartCommandLine();

} // namespace modMain

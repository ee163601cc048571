#pragma once
// The start game dialog: the player names, the game type, whether throws
// left over at the end of a turn are saved, and the buttons to edit the
// list, to open the game type editor and to start a game. It is hidden while
// a game is played; closing it ends the program.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "strategy/clsStrategy.h"

class clsGame;
class frmGameType;
class frmMain;
class QComboBox;
class QListWidget;
class QPushButton;

class frmPlayers : public QWidget {
    Q_OBJECT
public:
    // Main is the window the local game is played in; it holds the game.
    explicit frmPlayers(frmMain* Main, QWidget* parent = nullptr);
    ~frmPlayers() override;

    // The folder whose game type files are offered; the program's own by default.
    QString ProgramFolder() const { return folder_; }
    void setProgramFolder(const QString& Folder);

    // Fills the game type list again with the "*.gtf" files of the folder.
    Q_INVOKABLE void UpdateComboBox();

    // The button handlers; not invokable, so scripts cannot press them.
    void AddPlayerClicked();
    // Adds a computer player of the level chosen beside the button, named
    // "Computer" (numbered when the name is taken).
    void AddComputerClicked();
    void ClearClicked();
    void StartClicked();
    void AddTypeClicked();
    void EditTypeClicked();
    void StartNetClicked();

    // The game type editor while it is open.
    frmGameType* Editor() const;

    // The players in the list, whole names in list order.
    QStringList PlayerNames() const;
    // Fills the list with Names in place of what it held. Levels, by index,
    // names the computer players' levels ("easy", "medium", "expert");
    // anything else, or no entry, is a person.
    void setPlayerNames(const QStringList& Names, const QStringList& Levels = {});
    // Each player's level in list order: Person for a person.
    QList<ComputerLevel> PlayerLevels() const;
    // The same as names, as setPlayerNames takes them ("" for a person).
    QStringList PlayerLevelNames() const;
    // The level texts in the list and the level choice in the pack's language.
    void ApplyLevelTexts();

    // A level in the pack's language ("Expert").
    static QString LevelText(ComputerLevel Level);

    // While set, closing the dialog does not start the shutdown again.
    void setShuttingDown(bool value) { shuttingDown_ = value; }

    QListWidget* lstPlayers;
    QComboBox* cmbGameTypes;
    QComboBox* cmbSaveThrows;
    QPushButton* cmdEditType;
    QPushButton* cmdAdd;
    QPushButton* cmdStart;
    QPushButton* cmdAddType;
    QPushButton* cmdClear;
    QPushButton* cmdStartNet;
    QPushButton* cmdAddComputer;
    QComboBox* cmbComputerLevel;

signals:
    // The user closed the dialog: the program shuts down.
    void Closed();
    // Start net game was pressed (the net game window answers it).
    void NetGameRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addPlayerName(const QString& name, ComputerLevel level = ComputerLevel::Person);
    void showItem(int row);
    clsGame* game() const;
    QString gameTypePath() const;
    void openEditor(const QString& Reference);
    void showError(const QString& text);
    void updateEnabled();

    QPointer<frmMain> main_;
    QPointer<frmGameType> editor_;
    QString folder_;
    bool shuttingDown_ = false;
};

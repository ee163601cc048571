#pragma once
// The window a game is played in: the score board on the left, the title
// picture at the top right, the dice below it and the throw button under the
// dice. Its handlers turn clicks into the turn's actions (clsTurn): throw,
// hold a die, enter a score by a click on the sheet. The window follows the
// board's size when a new sheet is built.

#include <QPointer>
#include <QWidget>

#include "game/clsGame.h"
#include "strategy/clsStrategy.h"

class clsTurn;
class PluginLoader;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QPushButton;
class QTimer;
class usrBoard;
class usrDices;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The widest a player's column gets; a longer name ends in an ellipsis.
    static constexpr int MostColumnWidth = 112;

    // The game object; the window listens to its PlayerChanged. Null clears it.
    Q_INVOKABLE clsGame* Game() const { return game_; }
    void setGame(clsGame* game);

    // Hands the board's sheet, the board and the dice control's dice to the game.
    Q_INVOKABLE void InitializeControls();

    // Widens the label column and the player columns of a new sheet where
    // the board's font needs more room than the designed 73 and 40 pixels
    // (within reason), then lets the board take its size again. Run after
    // NewGame.
    Q_INVOKABLE void FitSheet();

    // The player's actions, as the controls' events call them. Not invokable:
    // game type code must not throw or enter from inside a preview. Each does
    // nothing when the current player is not played at this computer.
    void ThrowClicked();
    void DiceClicked(int DiceIndex);
    void CellClicked(int LineIndex, int CellIndex);
    void PictureClicked();

    // Keyboard play: the digits hold or release a die, Space throws, the
    // arrow keys move a frame over the current player's open categories and
    // Return enters the framed one (Return throws while none is framed or
    // the player has not thrown yet).
    void MoveHighlight(int Step);
    void ReturnPressed();

    // The menu's commands. A new game keeps the players and the game type
    // (asking first while a game is under way); undo takes back the last
    // entry; neither is offered in a network game, whose windows start and
    // run it. ChooseLanguage stores the pack as the "Language" setting and
    // applies it to the open windows.
    // Undo with computer players goes back to the last entry a person made:
    // the computer players' entries after it are taken back with it.
    void NewGameClicked();
    void UndoClicked();
    void ChooseLanguage(const QString& PackFile);
    void setRollSpeed(int Milliseconds);
    void HowToPlay();
    void About();

    // Computer players. Their turns are played here, step by step on a
    // timer, through the same turn actions as a person's clicks: each
    // held die turns yellow on its own, the dice roll as usual, and a pause
    // comes before the entry. A person's clicks, keys and undo do nothing
    // meanwhile. The pause between the steps is a setting.
    enum ComputerPause { PauseNone = 0, PauseShort = 1, PauseLong = 2 };
    void setComputerPause(int Pause);
    int computerPause() const { return cpuPause_; }
    // True while the turn is a computer player's who is played here.
    bool IsComputerTurn() const;
    // Looks again whether a computer player has the turn (his level was
    // given back after the roster changed, say) and lets him go on.
    void ResumeComputer();
    clsStrategy* Strategy() const { return strategy_; }

    // What Expert would do now, best choices first with the final score each
    // is expected to bring, shown over the foot of the title picture; the
    // dice to hold are outlined and a category to enter framed. It never acts.
    // Offered in a person's turn once he has thrown.
    void HintClicked();
    bool CanHint() const;
    QString HintText() const;
    // The dice the shown hint holds (one per die); empty when none is shown.
    QList<bool> HintedDice() const { return hintHold_; }

    // The menu bar, the area below it that holds the board, picture, dice
    // and throw button at their designed positions, and the status line.
    // Where the language packs are listed and loaded from (the program's
    // folder unless set).
    void setProgramFolder(const QString& Folder) { folder_ = Folder; }
    // The loaded plug-ins, where the menu finds the high-score table.
    void setPlugins(PluginLoader* Plugins);

    QMenuBar* MenuBar() const { return menuBar_; }
    QWidget* ClientArea() const { return client_; }
    QStatusBar* StatusBar() const { return status_; }
    QString StatusText() const;
    QAction* UndoAction() const { return actUndo_; }
    QAction* HintAction() const { return actHint_; }
    QLabel* HintLabel() const { return lblHint_; }
    QAction* NewGameAction() const { return actNew_; }
    QMenu* LanguageMenu() const { return menuLanguage_; }

    // How long the dice rest at each value of a throw (25 ms) before pending
    // events run; tests shorten it.
    void setThrowPause(int Milliseconds) { pauseMs_ = Milliseconds; }

    // While set, closing the window does not return to the start game dialog.
    void setShuttingDown(bool value) { shuttingDown_ = value; }

    usrBoard* Board() const { return board_; }
    usrDices* Dices() const { return dices_; }
    QLabel* Picture() const { return picNelvo_; }
    QPushButton* ThrowButton() const { return cmdThrow_; }
    clsTurn* Turn() const;

    // The author credit shown after the "MadeBy" text.
    static QString AuthorCredit();

signals:
    // The player closed the window: the start game dialog comes back.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool playedHere() const;
    void onPlayerChanged();
    void onBoardResized();
    void updateThrowButton();
    void addKeys();
    void addMenus();
    void applyTexts();
    void updateCommands();
    void fillLanguageMenu();
    void throwNow();
    bool enterNow(int LineIndex, int CellIndex);
    // The computer player's next step: computed when no plan is pending,
    // else the plan's next action.
    void computerStep();
    void scheduleComputer(int Milliseconds);
    void cancelComputer();
    int computerDelay(int Step) const;
    void clearHint();
    void placeHint();
    void noteNewGame();

    QPointer<clsGame> game_;
    QPointer<clsTurn> turn_;
    usrBoard* board_;
    usrDices* dices_;
    QLabel* picNelvo_;
    QPushButton* cmdThrow_;
    QMenuBar* menuBar_;
    QWidget* client_;
    QStatusBar* status_;
    QLabel* lblStatus_;
    QMenu *menuGame_ = nullptr, *menuSettings_ = nullptr, *menuHelp_ = nullptr, *menuLanguage_ = nullptr,
          *menuSpeed_ = nullptr;
    QAction *actNew_ = nullptr, *actUndo_ = nullptr, *actHighScores_ = nullptr, *actQuit_ = nullptr,
            *actHowTo_ = nullptr, *actAbout_ = nullptr;
    QActionGroup* speeds_ = nullptr;
    QMenu* menuCpuPause_ = nullptr;
    QActionGroup* cpuPauses_ = nullptr;
    QAction* actHint_ = nullptr;
    QPointer<clsStrategy> strategy_;
    QTimer* cpuTimer_ = nullptr;
    // The computer player's plan for the dice as they lie: the dice to click
    // one by one, then a throw or an entry of line.
    struct Plan {
        bool active = false;
        QList<int> toggles;
        bool enter = false;
        int line = -1;
    } plan_;
    int cpuPause_ = PauseShort;
    bool acting_ = false; // a computer step is running
    // Who made each entry of this game (true: a person), for undo.
    QList<bool> entryByPerson_;
    quint64 gameSeen_ = 0;
    bool expertAsked_ = false; // Prepare(true) has run for this game
    QLabel* lblHint_ = nullptr;
    QWidget* hintDice_ = nullptr;
    QList<bool> hintHold_;
    QString folder_;
    QPointer<PluginLoader> plugins_;
    int pauseMs_ = 25;
    bool shuttingDown_ = false;
};

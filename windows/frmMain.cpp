#include "windows/frmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

#include "controls/clsPropertyBag.h"
#include "controls/usrBoard.h"
#include "controls/usrDices.h"
#include "game/clsGame.h"
#include "model/clsPlayers.h"
#include "game/clsTurn.h"
#include "game/MessageSink.h"
#include "game/PluginLoader.h"
#include "model/clsDatabase.h"
#include "rules/clsLanguage.h"
#include "support/ProgramFolders.h"
#include "vbscript/Error.h"
#include "windows/frmNetGame.h"
#include "windows/frmPlayers.h"
#include "windows/modMain.h"
#include "windows/modFormText.h"
#include "windows/modPictures.h"

namespace {

constexpr int Margin = 8;
constexpr int PictureTop = 8, DiceTop = 216, ThrowTop = 280;

QSettings settings()
{
    return QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo"));
}

QString text(const char* key, const char* builtIn)
{
    return modFormText::Text(QString::fromLatin1(key), QString::fromUtf8(builtIn));
}

// The roll speeds offered: the pause at each die value, in milliseconds.
struct Speed {
    const char* key;
    const char* builtIn;
    int pause;
};
constexpr Speed Speeds[] = {
    {"RollNormal", "&Normal", 25},
    {"RollFast", "&Fast", 8},
    {"RollOff", "&Without animation", 0},
};

// The pauses of a computer player's turn, in milliseconds: as it opens,
// after a throw before the first step, between two held dice, and before
// the entry; none, short and long.
enum CpuStep { TurnStart, Think, Hold, Entry };
constexpr int CpuDelays[3][4] = {
    {0, 0, 0, 0},
    {500, 400, 250, 800},
    {1000, 800, 500, 1600},
};
constexpr Speed CpuPauses[] = {
    {"PauseNone", "&None", frmMain::PauseNone},
    {"PauseShort", "&Short", frmMain::PauseShort},
    {"PauseLong", "&Long", frmMain::PauseLong},
};

// The hint's frames round the dice it would hold, drawn over the dice
// control where it lays them out; clicks go through to the dice.
class HintOutline : public QWidget {
public:
    HintOutline(usrDices* Dice, QWidget* parent) : QWidget(parent), dice_(Dice)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("picHintDice"));
    }
    QList<bool> hold;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 110, 200), 3));
        p.setBrush(Qt::NoBrush);
        const int w = dice_->DiceWidth(), h = dice_->DiceHeight(), space = dice_->DiceSpace();
        for (qsizetype j = 0; j < hold.size(); ++j)
            if (hold[j])
                p.drawRoundedRect(QRectF(space + j * (w + space) - 3.5, space - 3.5, w + 7, h + 7), 5, 5);
    }

private:
    usrDices* dice_;
};

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Nelvo"));
    setWindowIcon(modPictures::AppIcon());

    // The controls keep their designed places inside the client area; the
    // menu bar sits above it and the status line below.
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("mnuMain"));
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("picClient"));
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("staMain"));
    status_->setSizeGripEnabled(false);
    lblStatus_ = new QLabel(status_);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    status_->addWidget(lblStatus_, 1);

    // The board and the dice as designed: the controls' own defaults.
    board_ = new usrBoard(client_);
    board_->setObjectName(QStringLiteral("usrBoard"));
    board_->ReadProperties(clsPropertyBag());
    board_->move(Margin, Margin);
    board_->resize(265, 297);

    picNelvo_ = new QLabel(client_);
    picNelvo_->setObjectName(QStringLiteral("picNelvo"));
    picNelvo_->setGeometry(288, PictureTop, modPictures::TitleWidth, modPictures::TitleHeight);
    picNelvo_->setPixmap(modPictures::TitlePicture());
    picNelvo_->setCursor(Qt::PointingHandCursor);
    picNelvo_->installEventFilter(this);

    dices_ = new usrDices(client_);
    dices_->setObjectName(QStringLiteral("usrDices"));
    dices_->setGeometry(288, DiceTop, 249, 57);
    dices_->ReadProperties(clsPropertyBag());

    cmdThrow_ = new QPushButton(QStringLiteral("Throw (3)"), client_);
    cmdThrow_->setObjectName(QStringLiteral("cmdThrow"));
    cmdThrow_->setGeometry(320, ThrowTop, 193, 25);
    cmdThrow_->setEnabled(false);

    // The hint: its text over the foot of the title picture, its frames over
    // the dice. Hidden until asked for.
    lblHint_ = new QLabel(client_);
    lblHint_->setObjectName(QStringLiteral("lblHint"));
    lblHint_->setWordWrap(true);
    lblHint_->setFrameShape(QFrame::Box);
    lblHint_->setMargin(4);
    lblHint_->setAutoFillBackground(true);
    QPalette tip = lblHint_->palette();
    tip.setColor(QPalette::Window, QColor(255, 255, 225));
    tip.setColor(QPalette::WindowText, Qt::black);
    lblHint_->setPalette(tip);
    lblHint_->hide();
    hintDice_ = new HintOutline(dices_, client_);
    hintDice_->setGeometry(dices_->geometry());
    hintDice_->hide();

    cpuTimer_ = new QTimer(this);
    cpuTimer_->setSingleShot(true);
    connect(cpuTimer_, &QTimer::timeout, this, &frmMain::computerStep);

    connect(cmdThrow_, &QPushButton::clicked, this, &frmMain::ThrowClicked);
    connect(dices_, &usrDices::DiceClick, this, &frmMain::DiceClicked);
    connect(board_, &usrBoard::CellMouseUp, this,
            [this](short, short, int LineIndex, int CellIndex) { CellClicked(LineIndex, CellIndex); });
    connect(board_, &usrBoard::Resize, this, &frmMain::onBoardResized);

    // A hand-edited setting cannot make the roll crawl.
    pauseMs_ = std::clamp(settings().value(QStringLiteral("RollSpeed"), pauseMs_).toInt(), 0, 100);
    cpuPause_ = std::clamp(settings().value(QStringLiteral("ComputerPause"), cpuPause_).toInt(), 0, 2);
    addKeys();
    addMenus();
    onBoardResized();
    modFormText::ApplyLanguage(this);
    applyTexts();
}

// Window-wide, so they work wherever the focus is inside the window.
void frmMain::addKeys()
{
    auto key = [this](const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    for (int d = 0; d < 9; ++d)
        key({QKeySequence(Qt::Key_1 + d)}, [this, d] {
            if (dices_->model()->IsDice(d))
                DiceClicked(d);
        });
    key({QKeySequence(Qt::Key_Space)}, [this] { ThrowClicked(); });
    key({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { ReturnPressed(); });
    key({QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Left)}, [this] { MoveHighlight(-1); });
    key({QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Right)}, [this] { MoveHighlight(1); });
}

void frmMain::addMenus()
{
    menuGame_ = menuBar_->addMenu(QString());
    actNew_ = menuGame_->addAction(QString(), this, &frmMain::NewGameClicked);
    actNew_->setShortcut(QKeySequence::New);
    actUndo_ = menuGame_->addAction(QString(), this, &frmMain::UndoClicked);
    actUndo_->setShortcut(QKeySequence::Undo);
    // On the window too, so H works with the menu closed.
    actHint_ = menuGame_->addAction(QString(), this, &frmMain::HintClicked);
    actHint_->setShortcut(QKeySequence(Qt::Key_H));
    actHint_->setShortcutContext(Qt::WindowShortcut);
    addAction(actHint_);
    // Ctrl+H belongs to the high-score plug-in, which sets it on this window
    // itself; the menu only names it, so the two never clash.
    actHighScores_ = menuGame_->addAction(QString(), this, [this] {
        if (QObject* table = plugins_ ? plugins_->Item(QStringLiteral("Highscores")) : nullptr)
            QMetaObject::invokeMethod(table, "ShowTable");
    });
    menuGame_->addSeparator();
    // After the menu has closed: the shutdown deletes this window.
    actQuit_ = menuGame_->addAction(QString(), this, [] { QTimer::singleShot(0, qApp, [] { modMain::QuitGame(); }); });
    actQuit_->setShortcut(QKeySequence::Quit);
    connect(menuGame_, &QMenu::aboutToShow, this, &frmMain::updateCommands);

    menuSettings_ = menuBar_->addMenu(QString());
    menuLanguage_ = menuSettings_->addMenu(QString());
    connect(menuLanguage_, &QMenu::aboutToShow, this, &frmMain::fillLanguageMenu);
    menuSpeed_ = menuSettings_->addMenu(QString());
    speeds_ = new QActionGroup(this);
    for (const Speed& speed : Speeds) {
        QAction* a = menuSpeed_->addAction(QString());
        a->setCheckable(true);
        a->setData(speed.pause);
        a->setChecked(speed.pause == pauseMs_);
        speeds_->addAction(a);
        connect(a, &QAction::triggered, this, [this, pause = speed.pause] { setRollSpeed(pause); });
    }
    menuCpuPause_ = menuSettings_->addMenu(QString());
    cpuPauses_ = new QActionGroup(this);
    for (const Speed& pause : CpuPauses) {
        QAction* a = menuCpuPause_->addAction(QString());
        a->setCheckable(true);
        a->setData(pause.pause);
        a->setChecked(pause.pause == cpuPause_);
        cpuPauses_->addAction(a);
        connect(a, &QAction::triggered, this, [this, p = pause.pause] { setComputerPause(p); });
    }

    menuHelp_ = menuBar_->addMenu(QString());
    actHowTo_ = menuHelp_->addAction(QString(), this, &frmMain::HowToPlay);
    actHowTo_->setShortcut(QKeySequence::HelpContents);
    actAbout_ = menuHelp_->addAction(QString(), this, &frmMain::About);
    fillLanguageMenu();
}

// Every pack in the program's folder, the one in use checked.
void frmMain::fillLanguageMenu()
{
    menuLanguage_->clear();
    const QString folder = folder_.isEmpty() ? clsGame::programFolder() : folder_;
    const QStringList packs = nelvo::dataFileNames(folder, QStringLiteral("*.lpk"));
    const QString current = settings().value(QStringLiteral("Language")).toString();
    auto* group = new QActionGroup(menuLanguage_);
    for (const QString& pack : packs) {
        // Each language by its own name ("Deutsch"), the file's when it gives none.
        QString name = modFormText::PackName(nelvo::dataFile(folder, pack));
        QAction* a = menuLanguage_->addAction(name.replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setData(pack);
        a->setCheckable(true);
        a->setChecked(pack.compare(current, Qt::CaseInsensitive) == 0);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, pack] { ChooseLanguage(pack); });
    }
    menuLanguage_->setEnabled(!packs.isEmpty());
}

void frmMain::updateCommands()
{
    const bool local = game_ && game_->NetGame()->NetStatus() == 0;
    actNew_->setEnabled(local && game_->DataBase() && game_->DataBase()->LineCount() > 0);
    actUndo_->setEnabled(local && turn_ && turn_->CanUndo() && !IsComputerTurn() && entryByPerson_.contains(true));
    actHint_->setEnabled(CanHint());
    actHighScores_->setEnabled(plugins_ && plugins_->Item(QStringLiteral("Highscores")));
}

void frmMain::setPlugins(PluginLoader* Plugins)
{
    plugins_ = Plugins;
    updateCommands();
}

void frmMain::NewGameClicked()
{
    updateCommands();
    if (!actNew_->isEnabled() || (turn_ && turn_->IsThrowing()))
        return;
    const bool underWay = !game_->isOver() && turn_ && turn_->CanUndo();
    if (underWay && !game_->messages().question(QStringLiteral("Nelvo"),
                                                text("AskNewGame", "Start a new game? This game will be lost."), true))
        return;
    cancelComputer();
    InitializeControls();
    game_->NewGame();
    FitSheet();
}

// Back to the last entry a person made: a computer player would only make
// his entries again, so they go with it.
void frmMain::UndoClicked()
{
    updateCommands();
    if (!actUndo_->isEnabled())
        return;
    cancelComputer();
    clearHint();
    bool person = false;
    while (!person && turn_->CanUndo() && !entryByPerson_.isEmpty()) {
        person = entryByPerson_.takeLast();
        turn_->Undo();
    }
    updateThrowButton();
    updateCommands();
}

// The game window and the start game dialog take the new pack at once, and
// so do windows not on screen, which set their texts when they open again.
// A window on screen may hold texts of its own state (the net game window's
// Restart, an editor's work) that its section would overwrite: it keeps its
// texts until the next start, and the player is told so.
void frmMain::ChooseLanguage(const QString& PackFile)
{
    settings().setValue(QStringLiteral("Language"), PackFile);
    const QString path = nelvo::dataFile(folder_.isEmpty() ? clsGame::programFolder() : folder_, PackFile);
    bool loaded = false;
    try {
        loaded = AppLanguage && AppLanguage->LoadLanguagePack(path);
    } catch (const vbs::Error&) {
        loaded = false;
    }
    auto tell = [this](const QString& message) {
        if (game_)
            game_->messages().information(QStringLiteral("Nelvo"), message);
        else
            MessageSink().information(QStringLiteral("Nelvo"), message);
    };
    if (!loaded) {
        tell(text("LanguageAfterRestart", "The language changes when Nelvo starts again."));
        return;
    }
    modFormText::ApplyLanguageLocale(); // Qt's own buttons follow the pack
    bool skipped = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        if (!name.startsWith(QLatin1String("frm")) || w == this)
            continue;
        if (name == QLatin1String("frmPlayers")) {
            modFormText::ApplyLanguage(w);
            if (auto* saves = w->findChild<QComboBox*>(QStringLiteral("cmbSaveThrows")); saves && saves->count() == 2) {
                saves->setItemText(0, text("DoNotSaveThrows", "Don't save throws"));
                saves->setItemText(1, text("SaveThrow", "Save throws"));
            }
        } else if (!w->isVisible()) {
            modFormText::ApplyLanguage(w);
        } else {
            skipped = true;
        }
    }
    // The computer players' levels, which no section sets.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* start = qobject_cast<frmPlayers*>(w))
            start->ApplyLevelTexts();
        else if (auto* net = qobject_cast<frmNetGame*>(w))
            net->ApplyLevelTexts();
    }
    modFormText::ApplyLanguage(this);
    applyTexts();
    onPlayerChanged();
    // The sheet's labels in the new language, their column as wide as they need.
    FitSheet();
    board_->DrawAll();
    if (skipped)
        tell(text("LanguagePartly", "Some open windows change their language only when Nelvo starts again."));
}

void frmMain::setRollSpeed(int Milliseconds)
{
    pauseMs_ = std::clamp(Milliseconds, 0, 100);
    settings().setValue(QStringLiteral("RollSpeed"), pauseMs_);
    for (QAction* a : speeds_->actions())
        a->setChecked(a->data().toInt() == pauseMs_);
}

void frmMain::setComputerPause(int Pause)
{
    cpuPause_ = std::clamp(Pause, 0, 2);
    settings().setValue(QStringLiteral("ComputerPause"), cpuPause_);
    for (QAction* a : cpuPauses_->actions())
        a->setChecked(a->data().toInt() == cpuPause_);
}

void frmMain::HowToPlay()
{
    const QString rules = text(
        "HowToPlay",
        "Each player has three throws a turn. Throw the dice, hold the ones you want to keep and throw the others "
        "again. The sheet shows in red what each open category would score; enter one to end your turn. The upper "
        "part earns a bonus when its sum is high enough; the highest total wins.");
    const QString keys = text("HowToPlayKeys",
                              "Keys: Space or Return throws, 1 to 5 hold or release a die, the arrow keys choose a "
                              "category and Return enters it, Ctrl+Z takes back the last entry.");
    const QString title = text("MenuHowToPlay", "&How to play").remove(QLatin1Char('&'));
    const QString body = rules + QStringLiteral("\n\n") + keys;
    if (game_)
        game_->messages().information(title, body);
    else
        MessageSink().information(title, body);
}

void frmMain::About()
{
    const QString body = text("AboutText", "Nelvo, a dice game for two or more players.") + QStringLiteral("\n")
        + modFormText::Text(QStringLiteral("MadeBy"), QStringLiteral("Made by")) + QLatin1Char(' ')
        + modFormText::Text(QStringLiteral("AuthorCredit"), AuthorCredit());
    const QString title = text("MenuAbout", "&About Nelvo").remove(QLatin1Char('&'));
    if (game_)
        game_->messages().information(title, body);
    else
        MessageSink().information(title, body);
}

QString frmMain::StatusText() const
{
    const clsPlayers* players = game_ ? game_->Players() : nullptr;
    if (!players || !game_->DataBase() || game_->DataBase()->LineCount() == 0)
        return QString();
    if (game_->isOver() && players->IsPlayer(game_->winner()))
        return text("StatusWinner", "%1 has won the game").arg(players->PlayerName(QVariant(game_->winner())));
    if (!players->IsPlayer(players->CurrentPlayer()))
        return QString();
    return text("StatusTurn", "%1's turn").arg(players->PlayerName()) + QStringLiteral("  \u2014  ")
        + text("StatusThrows", "throws left: %1").arg(players->PlayerThrows());
}

// The texts the language pack does not set through the window's section.
void frmMain::applyTexts()
{
    menuGame_->setTitle(text("MenuGame", "&Game"));
    actNew_->setText(text("MenuNewGame", "&New game"));
    actUndo_->setText(text("MenuUndo", "&Undo"));
    actHighScores_->setText(text("MenuHighScores", "&High scores") + QStringLiteral("\tCtrl+H"));
    actQuit_->setText(text("MenuQuit", "&Quit"));
    menuSettings_->setTitle(text("MenuSettings", "&Settings"));
    menuLanguage_->setTitle(text("MenuLanguage", "&Language"));
    menuSpeed_->setTitle(text("MenuRollSpeed", "&Roll speed"));
    const QList<QAction*> speeds = speeds_->actions();
    for (qsizetype i = 0; i < speeds.size() && i < qsizetype(std::size(Speeds)); ++i)
        speeds[i]->setText(text(Speeds[i].key, Speeds[i].builtIn));
    actHint_->setText(text("MenuHint", "H&int"));
    menuCpuPause_->setTitle(text("MenuComputerPause", "&Computer pause"));
    const QList<QAction*> pauses = cpuPauses_->actions();
    for (qsizetype i = 0; i < pauses.size() && i < qsizetype(std::size(CpuPauses)); ++i)
        pauses[i]->setText(text(CpuPauses[i].key, CpuPauses[i].builtIn));
    menuHelp_->setTitle(text("MenuHelp", "&Help"));
    actHowTo_->setText(text("MenuHowToPlay", "&How to play"));
    actAbout_->setText(text("MenuAbout", "&About Nelvo"));

    cmdThrow_->setToolTip(modFormText::Text(QStringLiteral("ThrowTip"), QStringLiteral("Throw the free dice (Space or Return)")));
    dices_->setToolTip(
        modFormText::Text(QStringLiteral("DiceTip"), QStringLiteral("Click a die, or press 1 to 5, to hold or release it")));
    board_->setToolTip(modFormText::Text(QStringLiteral("BoardTip"),
                                         QStringLiteral("Click a category, or choose it with the arrow keys and press "
                                                        "Return, to enter its score")));
}

frmMain::~frmMain() = default;

clsTurn* frmMain::Turn() const { return turn_; }

QString frmMain::AuthorCredit() { return QStringLiteral("Nelvo developers"); }

void frmMain::setGame(clsGame* game)
{
    if (game == game_)
        return;
    if (game_)
        disconnect(game_, nullptr, this, nullptr);
    cancelComputer();
    clearHint();
    delete turn_.data();
    delete strategy_.data();
    game_ = game;
    gameSeen_ = game ? game->gameSerial() : 0;
    entryByPerson_.clear();
    if (!game)
        return;
    turn_ = new clsTurn(game, nullptr, this);
    strategy_ = new clsStrategy(*game, this);
    // The hint asked for before the table was ready shows Expert's own advice now.
    connect(strategy_, &clsStrategy::ExpertReady, this, [this] {
        if (lblHint_->isVisible())
            HintClicked();
    });
    // Between die values: rest, then let pending events run, so dice can be
    // held and scores entered while the others still roll.
    QPointer<frmMain> self(this);
    turn_->setPause([self] {
        if (self && self->pauseMs_ > 0)
            QThread::msleep(self->pauseMs_);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    connect(game, &clsGame::PlayerChanged, this, &frmMain::onPlayerChanged);
    onPlayerChanged();
}

void frmMain::InitializeControls()
{
    if (!game_)
        return;
    game_->setDataBase(board_->Lines());
    game_->setBoard(board_);
    game_->setDices(dices_->model());
    board_->setVariableSize(false);
    board_->setElideText(true);
    board_->setCellFrame(3);
}

void frmMain::FitSheet()
{
    clsDatabase* sheet = board_->Lines();
    if (!sheet || sheet->LineCount() == 0)
        return;
    const QFontMetrics metrics(board_->font());
    const int room = 2 * board_->CellFrame() + 2;
    auto fit = [&](const QString& text, int designed, int most) {
        return std::clamp(metrics.horizontalAdvance(text) + room, designed, most);
    };
    // The bounds keep a long text from widening the window: a label of a
    // game type fits whole up to a generous width, and a longer player's
    // name is shown cut with an ellipsis, whole in the sheet's tooltip.
    int labels = 73;
    for (int line = 0; line < sheet->LineCount(); ++line)
        if (sheet->LineType(line) == 0 && sheet->CellCount(line) > 0)
            labels = std::max(labels, fit(board_->ShownText(line, 0), 73, 320));
    QList<int> columns;
    for (int cell = 1; cell < sheet->CellCount(0); ++cell)
        columns << fit(sheet->CellText(0, cell), 40, MostColumnWidth);

    bool changed = false;
    usrBoard::QuietDrawing quiet(board_, usrBoard::QuietDrawing::End::Restore, true);
    for (int line = 0; line < sheet->LineCount(); ++line) {
        if (sheet->LineType(line) != 0)
            continue;
        for (int cell = 0; cell < sheet->CellCount(line); ++cell) {
            const int width = cell == 0 ? labels : columns.value(cell - 1, 40);
            if (sheet->CellWidth(line, cell) < width) {
                sheet->setCellWidth(line, cell, width);
                changed = true;
            }
        }
    }
    if (!changed)
        quiet.skipDrawing();
}

// The button is usable when the turn's player may throw: he is played here,
// has the turn and throws left, the game is not over, no throw is rolling.
void frmMain::updateThrowButton()
{
    cmdThrow_->setEnabled(turn_ && turn_->CanThrow() && !IsComputerTurn());
}

// In a network game a player who is not played at this computer acts at his
// own: the throw, the dice and the sheet do nothing here.
bool frmMain::playedHere() const
{
    return game_ && game_->NetGame()->LocalPlayer();
}

void frmMain::ThrowClicked()
{
    if (!playedHere() || !turn_ || !cmdThrow_->isEnabled() || IsComputerTurn())
        return;
    throwNow();
}

void frmMain::throwNow()
{
    clearHint();
    // A disabled button drops the focus; the window keeps it during the roll
    // and hands it back, so the keys go on working.
    const bool hadFocus = cmdThrow_->hasFocus();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    cmdThrow_->setEnabled(false);
    QPointer<frmMain> self(this);
    turn_->Throw();
    if (!self)
        return;
    updateThrowButton();
    if (hadFocus && cmdThrow_->isEnabled() && hasFocus())
        cmdThrow_->setFocus(Qt::OtherFocusReason);
    updateCommands();
}

void frmMain::MoveHighlight(int Step)
{
    if (!turn_ || !playedHere() || IsComputerTurn())
        return;
    const QList<int> open = turn_->OpenCategories();
    if (open.isEmpty()) {
        board_->setHighlightLine(-1);
        return;
    }
    const qsizetype at = open.indexOf(board_->HighlightLine());
    const qsizetype n = open.size();
    const qsizetype next = at < 0 ? (Step > 0 ? 0 : n - 1) : ((at + Step) % n + n) % n;
    board_->setHighlightLine(open[next]);
}

void frmMain::ReturnPressed()
{
    if (IsComputerTurn())
        return;
    const int line = board_->HighlightLine();
    if (turn_ && game_ && line > 0 && !game_->Players()->JustChanged() && turn_->OpenCategories().contains(line))
        CellClicked(line, 0);
    else
        ThrowClicked();
}

void frmMain::DiceClicked(int DiceIndex)
{
    if (playedHere() && turn_ && !IsComputerTurn()) {
        clearHint();
        turn_->DiceClicked(DiceIndex);
    }
}

void frmMain::CellClicked(int LineIndex, int CellIndex)
{
    if (!playedHere() || !turn_ || IsComputerTurn())
        return;
    enterNow(LineIndex, CellIndex);
}

// The entry is noted with who made it before the turn passes, since the
// next turn may be a computer player's that starts at once.
bool frmMain::enterNow(int LineIndex, int CellIndex)
{
    clearHint();
    QPointer<frmMain> self(this);
    const bool person = !IsComputerTurn();
    const quint64 serial = game_->gameSerial();
    entryByPerson_.append(person);
    const bool entered = turn_->CellClicked(LineIndex, CellIndex);
    if (!self)
        return entered;
    if (!entered && game_ && game_->gameSerial() == serial && !entryByPerson_.isEmpty())
        entryByPerson_.removeLast();
    updateThrowButton();
    updateCommands();
    // The last entry opens no turn: the status names the winner, and the
    // keyboard's frame has nothing left to choose.
    if (game_ && game_->isOver()) {
        board_->setHighlightLine(-1);
        lblStatus_->setText(StatusText());
    }
    return entered;
}

void frmMain::PictureClicked()
{
    const QString text = modFormText::Text(QStringLiteral("MadeBy"), QStringLiteral("Made by")) + QLatin1Char(' ')
        + modFormText::Text(QStringLiteral("AuthorCredit"), AuthorCredit());
    const QString title = modFormText::Text(QStringLiteral("Author"), QStringLiteral("Author"));
    if (game_)
        game_->messages().information(title, text);
    else
        MessageSink().information(title, text);
}

void frmMain::onPlayerChanged()
{
    const clsPlayers* players = game_ ? game_->Players() : nullptr;
    const int throws = players ? players->PlayerThrows() : 0;
    cmdThrow_->setText(modFormText::Text(QStringLiteral("Throw"), QStringLiteral("Throw")) + QStringLiteral(" (")
                       + QString::number(throws) + QLatin1Char(')'));
    noteNewGame();
    clearHint();
    updateThrowButton();
    lblStatus_->setText(StatusText());
    updateCommands();
    if (players && players->JustChanged()) {
        board_->setHighlightLine(-1);
        if (!focusWidget() || focusWidget() == this)
            cmdThrow_->setFocus(Qt::OtherFocusReason);
    }
    // A computer player's turn runs on from here; the steps it takes itself
    // go on from the step (which also sees the throws it lowers).
    if (acting_)
        return;
    if (!IsComputerTurn()) {
        cancelComputer();
    } else if (players->JustChanged()) {
        cancelComputer();
        scheduleComputer(computerDelay(TurnStart));
    } else if (!cpuTimer_->isActive() && game_->NetGame()->NetStatus() == 0) {
        // Taken back into the middle of its turn, say: it looks afresh. (In
        // a network game the turn opens with the host's last line, which
        // comes with JustChanged.)
        plan_ = Plan();
        scheduleComputer(computerDelay(Think));
    }
}

// A new game: its entries start afresh, and the strategy learns the game
// type (Expert's table only when Expert plays).
void frmMain::noteNewGame()
{
    if (!game_ || game_->gameSerial() == gameSeen_)
        return;
    gameSeen_ = game_->gameSerial();
    entryByPerson_.clear();
    const clsPlayers* players = game_->Players();
    bool expert = false;
    for (int p = 0; p < players->PlayerCount(); ++p)
        expert = expert || players->PlayerLevel(QVariant(p)) == int(ComputerLevel::Expert);
    expertAsked_ = expert;
    if (strategy_)
        strategy_->Prepare(expert);
}

// A joining program that has reported its computer player's entry waits for
// the host to pass the turn: it is not played here meanwhile.
bool frmMain::IsComputerTurn() const
{
    if (!game_ || game_->isOver() || !game_->isPlayedHere())
        return false;
    const clsPlayers* players = game_->Players();
    return players->IsPlayer(players->CurrentPlayer()) && players->PlayerLevel() != int(ComputerLevel::Person)
           && game_->DataBase() && game_->DataBase()->LineCount() > 0;
}

void frmMain::ResumeComputer()
{
    updateThrowButton();
    updateCommands();
    if (acting_ || cpuTimer_->isActive() || !IsComputerTurn())
        return;
    plan_ = Plan();
    scheduleComputer(game_->Players()->JustChanged() ? computerDelay(TurnStart) : computerDelay(Think));
}

int frmMain::computerDelay(int Step) const
{
    return CpuDelays[std::clamp(cpuPause_, 0, 2)][Step];
}

void frmMain::scheduleComputer(int Milliseconds)
{
    cpuTimer_->start(Milliseconds);
}

void frmMain::cancelComputer()
{
    if (cpuTimer_)
        cpuTimer_->stop();
    plan_ = Plan();
}

// One step of a computer player's turn. A step that cannot run now (a
// message box is up, the dice still roll) comes again a little later; a
// hidden window plays nothing until it is shown again.
void frmMain::computerStep()
{
    if (!IsComputerTurn() || !turn_ || !strategy_) {
        plan_ = Plan();
        return;
    }
    if (!isVisible())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || turn_->IsThrowing()) {
        scheduleComputer(100);
        return;
    }
    QPointer<frmMain> self(this);
    acting_ = true;
    auto done = [&](int delay) {
        if (!self)
            return;
        acting_ = false;
        if (IsComputerTurn())
            scheduleComputer(game_->Players()->JustChanged() ? computerDelay(TurnStart) : delay);
        else
            plan_ = Plan();
    };
    clsDices* dice = game_->Dices();
    if (!plan_.active) {
        const auto level = ComputerLevel(game_->Players()->PlayerLevel());
        QList<StrategyChoice> choices = strategy_->Choices(level);
        // Without throws left only an entry can be carried out.
        if (!turn_->CanThrow())
            choices.removeIf([](const StrategyChoice& c) { return !c.enter; });
        Plan plan;
        plan.active = true;
        if (!choices.isEmpty() && choices.first().enter) {
            plan.enter = true;
            plan.line = choices.first().line;
        } else if (!choices.isEmpty()) {
            const QList<bool>& hold = choices.first().hold;
            for (int j = 0; dice && j <= dice->DiceCount(); ++j)
                if (hold.value(j) != (dice->DiceBackColor(j) == clsTurn::HeldColor))
                    plan.toggles << j;
        } else if (!game_->Players()->JustChanged() && !turn_->OpenCategories().isEmpty()) {
            // Nothing to choose from: the first open category, so the game goes on.
            plan.enter = true;
            plan.line = turn_->OpenCategories().first();
        } else if (!turn_->CanThrow()) {
            acting_ = false;
            plan_ = Plan();
            return; // stuck: nothing this player can do
        }
        plan_ = plan;
        done(plan.enter ? computerDelay(Entry) : (plan.toggles.isEmpty() ? 0 : computerDelay(Hold)));
        return;
    }
    if (!plan_.toggles.isEmpty()) {
        turn_->DiceClicked(plan_.toggles.takeFirst());
        done(computerDelay(Hold));
        return;
    }
    const Plan plan = plan_;
    plan_ = Plan();
    if (plan.enter) {
        // A line that takes no entry: the first open one, so the game goes on.
        if (!enterNow(plan.line, 0) && self && IsComputerTurn() && !turn_->OpenCategories().isEmpty())
            enterNow(turn_->OpenCategories().first(), 0);
        done(computerDelay(Think));
        return;
    }
    throwNow();
    done(computerDelay(Think));
}

bool frmMain::CanHint() const
{
    if (!game_ || !turn_ || !strategy_ || IsComputerTurn() || !playedHere() || game_->isOver() || turn_->IsThrowing())
        return false;
    const clsPlayers* players = game_->Players();
    return players->IsPlayer(players->CurrentPlayer()) && !players->JustChanged() && game_->DataBase()
           && game_->DataBase()->LineCount() > 0 && !turn_->OpenCategories().isEmpty();
}

void frmMain::HintClicked()
{
    if (!CanHint()) {
        clearHint();
        return;
    }
    // Expert's table is built only when asked for: a game with an Expert
    // seat has it already, otherwise the first hint starts it.
    if (!strategy_->IsExpertReady() && !expertAsked_) {
        expertAsked_ = true;
        strategy_->Prepare(true);
    }
    const QList<StrategyChoice> choices = strategy_->Choices(ComputerLevel::Expert);
    if (choices.isEmpty()) {
        clearHint();
        return;
    }
    clsDatabase* sheet = game_->DataBase();
    clsDices* dice = game_->Dices();
    const int column = game_->Players()->CurrentPlayer() + 1;
    QStringList lines;
    lines << text("HintTitle", "Expert's choices (expected final score):");
    for (qsizetype i = 0; i < choices.size() && i < 3; ++i) {
        const StrategyChoice& c = choices[i];
        QString what;
        if (c.enter) {
            QString label = sheet->CellText(c.line, 0);
            if (label.endsWith(QLatin1Char(':')))
                label.chop(1);
            what = text("HintEnter", "Enter %1 (%2)").arg(label, sheet->CellText(c.line, column));
        } else {
            QStringList faces;
            for (int j = 0; j <= dice->DiceCount(); ++j)
                if (c.hold.value(j) && dice->DiceValue(j) > 0)
                    faces << QString::number(dice->DiceValue(j));
            what = faces.isEmpty() ? text("HintThrowAll", "Throw all dice again")
                                   : text("HintHold", "Hold %1 and throw again").arg(faces.join(QLatin1Char(' ')));
        }
        // A choice the strategy gives no estimate for shows none.
        lines << (c.expected > 0 ? QStringLiteral("%1. %2: %3").arg(i + 1).arg(what).arg(qRound(c.expected))
                                 : QStringLiteral("%1. %2").arg(i + 1).arg(what));
    }
    if (!strategy_->IsExpertReady())
        lines << text("HintPreparing", "(Expert is still getting ready: this is Medium's advice.)");
    lblHint_->setText(lines.join(QLatin1Char('\n')));
    const StrategyChoice& best = choices.first();
    hintHold_.clear();
    if (!best.enter)
        for (int j = 0; j <= dice->DiceCount(); ++j)
            hintHold_ << best.hold.value(j);
    static_cast<HintOutline*>(hintDice_)->hold = hintHold_;
    hintDice_->setVisible(!hintHold_.isEmpty());
    hintDice_->update();
    if (best.enter)
        board_->setHighlightLine(best.line);
    placeHint();
    lblHint_->show();
    lblHint_->raise();
}

QString frmMain::HintText() const
{
    return lblHint_->isHidden() ? QString() : lblHint_->text();
}

void frmMain::clearHint()
{
    if (!lblHint_)
        return;
    lblHint_->hide();
    lblHint_->clear();
    hintDice_->hide();
    hintHold_.clear();
}

// Over the foot of the title picture, just above the dice it speaks of.
void frmMain::placeHint()
{
    const int width = picNelvo_->width() - 8;
    const int height = std::min(lblHint_->heightForWidth(width), picNelvo_->height() - 8);
    lblHint_->setGeometry(picNelvo_->x() + 4, picNelvo_->y() + picNelvo_->height() - 4 - height, width, height);
    hintDice_->setGeometry(dices_->geometry());
    hintDice_->raise();
}

// The window takes the board's size: the picture, the dice and the button
// stand to the right of the board, the button centred under the picture.
// The window is never lower than the column of picture, dice and button.
void frmMain::onBoardResized()
{
    const int pictureLeft = board_->x() + board_->width() + Margin;
    picNelvo_->move(pictureLeft, picNelvo_->y());
    dices_->move(pictureLeft, dices_->y());
    if (lblHint_)
        placeHint();
    cmdThrow_->move(pictureLeft + picNelvo_->width() / 2 - cmdThrow_->width() / 2, cmdThrow_->y());
    const int width = pictureLeft + picNelvo_->width() + Margin;
    const int height = std::max(board_->y() + board_->height() + Margin, cmdThrow_->y() + cmdThrow_->height() + Margin);
    // The client area as designed, the menu bar above it, the status line below.
    const int menuHeight = menuBar_->heightForWidth(width) > 0 ? menuBar_->heightForWidth(width)
                                                                 : menuBar_->sizeHint().height();
    const int statusHeight = status_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width, menuHeight);
    client_->setGeometry(0, menuHeight, width, height);
    status_->setGeometry(0, menuHeight + height, width, statusHeight);
    setFixedSize(width, menuHeight + height + statusHeight);
    // A new sheet may need wider columns than designed; fit them once the
    // drawing that resized the board is over (FitSheet only ever widens).
    QTimer::singleShot(0, this, &frmMain::FitSheet);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picNelvo_ && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (picNelvo_->rect().contains(e->position().toPoint())) {
            PictureClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A game under way is not lost to a slip of the close button. A joining
    // program whose host has gone has no game left to lose.
    const clsNetGame* net = game_ ? game_->NetGame() : nullptr;
    const bool orphaned = net && net->NetType() != 0 && net->NetStatus() != 0 && !net->isConnected();
    if (!shuttingDown_ && game_ && !orphaned && !game_->isOver() && game_->Players()->PlayerCount() > 0
        && game_->Players()->CurrentPlayer() >= 0
        && !game_->messages().question(
            windowTitle(), modFormText::Text(QStringLiteral("CloseGame"),
                                             QStringLiteral("The game is not over yet. Close it anyway?")),
            true)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        cancelComputer();
        clearHint();
    }
    if (event->isAccepted() && !shuttingDown_)
        emit Closed();
}

// Shown again with a computer player's turn under way: it goes on.
void frmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (IsComputerTurn() && !cpuTimer_->isActive() && !acting_)
        scheduleComputer(computerDelay(TurnStart));
}

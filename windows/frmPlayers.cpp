/*
 * Runs the window where players are gathered, a game type is picked and a local game is started in
 * the main window. The list items are the only store of the players: each holds the whole name
 * under Qt::UserRole and the level under Qt::UserRole + 1, and showItem derives the visible text
 * from both. StartClicked reads them back through PlayerNames and PlayerLevels, which both follow
 * row order. UpdateComboBox refills the game types whenever the folder or the editor's files
 * change. The window is disabled while the editor is open, and the editor's Closed signal enables
 * it again.
 */
#include "windows/frmPlayers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "controls/usrBoard.h"
#include "controls/usrDices.h"
#include "game/clsGame.h"
#include "game/MessageSink.h"
#include "rules/clsType.h"
#include "support/ProgramFolders.h"
#include "support/clsFileSystem.h"
#include "vbscript/Error.h"
#include "windows/frmGameType.h"
#include "windows/frmMain.h"
#include "windows/modFormText.h"
#include "windows/modPictures.h"

// Main may be null; the icon then comes from modPictures, and game() gives null. UpdateComboBox
// comes last because it needs both cmbGameTypes and cmdEditType to exist.
frmPlayers::frmPlayers(frmMain* Main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      main_(Main), folder_(clsGame::programFolder())
{
    setObjectName(QStringLiteral("frmPlayers"));
    setWindowTitle(QStringLiteral("Start game"));
    setWindowIcon(Main ? Main->windowIcon() : modPictures::AppIcon());

    // A small heading above the list: the die of the icon and the name.
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("picLogo"));
    logo->setPixmap(modPictures::IconPixmap(24));
    logo->setGeometry(32, 8, 24, 24);
    auto* title = new QLabel(QStringLiteral("Nelvo"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont heading = title->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    title->setFont(heading);
    title->setGeometry(62, 6, 200, 28);

    lstPlayers = new QListWidget(this);
    lstPlayers->setObjectName(QStringLiteral("lstPlayers"));
    lstPlayers->setGeometry(32, 40, 377, 95);
    // Key presses go to the focused list, not to this window, so Delete has to be caught by a
    // filter.
    lstPlayers->installEventFilter(this);

    cmbGameTypes = new QComboBox(this);
    cmbGameTypes->setObjectName(QStringLiteral("cmbGameTypes"));
    cmbGameTypes->setGeometry(32, 136, 377, 21);
    cmbSaveThrows = new QComboBox(this);
    cmbSaveThrows->setObjectName(QStringLiteral("cmbSaveThrows"));
    cmbSaveThrows->setGeometry(32, 160, 377, 21);

    auto button = [this](const char* name, const QString& caption, int x, int y) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, 121, 25);
        return b;
    };
    cmdEditType = button("cmdEditType", QStringLiteral("&Edit type"), 32, 200);
    cmdAdd = button("cmdAdd", QStringLiteral("&Add player"), 160, 200);
    cmdStart = button("cmdStart", QStringLiteral("&Start local game"), 288, 200);
    cmdAddType = button("cmdAddType", QStringLiteral("&Add type"), 32, 232);
    cmdClear = button("cmdClear", QStringLiteral("&Clear players"), 160, 232);
    cmdStartNet = button("cmdStartNet", QStringLiteral("Start &net game"), 288, 232);
    cmdStart->setDefault(true);
    // Computer players: the button adds one of the level chosen beside it.
    cmdAddComputer = new QPushButton(QStringLiteral("Add co&mputer player"), this);
    cmdAddComputer->setObjectName(QStringLiteral("cmdAddComputer"));
    cmdAddComputer->setGeometry(32, 264, 249, 25);
    cmbComputerLevel = new QComboBox(this);
    cmbComputerLevel->setObjectName(QStringLiteral("cmbComputerLevel"));
    cmbComputerLevel->setGeometry(288, 266, 121, 21);
    // The level travels as item data, so reading the choice never depends on the translated text.
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Medium, ComputerLevel::Expert})
        cmbComputerLevel->addItem(LevelText(level), int(level));
    cmbComputerLevel->setCurrentIndex(1);

    connect(cmdEditType, &QPushButton::clicked, this, &frmPlayers::EditTypeClicked);
    connect(cmdAdd, &QPushButton::clicked, this, &frmPlayers::AddPlayerClicked);
    connect(cmdStart, &QPushButton::clicked, this, &frmPlayers::StartClicked);
    connect(cmdAddType, &QPushButton::clicked, this, &frmPlayers::AddTypeClicked);
    connect(cmdClear, &QPushButton::clicked, this, &frmPlayers::ClearClicked);
    connect(cmdStartNet, &QPushButton::clicked, this, &frmPlayers::StartNetClicked);
    connect(cmdAddComputer, &QPushButton::clicked, this, &frmPlayers::AddComputerClicked);

    setFixedSize(441, 305);

    // Created: the language section, then the throw saving choice.
    modFormText::ApplyLanguage(this);
    cmbSaveThrows->clear();
    // The row order matters: StartClicked takes row 1 as saving throws.
    cmbSaveThrows->addItem(modFormText::Text(QStringLiteral("DoNotSaveThrows"), QStringLiteral("Don't save throws")));
    cmbSaveThrows->addItem(modFormText::Text(QStringLiteral("SaveThrow"), QStringLiteral("Save throws")));
    cmbSaveThrows->setCurrentIndex(0);

    // Loaded.
    UpdateComboBox();
}

frmPlayers::~frmPlayers()
{
    // The editor is made without a parent, so Qt would not delete it along with this window. If it
    // has already closed, the QPointer is null and the delete does nothing.
    delete editor_.data();
}

frmGameType* frmPlayers::Editor() const { return editor_; }

// Null without a main window or after QuitGame has taken the game from it, so callers must test
// the result.
clsGame* frmPlayers::game() const { return main_ ? main_->Game() : nullptr; }

void frmPlayers::setProgramFolder(const QString& Folder)
{
    folder_ = Folder;
    UpdateComboBox();
}

// The list keeps the game type chosen before when its file is still there,
// so saving in the editor does not change the choice under the player.
void frmPlayers::UpdateComboBox()
{
    const QString chosen = cmbGameTypes->currentText();
    cmbGameTypes->clear();
    cmbGameTypes->addItems(nelvo::dataFileNames(folder_, QStringLiteral("*.gtf")));
    if (cmbGameTypes->count() > 0) {
        // findText gives -1 when the old file is gone, and the first row is taken. With "b.gtf"
        // chosen and a new list of "a.gtf", "b.gtf", row 1 is chosen again; without "b.gtf" it is
        // row 0.
        const int again = cmbGameTypes->findText(chosen);
        cmbGameTypes->setCurrentIndex(again >= 0 ? again : 0);
    }
    updateEnabled();
}

void frmPlayers::updateEnabled()
{
    cmdEditType->setEnabled(cmbGameTypes->count() > 0);
}

QString frmPlayers::gameTypePath() const
{
    return nelvo::dataFile(folder_, cmbGameTypes->currentText());
}

// Works without a game too, by way of a temporary MessageSink, so openEditor can report a failed
// load in either case.
void frmPlayers::showError(const QString& text)
{
    if (clsGame* g = game())
        g->messages().error(QStringLiteral("Error"), text);
    else
        MessageSink().error(QStringLiteral("Error"), text);
}

void frmPlayers::AddPlayerClicked()
{
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Nelvo"),
        modFormText::Text(QStringLiteral("WritePlayerName"), QStringLiteral("Enter the player's name:")),
        QLineEdit::Normal, QString(), &ok).trimmed();
    // Cancel leaves ok false, and a name of nothing but spaces is empty after trimming; neither
    // adds a row.
    if (ok && !name.isEmpty()) {
        addPlayerName(name);
        lstPlayers->setCurrentRow(lstPlayers->count() - 1);
    }
}

QString frmPlayers::LevelText(ComputerLevel Level)
{
    switch (Level) {
    case ComputerLevel::Easy: return modFormText::Text(QStringLiteral("LevelEasy"), QStringLiteral("Easy"));
    case ComputerLevel::Medium: return modFormText::Text(QStringLiteral("LevelMedium"), QStringLiteral("Medium"));
    case ComputerLevel::Expert: return modFormText::Text(QStringLiteral("LevelExpert"), QStringLiteral("Expert"));
    default: return QString();
    }
}

void frmPlayers::AddComputerClicked()
{
    const auto level = ComputerLevel(cmbComputerLevel->currentData().toInt());
    // The constructor puts no Person entry in the box; such a value would add a person under a
    // computer's name.
    if (level == ComputerLevel::Person)
        return;
    const QString base = modFormText::Text(QStringLiteral("ComputerName"), QStringLiteral("Computer"));
    const QStringList taken = PlayerNames();
    QString name = base;
    // Takes the bare name if it is free, otherwise the lowest free number from 2. With "Computer"
    // and "computer 2" in the list, the bare name and n = 2 both match regardless of case, so the
    // new player is "Computer 3".
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QLatin1Char(' ') + QString::number(n);
    addPlayerName(name, level);
    lstPlayers->setCurrentRow(lstPlayers->count() - 1);
}

// The item keeps the whole name and the level for the game; it shows the
// name, with a computer player's level beside it. A name wider than the list
// is shown cut with an ellipsis (the level stays whole) and whole in the
// tooltip.
void frmPlayers::addPlayerName(const QString& name, ComputerLevel level)
{
    // Constructing the item with the list appends it and gives the list ownership, so the new row
    // is count() - 1. Both data values must be set before showItem, which reads them.
    auto* item = new QListWidgetItem(lstPlayers);
    item->setData(Qt::UserRole, name);
    item->setData(Qt::UserRole + 1, int(level));
    showItem(lstPlayers->count() - 1);
}

void frmPlayers::showItem(int row)
{
    QListWidgetItem* item = lstPlayers->item(row);
    if (!item)
        return;
    const QString name = item->data(Qt::UserRole).toString();
    const auto level = ComputerLevel(item->data(Qt::UserRole + 1).toInt());
    const QString suffix = level == ComputerLevel::Person ? QString() : QStringLiteral(" (%1)").arg(LevelText(level));
    const QFontMetrics metrics = lstPlayers->fontMetrics();
    // The scroll bar's width is set aside even while no bar shows, so names need no new cut when
    // one appears. With a contents width of 375, a bar of 16, margins of 2 and a suffix of 50, the
    // name gets 375 - 16 - 4 - 8 - 50 = 297 pixels.
    const int room = lstPlayers->contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                     - 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 8 - metrics.horizontalAdvance(suffix);
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    item->setText(shown + suffix);
    // Setting an empty tooltip also removes an earlier one when the name now fits, as it may after
    // a language change shortens the suffix.
    item->setToolTip(shown != name ? name + suffix : QString());
}

void frmPlayers::ApplyLevelTexts()
{
    for (int i = 0; i < cmbComputerLevel->count(); ++i)
        cmbComputerLevel->setItemText(i, LevelText(ComputerLevel(cmbComputerLevel->itemData(i).toInt())));
    // The rows are cut afresh, since a level text of another width changes the room left for the
    // name.
    for (int row = 0; row < lstPlayers->count(); ++row)
        showItem(row);
}

void frmPlayers::setPlayerNames(const QStringList& Names, const QStringList& Levels)
{
    lstPlayers->clear();
    // A blank name is skipped, but i still counts it, so Levels stays aligned: "Ann", "", "Bo"
    // with "", "easy", "expert" gives Bo "expert". Past the end of Levels, value(i) yields an
    // empty string.
    for (qsizetype i = 0; i < Names.size(); ++i)
        if (!Names[i].trimmed().isEmpty())
            addPlayerName(Names[i].trimmed(), computerLevelFromName(Levels.value(i)));
}

QList<ComputerLevel> frmPlayers::PlayerLevels() const
{
    QList<ComputerLevel> levels;
    for (int i = 0; i < lstPlayers->count(); ++i)
        levels << ComputerLevel(lstPlayers->item(i)->data(Qt::UserRole + 1).toInt());
    return levels;
}

QStringList frmPlayers::PlayerLevelNames() const
{
    QStringList names;
    for (ComputerLevel level : PlayerLevels())
        names << computerLevelName(level);
    return names;
}

QStringList frmPlayers::PlayerNames() const
{
    QStringList names;
    // The name comes from the item data because the item's text may be cut and carry a level
    // suffix.
    for (int i = 0; i < lstPlayers->count(); ++i)
        names << lstPlayers->item(i)->data(Qt::UserRole).toString();
    return names;
}

void frmPlayers::ClearClicked() { lstPlayers->clear(); }

void frmPlayers::StartClicked()
{
    clsGame* g = game();
    if (!g || !main_)
        return;
    if (lstPlayers->count() < 2) {
        showError(modFormText::Text(QStringLiteral("MorePlayerNeeded"),
                                    QStringLiteral("A game needs at least two players.")));
        return;
    }
    // A game started here after a network game is a local one.
    g->NetGame()->setNetStatus(0);
    // Only row 1 passes false; row 0 passes true.
    main_->Dices()->setDiceResetValue(cmbSaveThrows->currentIndex() != 1);
    try {
        // Loaded before the game's players are cleared, so when the file fails the game keeps its
        // players and this window stays open for another choice.
        g->Types()->LoadData(gameTypePath());
    } catch (const vbs::Error& e) {
        showError(QString::fromStdString(e.description()));
        return;
    }
    clsPlayers* players = g->Players();
    players->ClearPlayers();
    const QList<ComputerLevel> levels = PlayerLevels();
    const QStringList names = PlayerNames();
    // Names and levels come from the same rows, so index i means the same player in both.
    // AddPlayer's result is what setPlayerLevel finds the new player by.
    for (qsizetype i = 0; i < names.size(); ++i)
        players->setPlayerLevel(QVariant(players->AddPlayer(names[i])), int(levels.value(i)));

    // Hidden, not closed: an accepted close emits Closed, which ends the program.
    hide();
    main_->show();
    main_->raise();
    main_->activateWindow();
    main_->InitializeControls();
    g->NewGame();
    // Tested again because main_ is a QPointer and turns null if the window is destroyed while
    // NewGame runs.
    if (main_) {
        main_->FitSheet();
        main_->Dices()->DrawAll();
        main_->Board()->DrawAll();
    }
}

// An empty Reference opens the editor without loading a file. Only one editor exists at a time;
// while it is open, a further call just brings it to the front and ignores Reference.
void frmPlayers::openEditor(const QString& Reference)
{
    if (editor_) {
        editor_->raise();
        editor_->activateWindow();
        return;
    }
    auto* editor = new frmGameType;
    // Closing frees the editor, which sets editor_ to null and lets the next call make a new one.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowIcon(windowIcon());
    editor->setReference(Reference);
    if (clsGame* g = game())
        editor->setMessages(&g->messages());
    if (!Reference.isEmpty()) {
        try {
            editor->GameType()->LoadData(Reference);
        } catch (const vbs::Error& e) {
            // At this point editor_ is not yet set and this window is not yet disabled, so a
            // failed load leaves nothing to undo and the next click can try again.
            delete editor;
            showError(QString::fromStdString(e.description()));
            return;
        }
    }
    editor_ = editor;
    connect(editor, &frmGameType::GameTypesChanged, this, [this, editor] {
        // The refill must come first, or a newly created file would have no row to find below. A
        // file saved outside these folders leaves the choice as the refill kept it.
        UpdateComboBox();
        // A game type just saved where the list looks becomes the choice.
        const QFileInfo saved(editor->SavedFile());
        const QStringList folders = nelvo::dataFolders(folder_);
        if (!editor->SavedFile().isEmpty()
            && std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return saved.absoluteDir() == QDir(f); })) {
            const int row = cmbGameTypes->findText(saved.fileName());
            if (row >= 0)
                cmbGameTypes->setCurrentIndex(row);
        }
    });
    connect(editor, &frmGameType::Closed, this, [this] {
        setEnabled(true);
        activateWindow();
    });
    // Until Closed arrives, no player can be changed and no game started from here.
    setEnabled(false);
    const QRect frame = frameGeometry();
    // QRect::right() is left + width - 1, so a frame at 100 with width 440 has its right edge at
    // 539 and the editor starts at 547.
    editor->move(frame.right() + 8, frame.top());
    editor->show();
    editor->RefreshList();
}

void frmPlayers::AddTypeClicked() { openEditor(QString()); }

void frmPlayers::EditTypeClicked()
{
    // The button is disabled for an empty box, but this public method can also be called directly.
    if (cmbGameTypes->count() == 0)
        return;
    openEditor(gameTypePath());
}

void frmPlayers::StartNetClicked() { emit NetGameRequested(); }

bool frmPlayers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstPlayers && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            const QList<QListWidgetItem*> selected = lstPlayers->selectedItems();
            if (!selected.isEmpty()) {
                // takeItem hands the item's ownership to the caller, so it must be deleted here.
                delete lstPlayers->takeItem(lstPlayers->row(selected.first()));
                // No neighbour inherits the selection, so a second Delete
                // cannot take another player by surprise.
                lstPlayers->clearSelection();
                lstPlayers->setCurrentRow(-1);
            }
            // Delete is consumed even with nothing selected; other keys go on to the list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPlayers::closeEvent(QCloseEvent* event)
{
    // The base handler runs first, so isAccepted() reflects its decision. QuitGame sets
    // shuttingDown_ before closing the windows, which keeps its own close from asking for another
    // shutdown.
    QWidget::closeEvent(event);
    if (event->isAccepted() && !shuttingDown_)
        emit Closed();
}

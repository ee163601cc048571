/*
 * Sets up a network game and starts it. The constructor builds the controls once, and Open() puts
 * them into their starting state through load() whenever the window was not loaded or has been
 * closed. ListenClicked and ConnectClicked both end in begin(), which starts the network manager
 * and, if no socket error came at once, unlocks the player and client controls through setUp().
 * From then on the manager's and the game's signals drive the window: lists are refilled from
 * them, and net status 2 opens the game window. Calls that may run events are followed by QPointer
 * checks, because the window can be gone when they return.
 */
#include "windows/frmNetGame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <climits>
#include <cmath>

#include "controls/usrBoard.h"
#include "controls/usrDices.h"
#include "game/clsGame.h"
#include "game/MessageSink.h"
#include "net/clsNetGame.h"
#include "rules/clsType.h"
#include "support/clsFileSystem.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"
#include "windows/frmChat.h"
#include "windows/frmMain.h"
#include "windows/frmPlayers.h"
#include "windows/modFormText.h"
#include "windows/modPictures.h"

namespace {

QString errorTitle() { return QStringLiteral("Error"); }

// Names travel in comma-separated lists: a comma would split one in two.
QString commaText()
{
    return modFormText::Text(QStringLiteral("NameWithComma"),
                             QStringLiteral("A name cannot contain a comma. Please choose another name."));
}

} // namespace

// The controls are laid out by hand in pixels. The constructor does not put them into their
// starting state; load() does that, so the window has to be shown through Open(). The window flags
// leave out the minimize and maximize buttons, as the size is fixed.
frmNetGame::frmNetGame(clsGame* Game, frmMain* Main, frmPlayers* StartDialog, frmChat* Chat, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      game_(Game), main_(Main), startDialog_(StartDialog), chat_(Chat)
{
    setObjectName(QStringLiteral("frmNetGame"));
    setWindowTitle(QStringLiteral("Net game"));
    setWindowIcon(Main ? Main->windowIcon() : modPictures::AppIcon());

    // The buddy receives the focus when the label's & shortcut is pressed, so each box or list has
    // to be created before its label.
    auto label = [](const char* name, const QString& caption, QWidget* buddy, QWidget* parent, const QRect& at) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setBuddy(buddy);
        l->setGeometry(at);
        return l;
    };
    auto button = [](const char* name, const QString& caption, QWidget* parent, const QRect& at) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        return b;
    };
    auto box = [](const char* name, QWidget* parent, const QRect& at) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(at);
        return e;
    };

    // Left: the connection settings and the three start buttons.
    frameStart = new QGroupBox(QStringLiteral("S&tart:"), this);
    frameStart->setObjectName(QStringLiteral("frameStart"));
    frameStart->setGeometry(8, 8, 265, 217);
    txtName = box("txtName", frameStart, {124, 26, 129, 23});
    txtHostName = box("txtHostName", frameStart, {124, 54, 129, 23});
    txtPort = box("txtPort", frameStart, {124, 82, 129, 23});
    // Only a starting value: load() does not reset it, so a port the user typed is still there
    // when the window is opened again.
    txtPort->setText(QStringLiteral("8100"));
    lblName = label("lblName", QStringLiteral("&Name:"), txtName, frameStart, {12, 29, 108, 17});
    lblHostname = label("lblHostname", QStringLiteral("&Host name:"), txtHostName, frameStart, {12, 57, 108, 17});
    lblPort = label("lblPort", QStringLiteral("&Port:"), txtPort, frameStart, {12, 85, 108, 17});
    cmdListen = button("cmdListen", QStringLiteral("&Listen"), frameStart, {12, 116, 117, 25});
    cmdConnect = button("cmdConnect", QStringLiteral("&Connect"), frameStart, {136, 116, 117, 25});
    cmdStart = button("cmdStart", QStringLiteral("&Start"), frameStart, {12, 148, 241, 25});

    // Right: the participants, the players and their buttons.
    frameServer = new QGroupBox(QStringLiteral("&Server:"), this);
    frameServer->setObjectName(QStringLiteral("frameServer"));
    frameServer->setGeometry(281, 8, 329, 217);
    lstClients = new QListWidget(frameServer);
    lstClients->setObjectName(QStringLiteral("lstClients"));
    lstClients->setGeometry(12, 42, 149, 99);
    lstPlayers = new QListWidget(frameServer);
    lstPlayers->setObjectName(QStringLiteral("lstPlayers"));
    lstPlayers->setGeometry(168, 42, 149, 99);
    // Key presses go to the list while it has the focus, so the window sees the Delete key only
    // through this filter; see eventFilter().
    lstPlayers->installEventFilter(this);
    lblClients = label("lblClients", QStringLiteral("&Clients:"), lstClients, frameServer, {12, 22, 149, 17});
    lblPlayers = label("lblPlayers", QStringLiteral("&Players:"), lstPlayers, frameServer, {168, 22, 149, 17});
    cmdKickPlayer = button("cmdKickPlayer", QStringLiteral("&Kick player"), frameServer, {12, 148, 149, 25});
    cmdAddPlayer = button("cmdAddPlayer", QStringLiteral("&Add player"), frameServer, {168, 148, 149, 25});
    // The Delete key in the players list does what this button would.
    cmdRemovePlayer = button("cmdRemovePlayer", QStringLiteral("&Remove player"), frameServer, {168, 148, 149, 25});
    // It has the same rectangle as cmdAddPlayer and would cover it if shown.
    cmdRemovePlayer->hide();
    cmbComputerLevel = new QComboBox(frameServer);
    cmbComputerLevel->setObjectName(QStringLiteral("cmbComputerLevel"));
    cmbComputerLevel->setGeometry(12, 182, 149, 21);
    // The level travels as the item's data. AddComputerClicked reads the data and ApplyLevelTexts
    // renews the caption from it, so neither depends on the order or the language of the entries.
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Medium, ComputerLevel::Expert})
        cmbComputerLevel->addItem(frmPlayers::LevelText(level), int(level));
    // Index 1 is Medium, the second level added above.
    cmbComputerLevel->setCurrentIndex(1);
    cmdAddComputer = button("cmdAddComputer", QStringLiteral("Add co&mputer player"), frameServer, {168, 180, 149, 25});

    connect(cmdListen, &QPushButton::clicked, this, &frmNetGame::ListenClicked);
    connect(cmdConnect, &QPushButton::clicked, this, &frmNetGame::ConnectClicked);
    connect(cmdStart, &QPushButton::clicked, this, &frmNetGame::StartClicked);
    connect(cmdAddPlayer, &QPushButton::clicked, this, &frmNetGame::AddPlayerClicked);
    connect(cmdRemovePlayer, &QPushButton::clicked, this, &frmNetGame::RemovePlayerClicked);
    connect(cmdKickPlayer, &QPushButton::clicked, this, &frmNetGame::KickPlayerClicked);
    connect(cmdAddComputer, &QPushButton::clicked, this, &frmNetGame::AddComputerClicked);

    // Without a game nothing is connected, and Net() then gives null, on which the handlers return
    // early.
    if (Game) {
        connect(Game, &clsGame::ClientListRecived, this, &frmNetGame::onClientList);
        connect(Game, &clsGame::PlayerListRecived, this, &frmNetGame::onPlayerList);
        clsNetGame* net = Game->NetGame();
        connect(net, &clsNetGame::Connected, this, &frmNetGame::onConnected);
        connect(net, &clsNetGame::StatusChanged, this, &frmNetGame::onStatusChanged);
        connect(net, &clsNetGame::SocketError, this, &frmNetGame::onSocketError);
        // Only the text is kept, for onErrorConnect() to show if the connection fails. Passing
        // this as the context ends the connection together with the window.
        connect(net, &clsNetGame::Respond, this, [this](int, const QString& Text) { lastReply_ = Text; });
        connect(net, &clsNetGame::ErrorConnect, this, &frmNetGame::onErrorConnect);
        connect(net, &clsNetGame::Disconnect, this, &frmNetGame::onDisconnect);
    }

    // The size follows from the frames: 281 + 329 + 8 = 618 wide and 8 + 217 + 8 = 233 high. A
    // frame that is moved or enlarged needs new numbers here.
    setFixedSize(618, 233);
    // Runs last, when all the controls it may have to caption exist.
    modFormText::ApplyLanguage(this);
}

frmNetGame::~frmNetGame() = default;

// Asks the game each time instead of keeping a pointer. game_ turns null when the game is
// destroyed, so callers have to test the result.
clsNetGame* frmNetGame::Net() const { return game_ ? game_->NetGame() : nullptr; }

void frmNetGame::Open()
{
    // A window that is still loaded is merely brought to the front; its lists, the roster and a
    // running network game stay untouched.
    if (!loaded_)
        load();
    show();
    raise();
    activateWindow();
}

// Puts the window into the state before Listen or Connect. This also empties the game's roster,
// which the window shares with local games, so players entered there are gone afterwards.
void frmNetGame::load()
{
    loaded_ = true;
    cmdStart->setEnabled(false);
    cmdConnect->setEnabled(true);
    cmdListen->setEnabled(true);
    cmdKickPlayer->setEnabled(false);
    cmdAddPlayer->setEnabled(false);
    cmdAddComputer->setEnabled(false);
    // Levels belong to one network game; kept, they could turn a later player of the same name
    // into a computer player.
    computers_.clear();
    frameServer->setEnabled(false);
    for (QLineEdit* e : {txtName, txtHostName, txtPort})
        e->setEnabled(true);
    lstClients->clear();
    lstPlayers->clear();
    if (game_)
        game_->Players()->ClearPlayers();
    // onStatusChanged() changes the caption to Restart on the host, so it is set back here.
    cmdStart->setText(modFormText::Text(QStringLiteral("Start"), QStringLiteral("&Start")));
}

// Scans by hand: blanks, one sign, digits, then a point with more digits; whatever follows is
// ignored. For " 80.5x" start is 1 and the scan stops at the x, so "80.5" is converted and rounds
// to the even 80, while "81.5" gives 82.
int frmNetGame::LeadingNumber(const QString& Text)
{
    qsizetype i = 0;
    while (i < Text.size() && (Text[i] == u' ' || Text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-'))
        ++i;
    const qsizetype digits = i;
    // isDigit() also accepts digits of other scripts; the limit of 128 keeps the scan to 0 to 9.
    while (i < Text.size() && Text[i].isDigit() && Text[i].unicode() < 128)
        ++i;
    if (i < Text.size() && Text[i] == u'.') {
        ++i;
        while (i < Text.size() && Text[i].isDigit() && Text[i].unicode() < 128)
            ++i;
    }
    // No digit was found: either nothing follows the sign, as in "-" or "x", or only a lone point,
    // as in "+.".
    if (i == digits || (i == digits + 1 && Text[digits] == u'.'))
        return 0;
    const double value = vbs::roundHalfEven(Text.mid(start, i - start).toDouble());
    // Far beyond any port: the socket refuses it as it refuses 70000.
    if (value > INT_MAX || value < INT_MIN)
        return -1;
    // Converting a double outside int's range is undefined, so the range test has to come first.
    return int(value);
}

// Reports through the game's message sink, or through one made for this call when the game is
// gone.
void frmNetGame::showError(const QString& Title, const QString& Text)
{
    if (game_)
        game_->messages().error(Title, Text);
    else
        MessageSink().error(Title, Text);
}

// An empty result is the sign of failure, and the message has been shown by then; callers just
// stop. Surrounding blanks are cut first, so a name of blanks counts as empty.
QString frmNetGame::participantName()
{
    const QString name = txtName->text().trimmed();
    const QString title = modFormText::Text(QStringLiteral("NameError"), QStringLiteral("Invalid name"));
    if (name.isEmpty()) {
        showError(title, modFormText::Text(QStringLiteral("CannotBeEmpty"), QStringLiteral("The name cannot be empty.")));
        return {};
    }
    if (name.contains(QLatin1Char(','))) {
        showError(title, commaText());
        return {};
    }
    return name;
}

// After Listen or Connect: the way back is to close the window.
void frmNetGame::setUp(bool host)
{
    // Starting and kicking are the host's alone; adding and removing players is open to both
    // sides.
    cmdStart->setEnabled(host);
    cmdListen->setEnabled(false);
    cmdConnect->setEnabled(false);
    // Qt keeps the children of a disabled group box disabled, so the buttons below work only with
    // the frame enabled.
    frameServer->setEnabled(true);
    cmdKickPlayer->setEnabled(host);
    cmdAddPlayer->setEnabled(true);
    cmdAddComputer->setEnabled(true);
    cmdRemovePlayer->setEnabled(true);
    // The name, host and port are in use from here on, so they are locked until load() frees them.
    for (QLineEdit* e : {txtName, txtHostName, txtPort})
        e->setEnabled(false);
}

void frmNetGame::ListenClicked()
{
    const QString name = participantName();
    if (!name.isEmpty())
        begin(true, name);
}

// Unlike Listen, joining asks first, because the host's game type will be stored and run here.
// Nothing is sent or opened before the user says yes.
void frmNetGame::ConnectClicked()
{
    const QString name = participantName();
    if (name.isEmpty() || !game_)
        return;
    // %1: where the received game type is kept, the player's data folder
    // (the program's own when it runs from its build or a copied folder).
    QString question = modFormText::Text(
        QStringLiteral("AcceptGameType"),
        QStringLiteral("The host will send its game type, which will be kept in this folder:\r\n%1\r\nThe scoring "
                       "code in it will run on this computer, where it can reach files only inside that folder and "
                       "the program's folder.\r\nDo you want to connect?"));
    const QString folder = Net() ? Net()->ProgramFolder() : game_->UserFolder();
    // A language pack's text may lack the marker, and arg() would then have nothing to replace.
    if (question.contains(QLatin1String("%1")))
        question = question.arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    // Events may run while the question is open, so the window is checked before begin() uses it.
    QPointer<frmNetGame> self(this);
    const bool yes = game_->messages().question(windowTitle(), question, false);
    if (self && yes)
        begin(false, name);
}

// Listen or Connect under Name. A port in use, a port out of range or a
// host name refused at once has been reported: the user may correct it, so
// the window stays as it was. Errors that come later (a refused
// connection) leave the window set up, and closing it is the way back.
void frmNetGame::begin(bool Host, const QString& Name)
{
    clsNetGame* net = Net();
    if (!net)
        return;
    if (chat_) {
        chat_->setShowList(true);
        chat_->show();
    }
    // The name is set before the manager starts, so it is in place for whatever the start does
    // with it.
    net->setName(Name);
    const int port = LeadingNumber(txtPort->text());
    // No result of StartServer or Connect is used here; a failure shows as a count raised by
    // onSocketError() during the call. With 2 errors before and 3 after, the start has failed.
    const int errors = socketErrors_;
    QPointer<frmNetGame> self(this);
    if (Host) {
        net->StartServer(port);
    } else {
        // Otherwise onErrorConnect() could give the reason of an earlier attempt; empty means that
        // the host never answered.
        lastReply_.clear();
        net->Connect(txtHostName->text().trimmed(), port);
    }
    if (!self)
        return;
    if (socketErrors_ != errors) {
        // Drops what the failed start left behind. The status is not set and setUp() not run, so
        // both start buttons stay usable.
        net->CloseConnection();
        return;
    }
    // A status other than 0 lets applyLevels() work. onStatusChanged() ignores 1 and waits for the
    // 2 that starts the game.
    net->setNetStatus(1);
    if (self)
        setUp(Host);
}

void frmNetGame::AddPlayerClicked()
{
    clsNetGame* net = Net();
    if (!net || !game_)
        return;
    bool ok = false;
    QPointer<frmNetGame> self(this);
    const QString name = QInputDialog::getText(
        this, windowTitle(),
        modFormText::Text(QStringLiteral("WritePlayerName"), QStringLiteral("Enter the player's name:")),
        QLineEdit::Normal, QString(), &ok).trimmed();
    // The input dialog runs its own event loop, so the window and the game are checked again.
    // Cancel leaves ok false, and an empty name is dropped without a message.
    if (!self || !ok || name.isEmpty() || !game_)
        return;
    if (name.contains(QLatin1Char(','))) {
        showError(errorTitle(), commaText());
        return;
    }
    if (game_->Players()->FindPlayer(name) >= 0) {
        showError(errorTitle(), modFormText::Text(QStringLiteral("PlayerUnique"),
                                                  QStringLiteral("There is already a player with this name.")));
        return;
    }
    // The name may have belonged to a computer player removed earlier, whose level is still
    // stored; applyLevels() would give it to this person.
    computers_.remove(name.toLower());
    // The list box is not changed here; onPlayerList() refills it when the roster is announced.
    net->AddPlayer(name);
}

// Named "Computer" in the pack's language, numbered past the names the
// game has already. The host may still refuse the name (another program
// took it meanwhile); then no player comes and the level is never used.
void frmNetGame::AddComputerClicked()
{
    clsNetGame* net = Net();
    if (!net || !game_)
        return;
    const int level = cmbComputerLevel->currentData().toInt();
    const QString base = modFormText::Text(QStringLiteral("ComputerName"), QStringLiteral("Computer"));
    // With "Computer" and "Computer 2" taken, the loop tries both and settles on "Computer 3".
    QString name = base;
    for (int n = 2; game_->Players()->FindPlayer(name) >= 0 || name.contains(QLatin1Char(',')); ++n)
        name = base + QLatin1Char(' ') + QString::number(n);
    // Stored before AddPlayer, so a player list that arrives during the call already finds the
    // level. The key is in lower case, as applyLevels() looks it up.
    computers_.insert(name.toLower(), level);
    net->AddPlayer(name);
    applyLevels();
}

void frmNetGame::ApplyLevelTexts()
{
    // Only the captions change, so the chosen level stays selected.
    for (int i = 0; i < cmbComputerLevel->count(); ++i)
        cmbComputerLevel->setItemText(i, frmPlayers::LevelText(ComputerLevel(cmbComputerLevel->itemData(i).toInt())));
    applyLevels();
}

// Only while this window's network game is set up: the roster is a local
// game's otherwise, whose levels the start game dialog gave.
void frmNetGame::applyLevels()
{
    clsNetGame* net = Net();
    if (!net || !game_ || net->NetStatus() == 0)
        return;
    clsPlayers* players = game_->Players();
    for (int i = 0; i < players->PlayerCount(); ++i) {
        const QVariant index(i);
        // The host knows its own players by their source, which is its participant name; a joining
        // program asks for the local ones. Players of other programs get 0 even if their name is
        // in computers_, so that two programs never play the same one.
        const bool ours = net->NetType() == 0 ? players->PlayerSource(index) == net->Name() : players->PlayerLocal(index);
        players->setPlayerLevel(index, ours ? computers_.value(players->PlayerName(index).toLower(), 0) : 0);
    }
    // The level is added to the shown text only; the roster keeps the plain name. Both counts
    // limit the loop, since the list and the roster may differ in length for a moment.
    for (int i = 0; i < lstPlayers->count() && i < players->PlayerCount(); ++i) {
        const auto level = ComputerLevel(players->PlayerLevel(QVariant(i)));
        lstPlayers->item(i)->setText(level == ComputerLevel::Person
                                         ? players->PlayerName(QVariant(i))
                                         : QStringLiteral("%1 (%2)").arg(players->PlayerName(QVariant(i)),
                                                                         frmPlayers::LevelText(level)));
    }
    // A rebuilt roster may have been a computer player's turn.
    if (main_)
        main_->ResumeComputer();
}

void frmNetGame::RemovePlayerClicked()
{
    clsNetGame* net = Net();
    const QList<QListWidgetItem*> selected = lstPlayers->selectedItems();
    if (!net || selected.isEmpty())
        return;
    // The row can serve as the player's index because onPlayerList() fills the list in roster
    // order.
    net->RemovePlayer(lstPlayers->row(selected.first()));
}

// The client list holds the host first, then one entry per connected
// client; slots left free are not listed, so the manager maps the entry to
// its slot.
void frmNetGame::KickPlayerClicked()
{
    clsNetGame* net = Net();
    if (!net)
        return;
    const QList<QListWidgetItem*> selected = lstClients->selectedItems();
    const int row = selected.isEmpty() ? -1 : lstClients->row(selected.first());
    // Row 0 is the host and -1 means that nothing is selected; both get the same message.
    if (row <= 0) {
        showError(errorTitle(), modFormText::Text(QStringLiteral("CannotKick"),
                                                  QStringLiteral("Select a client to kick; the host cannot be kicked.")));
        return;
    }
    const int slot = net->ClientSlotAt(row);
    if (slot >= 0)
        net->KillClient(slot);
}

// The game type file, the game type's name and the dice setting reach
// every client before the word that the game has started.
void frmNetGame::StartClicked()
{
    clsNetGame* net = Net();
    // starting_ turns away a second Start that arrives while the sends below let events run.
    if (!net || !game_ || !main_ || !startDialog_ || starting_ || net->NetType() != 0)
        return;
    if (game_->Players()->PlayerCount() == 0) {
        showError(errorTitle(), modFormText::Text(QStringLiteral("MorePlayerNeeded"),
                                                  QStringLiteral("A game needs players.")));
        return;
    }
    // The position decides, not the text: the first entry of cmbSaveThrows means true, so its
    // order must be kept.
    main_->Dices()->setDiceResetValue(startDialog_->cmbSaveThrows->currentIndex() == 0);
    const QString typeName = startDialog_->cmbGameTypes->currentText();
    // Loading comes before any sending: a game type that fails to load is reported here, and the
    // clients receive nothing.
    try {
        game_->Types()->LoadData(clsFileSystem().ValidPath(startDialog_->ProgramFolder()) + typeName);
    } catch (const vbs::Error& e) {
        showError(errorTitle(), QString::fromStdString(e.description()));
        return;
    }

    // The sends wait for each client and let events run meanwhile: the
    // window may be closed, or Start pressed again, inside them.
    QPointer<frmNetGame> self(this);
    QPointer<clsNetGame> manager(net);
    starting_ = true;
    cmdStart->setEnabled(false);
    // Uses the captured locals alone, so it can be called after the window has been destroyed. A
    // closed window that still exists is noticed by the missing primary socket or the changed
    // type.
    const auto stillHosting = [&] { return self && manager && manager->NetType() == 0 && manager->PrimarySocket(); };
    manager->SendFile(nullptr, game_->Types()->FileName(), true);
    // stillHosting() has to stand first: main_ and game_ are members and may be read only while
    // the window exists.
    if (stillHosting() && main_)
        manager->SetSettings(typeName, main_->Dices()->DiceResetValue());
    if (stillHosting())
        manager->setNetStatus(2);
    if (!self)
        return;
    starting_ = false;
    // Enabled again for a restart, but not when the window was closed during the sends, as loaded_
    // is false then.
    cmdStart->setEnabled(loaded_ && manager && manager->PrimarySocket());
}

void frmNetGame::onConnected() { frameServer->setEnabled(true); }

void frmNetGame::onClientList()
{
    // Clearing also drops the selection, so a client has to be selected anew after each update.
    lstClients->clear();
    if (clsNetGame* net = Net())
        lstClients->addItems(net->clientList());
}

void frmNetGame::onPlayerList()
{
    lstPlayers->clear();
    if (!game_)
        return;
    const clsPlayers* players = game_->Players();
    for (int i = 0; i < players->PlayerCount(); ++i)
        lstPlayers->addItem(players->PlayerName(QVariant(i)));
    // The rows hold plain names up to here; applyLevels() sets the levels in the roster and adds
    // them to the rows.
    applyLevels();
}

// The game has started (or started anew) on this program.
void frmNetGame::onStatusChanged()
{
    clsNetGame* net = Net();
    if (!net || net->NetStatus() != 2 || !main_ || !game_)
        return;
    if (startDialog_)
        startDialog_->hide();
    main_->show();
    main_->raise();
    main_->activateWindow();
    // A joining program hides the window instead of closing it, since closing ends the network
    // game. The host keeps it open to restart or kick.
    if (net->NetType() != 0)
        hide();
    else
        cmdStart->setText(modFormText::Text(QStringLiteral("Restart"), QStringLiteral("&Restart")));
    // The order matters: the game needs the board and dice before NewGame() builds a sheet on
    // them, and fitting and drawing need that sheet. The local pointer shows whether the game
    // window outlived these calls.
    QPointer<frmMain> main = main_;
    main->InitializeControls();
    game_->NewGame();
    if (main) {
        main->FitSheet();
        main->Dices()->DrawAll();
        main->Board()->DrawAll();
    }
}

// The host refused our name (or never answered): the user learns why; the
// window stays as it was, and closing it is the way back.
void frmNetGame::onErrorConnect()
{
    const QString why = lastReply_.isEmpty()
                            ? modFormText::Text(QStringLiteral("NoAnswer"), QStringLiteral("The host did not answer."))
                            : lastReply_;
    showError(errorTitle(), modFormText::Text(QStringLiteral("NameRefused"),
                                              QStringLiteral("The host did not accept the connection:"))
                                + QLatin1Char(' ') + why);
}

// The host has gone (it closed its window or the program ended): a joining
// program says so and goes back to the start game dialog, the game window
// of a game under way included, since nothing it does reaches anyone now.
void frmNetGame::onDisconnect()
{
    clsNetGame* net = Net();
    // The host has no host to lose, and after this window was closed the end of the connection is
    // expected, so both pass without a message.
    if (!net || net->NetType() == 0 || !loaded_)
        return;
    const QString text = modFormText::Text(QStringLiteral("HostLeft"),
                                           QStringLiteral("The connection to the host has closed. The network game is over."));
    if (game_)
        game_->messages().information(QStringLiteral("Nelvo"), text);
    else
        MessageSink().information(QStringLiteral("Nelvo"), text);
    // The game window is visible only if the game had started; before that, closing this window is
    // enough.
    if (main_ && main_->isVisible())
        main_->close();
    close();
}

void frmNetGame::onSocketError(int Number, const QString& Description)
{
    // begin() compares this count before and after a start, so every error has to be counted here.
    ++socketErrors_;
    showError(errorTitle(), QStringLiteral("Error %1: %2").arg(Number).arg(Description));
}

bool frmNetGame::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which is valid for key events only. Returning true keeps
    // the key from the list; other events go on as usual.
    if (watched == lstPlayers && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemovePlayerClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmNetGame::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Cleared before Closed is emitted: if ending the network game brings a Disconnect,
    // onDisconnect() sees the window as closed and stays silent. The next Open() loads anew.
    loaded_ = false;
    if (!shuttingDown_)
        emit Closed();
}

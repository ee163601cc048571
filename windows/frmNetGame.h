#pragma once
// The window in which a network game is set up: the participant name, then
// either Listen (become the host on a port) or Connect (join a host). The
// host then sees the participants and the players, adds, removes and kicks,
// and starts the game; a joining program adds and removes its own players.
// Closing the window ends the network game.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

class clsGame;
class clsNetGame;
class frmChat;
class frmMain;
class frmPlayers;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmNetGame : public QWidget {
    Q_OBJECT
public:
    // Game is the game played over the network, Main the window it is
    // played in, StartDialog the start game dialog whose game type and
    // throw saving choice the host's Start uses, Chat the main chat window.
    frmNetGame(clsGame* Game, frmMain* Main, frmPlayers* StartDialog, frmChat* Chat, QWidget* parent = nullptr);
    ~frmNetGame() override;

    Q_INVOKABLE clsGame* Game() const { return game_; }
    Q_INVOKABLE clsNetGame* Net() const;

    // Shows the window; the first time, and again after each close, it is
    // loaded first: the controls as after loading, the roster and the
    // lists empty, Start captioned anew.
    void Open();

    // The button handlers; not invokable, so scripts cannot press them.
    void ListenClicked();
    void ConnectClicked();
    void StartClicked();
    void AddPlayerClicked();
    // A computer player of the level chosen beside the button. He is played
    // by this program: his level stays here, the others know only his name.
    void AddComputerClicked();
    // The level choice and the list in the pack's language.
    void ApplyLevelTexts();
    void RemovePlayerClicked();
    void KickPlayerClicked();

    // The number at the start of Text, rounded to a whole number (halves
    // to even), as the port box is read: "8100x" gives 8100, "x" gives 0.
    static int LeadingNumber(const QString& Text);

    // While set, closing the window does not end the network game again.
    void setShuttingDown(bool value) { shuttingDown_ = value; }

    QGroupBox* frameServer;
    QLabel* lblClients;
    QListWidget* lstClients;
    QLabel* lblPlayers;
    QListWidget* lstPlayers;
    QPushButton* cmdKickPlayer;
    QPushButton* cmdAddPlayer;
    QPushButton* cmdRemovePlayer;
    QPushButton* cmdAddComputer;
    QComboBox* cmbComputerLevel;
    QGroupBox* frameStart;
    QLabel* lblName;
    QLineEdit* txtName;
    QLabel* lblHostname;
    QLineEdit* txtHostName;
    QLabel* lblPort;
    QLineEdit* txtPort;
    QPushButton* cmdListen;
    QPushButton* cmdConnect;
    QPushButton* cmdStart;

signals:
    // The user closed the window: the network game ends, the start game
    // dialog comes back.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    // The name box's text when it can be a participant's name; otherwise
    // the user is told why and the result is empty.
    QString participantName();
    void begin(bool Host, const QString& Name);
    void setUp(bool host);
    void showError(const QString& Title, const QString& Text);
    void onClientList();
    void onPlayerList();
    // Gives this program's computer players their levels again: a joining
    // program's roster is rebuilt from every player list.
    void applyLevels();
    void onConnected();
    void onStatusChanged();
    void onSocketError(int Number, const QString& Description);
    void onErrorConnect();
    void onDisconnect();

    QPointer<clsGame> game_;
    QPointer<frmMain> main_;
    QPointer<frmPlayers> startDialog_;
    QPointer<frmChat> chat_;
    bool loaded_ = false;
    bool starting_ = false;
    bool shuttingDown_ = false;
    int socketErrors_ = 0; // counts the manager's socket errors, so a failed set-up is noticed
    QString lastReply_;    // the host's last Stat text: why it refused our name
    QHash<QString, int> computers_; // the computer players added here: lower-case name to level
};

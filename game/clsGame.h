#pragma once
// The one game object: it owns the roster, the language pack and the game
// type, makes the script host, the file utilities and the locale information
// on first use, and is handed the score sheet, the board and the dice by the
// main window. It builds the sheet for each game, passes the turn from player
// to player and announces the winner.
//
// In a network game it answers its net game manager's events (the dice,
// chat lines, the lists, a participant leaving). The host alone analyses
// the sheet, passes the turns and tells them by NEXTPLAYER lines; a joining
// program shows what the lines bring and reports its player's entry.
//
// Its Q_INVOKABLE members are the scripting surface "Game": game type code,
// language packs and plug-ins reach every object of the game through them.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include "controls/usrBoard.h"
#include "model/clsDatabase.h"
#include "model/clsDatabaseHost.h"
#include "model/clsDices.h"
#include "model/clsPlayers.h"
#include "net/clsNetGame.h"
#include "net/clsNetGameHost.h"
#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "rules/clsScriptProvider.h"
#include "rules/clsType.h"
#include "support/clsFileSystem.h"
#include "support/clsLocalInfo.h"

class MessageSink;

class clsGame : public QObject, public clsDatabaseHost, public clsScriptProvider, public clsNetGameHost {
    Q_OBJECT
public:
    explicit clsGame(QObject* parent = nullptr);
    ~clsGame() override;

    // The members, in their order.

    // The current game type.
    Q_INVOKABLE clsType* Types() const { return types_; }
    // The net game manager, made with the game; scripts reach it as Net too.
    Q_INVOKABLE clsNetGame* NetGame() const { return netGame_; }
    // File and folder utilities, made on first use. This instance is the one
    // scripts reach, so it is confined to the program's folder (error 70
    // outside it): game type code from a network host runs here too. C++
    // code that needs other folders uses fileSystem() or its own instance.
    Q_INVOKABLE clsFileSystem* FileSystem();
    // The script host, made on first use; runs with this game as "Game".
    Q_INVOKABLE clsScript* Script() override;
    Q_INVOKABLE clsLanguage* Language() const { return language_; }
    // Locale information for scripts, made on first use.
    Q_INVOKABLE clsLocalInfo* LocalInfo();
    // The score sheet, the board and the dice: the main window's, handed over
    // before every game (a game without a window is handed a sheet and dice
    // and no board). The sheet analyses through this game once handed over.
    Q_INVOKABLE clsDatabase* DataBase() const { return dataBase_; }
    Q_INVOKABLE void setDataBase(clsDatabase* value);
    Q_INVOKABLE usrBoard* Board() const { return board_; }
    Q_INVOKABLE void setBoard(usrBoard* value) { board_ = value; }
    Q_INVOKABLE clsDices* Dices() const { return dices_; }
    Q_INVOKABLE void setDices(clsDices* value) { dices_ = value; }
    Q_INVOKABLE clsPlayers* Players() const { return players_; }

    // Builds the score sheet for the roster and the game type, opens the
    // first turn and runs the game type's "Initialize". A joining program
    // of a network game only gives player 0 the turn: the host hands out
    // the turns.
    Q_INVOKABLE void NewGame();
    // Closes the current player's turn after his entry (sums, bonus, total,
    // winner) and opens the next player's, unless the game is over. The host
    // of a network game then tells the participants the new turn; a joining
    // program only reports the entry to the host (PLAYERFINISHED), once.
    Q_INVOKABLE void NextPlayer();
    // When every player still in the game (not dropped out) has a total:
    // announces the winner among them (the highest total; of equal totals
    // the earlier player's) and returns True. A joining program never
    // announces: the host does.
    Q_INVOKABLE bool CheckForWinners();

    // What C++ callers use beside the scripting surface.

    // The window scripts reach as "Form" and the network manager as "Net"
    // (the game's own NetGame unless set); either may be null.
    void setForm(QObject* form);
    QObject* Form() const { return form_; }
    void setNet(QObject* net);
    QObject* Net() const { return net_; }

    // Where messages to the player go; null restores the default, which
    // writes to stderr. The caller keeps the sink alive.
    void setMessageSink(MessageSink* sink) { sink_ = sink; }
    MessageSink& messages() const;

    // The program's folder (see nelvo::programFolder), to which scripts'
    // file access is confined.
    static QString programFolder();
    // Where the program writes what it makes (see nelvo::userFolder); the
    // high-score plug-in asks for it by name.
    Q_INVOKABLE QString UserFolder() const;
    // For plug-ins, which reach the game by name only: whether Bytes may be
    // written to Path now. Under a script's call (a plug-in's slot run by a
    // change the script made) the rules of scripts' own writes hold, and the
    // bytes count against their quota (nelvo::checkScriptWrite); otherwise
    // always true.
    Q_INVOKABLE bool ScriptMayWrite(const QString& Path, qint64 Bytes);
    // Unconfined file utilities for the program's own code.
    clsFileSystem& fileSystem() { return unconfinedFileSystem_; }

    // True from the announcement of the winner until the next NewGame.
    bool isOver() const { return over_; }
    // The winner's index once the game is over, else -1.
    int winner() const { return winner_; }
    // Counts the turns opened by NextPlayer, so that a throw notices a turn
    // that passed while its dice rolled.
    quint64 turnSerial() const { return turnSerial_; }
    // Counts the games NewGame built, so that what was recorded for one game
    // is never applied to the next.
    quint64 gameSerial() const { return gameSerial_; }
    // An entry was taken back (clsTurn::Undo): the game is not over any
    // more, and a throw still rolling stops as it would at a passed turn.
    void entryTakenBack();

    // A network game is running (NetStatus 2) with this program as its host,
    // or as a joining program.
    bool isNetHost() const;
    bool isNetJoining() const;
    // True while a joining program waits for the host to hand on the turn
    // after its player's entry (PLAYERFINISHED sent, no NEXTPLAYER with the
    // turn opened yet).
    bool isFinishing() const { return finishing_; }
    // The current player may act at this computer: he is played here, and
    // his turn has not already been reported finished.
    bool isPlayedHere() const;

    // clsDatabaseHost
    int DatabaseCurrentPlayer() const override;
    std::optional<QVariant> DatabaseExecute(const QString& sEntry, const QVariant& Paramenter) override;
    bool DatabaseCheckForWinners() override { return CheckForWinners(); }

    // clsNetGameHost
    clsPlayers* NetPlayers() override { return players_; }
    void NetCellText(int LineIndex, int CellIndex, const QString& Value) override;
    void NetLoadGameType(const QString& sFile) override;
    void NetDiceResetValue(bool bDiceResetValue) override;
    void NetNextPlayer() override { NextPlayer(); }

signals:
    // The current player, his throws or a name changed.
    void PlayerChanged();
    // The player list from the network has been applied to the roster.
    void PlayerListRecived();
    // The participant list from the network is now NetGame()->ClientList.
    void ClientListRecived();
    // A chat line to show: Partner empty for the shared chat window, else
    // the participant whose one-to-one window takes it (opened if need be).
    // Line is already "sender: text".
    void ChatLine(const QString& Partner, const QString& Line);

private:
    void addLabelledLine(const QString& label, int players);
    void onPlayersChanged();
    void onNetDices(const QStringList& aDices);
    void onNetMessage(const QString& Sender, const QString& Reciver, const QString& Message);
    void onNetPlayerList(const QStringList& aPlayers, bool bResetObject);
    void onNetClientList(const QStringList& aPlayers);
    void onNetClientClosed(int Index);
    void countRemoteThrow();
    void reportScriptError(const QString& message);
    void updateHostObjects();

    clsType* types_ = nullptr;
    QPointer<clsFileSystem> fileSystem_;
    QPointer<clsScript> script_;
    clsLanguage* language_ = nullptr;
    QPointer<clsLocalInfo> localInfo_;
    QPointer<clsDatabase> dataBase_;
    QPointer<usrBoard> board_;
    QPointer<clsDices> dices_;
    clsPlayers* players_ = nullptr;
    clsNetGame* netGame_ = nullptr;

    QPointer<QObject> form_, net_;
    MessageSink* sink_ = nullptr;
    clsFileSystem unconfinedFileSystem_;
    bool over_ = false;
    int winner_ = -1;
    quint64 turnSerial_ = 0;
    quint64 gameSerial_ = 0;
    bool finishing_ = false;
    // While the host lowers a remote player's throws for a throw that
    // participant made: his name, whom the line with the count skips.
    QString throwFrom_;
    QSet<QString> reportedErrors_; // script errors shown in this game, each once
};

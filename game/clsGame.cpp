#include "game/clsGame.h"

#include <QCoreApplication>
#include <QHash>
#include <QSignalBlocker>

#include "game/MessageSink.h"
#include "net/clsCommands.h"
#include "net/clsConnection.h"
#include "support/ProgramFolders.h"
#include "support/ScriptAccess.h"
#include "vbscript/Error.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString ProgramTitle = QStringLiteral("Nelvo");

using Args = QList<clsCommands::Argument>;

QString netLine(const char* word, const Args& arguments = {})
{
    return clsCommands::BuildLine(QString::fromLatin1(word), arguments);
}

// A die's value or colour as a peer sent it: a whole number, or a number
// rounded to one (ties to even); anything else is no number.
std::optional<int> numberOf(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int whole = t.toInt(&ok);
    if (ok)
        return whole;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(std::nearbyint(d));
}

// A flag of the player list: "-1" true, "0" false, as a Boolean reads a number.
bool flagOf(const QString& text)
{
    if (text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<int> n = numberOf(text);
    return n && *n != 0;
}

MessageSink& defaultSink()
{
    static MessageSink sink;
    return sink;
}

} // namespace

// The roster first, the net game manager second; then the language pack, the
// roster, the game type and last the manager get the game as their Parent.
clsGame::clsGame(QObject* parent) : QObject(parent)
{
    players_ = new clsPlayers(this);
    netGame_ = new clsNetGame(this);
    language_ = new clsLanguage(this);
    players_->setParentGame(this);
    types_ = new clsType(this);
    types_->setParentGame(this);
    netGame_->setProgramFolder(UserFolder());
    netGame_->setParentGame(this);
    net_ = netGame_;
    connect(players_, &clsPlayers::PlayerChanged, this, &clsGame::onPlayersChanged);
    connect(netGame_, &clsNetGame::Dices, this, &clsGame::onNetDices);
    connect(netGame_, &clsNetGame::Message, this, &clsGame::onNetMessage);
    connect(netGame_, &clsNetGame::PlayerList, this, &clsGame::onNetPlayerList);
    connect(netGame_, &clsNetGame::ClientList, this, &clsGame::onNetClientList);
    connect(netGame_, &clsNetGame::ClientClosed, this, &clsGame::onNetClientClosed);
}

// Released in the reverse order of their making, while the game is still
// whole, so nothing they do on the way out finds half a game.
clsGame::~clsGame()
{
    disconnect(players_, nullptr, this, nullptr);
    disconnect(netGame_, nullptr, this, nullptr);
    if (script_)
        disconnect(script_, nullptr, this, nullptr);
    delete localInfo_.data();
    delete script_.data();
    delete fileSystem_.data();
    delete types_;
    delete language_;
    delete netGame_;
    delete players_;
}

QString clsGame::programFolder()
{
    return nelvo::programFolder();
}

QString clsGame::UserFolder() const
{
    return nelvo::userFolder(programFolder());
}

bool clsGame::ScriptMayWrite(const QString& Path, qint64 Bytes)
{
    try {
        nelvo::checkScriptWrite(Path, Bytes, QStringLiteral("clsGame.ScriptMayWrite"));
    } catch (const vbs::Error&) {
        return false; // an exception must not cross into a plug-in's code
    }
    return true;
}

clsFileSystem* clsGame::FileSystem()
{
    if (!fileSystem_) {
        fileSystem_ = new clsFileSystem(this);
        fileSystem_->setRoot(programFolder());
        fileSystem_->setUserRoot(UserFolder());
    }
    return fileSystem_;
}

clsScript* clsGame::Script()
{
    if (!script_) {
        script_ = new clsScript(this);
        connect(script_, &clsScript::ScriptFailed, this, &clsGame::reportScriptError);
        updateHostObjects();
    }
    return script_;
}

clsLocalInfo* clsGame::LocalInfo()
{
    if (!localInfo_)
        localInfo_ = new clsLocalInfo(this);
    return localInfo_;
}

void clsGame::setDataBase(clsDatabase* value)
{
    dataBase_ = value;
    if (value)
        value->setParentGame(this);
}

void clsGame::setForm(QObject* form)
{
    form_ = form;
    updateHostObjects();
}

void clsGame::setNet(QObject* net)
{
    net_ = net;
    updateHostObjects();
}

void clsGame::updateHostObjects()
{
    if (script_)
        script_->setHostObjects(this, form_, net_);
}

MessageSink& clsGame::messages() const
{
    return sink_ ? *sink_ : defaultSink();
}

// A broken game type fails the same way at every preview; the player hears
// of each failure once a game rather than once per category and throw.
void clsGame::reportScriptError(const QString& message)
{
    if (reportedErrors_.contains(message))
        return;
    reportedErrors_.insert(message);
    messages().error(QStringLiteral("Error"), message);
}

void clsGame::addLabelledLine(const QString& label, int players)
{
    const int line = dataBase_->AddLine(-1, 0);
    dataBase_->AddCell(line, -1, 0, label, 8, 73);
    dataBase_->AddEmptyCells(line, players, 40, 0);
}

// The sheet: the header with the players' names, the upper categories with
// their sum and bonus, a spacer, the lower categories and the total. The
// board's drawing is suspended while it is built and the board takes the
// size of the new sheet at the end.
void clsGame::NewGame()
{
    if (!dataBase_)
        return;
    over_ = false;
    winner_ = -1;
    finishing_ = false;
    ++gameSerial_;
    reportedErrors_.clear();

    dataBase_->ClearLines();
    // One drawing at the end, and the board takes the new sheet's size.
    usrBoard::QuietDrawing quiet(board_, usrBoard::QuietDrawing::End::Lift, true);

    const int players = players_->PlayerCount();
    const int header = dataBase_->AddLine(-1, 0);
    dataBase_->AddCell(header, -1, 0, clsDatabase::HeaderLabel(), 8, 73);
    for (int p = 0; p < players; ++p)
        dataBase_->AddCell(header, -1, 0, players_->PlayerName(QVariant(p)), 0, 40);

    for (int region = 0; region <= 1; ++region) {
        for (int i = 0; i < types_->GameCount(); ++i)
            if (types_->GameRegion(QVariant(i)) == region)
                addLabelledLine(types_->GameName(QVariant(i)) + QLatin1Char(':'), players);
        addLabelledLine(clsDatabase::SumLabel(), players);
        if (region == 0) {
            addLabelledLine(clsDatabase::BonusLabel(), players);
            const int spacer = dataBase_->AddLine(-1, 1);
            dataBase_->setLineSpace(spacer, 8);
        }
    }

    // Throws saved in the last game do not carry into this one (a network
    // game restarts with the same roster). Quietly: opening the turns below
    // tells everybody.
    {
        const QSignalBlocker quietRoster(players_);
        for (int p = 0; p < players; ++p)
            players_->setPlayerThrows(QVariant(p), 0);
    }

    if (netGame_->NetType() != 0 && netGame_->NetStatus() != 0) {
        // The host hands out the turns; its NEXTPLAYER lines open them here.
        players_->setCurrentPlayer(0);
    } else {
        players_->setCurrentPlayer(-1);
        NextPlayer();
    }

    Script()->Execute(types_->GameCode(QStringLiteral("Initialize")), QVariant(QString()));
}

void clsGame::NextPlayer()
{
    if (isNetJoining()) {
        // The host analyses the entry and passes the turn. Reported once: a
        // second PLAYERFINISHED would end the next turn too when that player
        // is played here as well.
        if (!finishing_) {
            finishing_ = true;
            netGame_->Broadcast(netLine("PLAYERFINISHED"), QString(), false);
        }
        return;
    }
    if (over_)
        return;
    if (players_->CurrentPlayer() >= 0 && dataBase_ && dataBase_->AnalyzeDatabase() == 1)
        return;
    // The analysis ran script code, which may have ended the game itself.
    if (over_)
        return;

    const int next = players_->FindEnabled(players_->CurrentPlayer() + 1, -1, true);
    ++turnSerial_;
    players_->setCurrentPlayer(next);
    players_->setJustChanged(true);
    const int start = dices_ ? dices_->DiceStartValue() : 3;
    const bool reset = dices_ ? dices_->DiceResetValue() : true;
    players_->setPlayerThrows(reset ? start : players_->PlayerThrows() + start);
    if (isNetHost())
        netGame_->Broadcast(netLine("NEXTPLAYER", {players_->CurrentPlayer(), players_->PlayerThrows(), true}),
                            QString(), false);
}

void clsGame::entryTakenBack()
{
    over_ = false;
    winner_ = -1;
    ++turnSerial_;
}

// A player who dropped out of a network game never fills his column; the
// game ends once the players still in have, and one of them wins.
bool clsGame::CheckForWinners()
{
    if (isNetJoining() || !dataBase_ || dataBase_->LineCount() == 0)
        return false;
    const int last = dataBase_->LineCount() - 1;
    const int cells = dataBase_->CellCount(last);
    double best = 0;
    int winner = -1;
    for (int i = 1; i < cells; ++i) {
        if (players_->PlayerDisabled(QVariant(i - 1)))
            continue;
        const QString text = dataBase_->CellText(last, i);
        if (text.isEmpty())
            return false;
        const double value = clsDatabase::NumericValue(text);
        if (winner < 0 || value > best) {
            best = value;
            winner = i - 1;
        }
    }
    if (winner < 0)
        return false;
    // The state first: the message may let events run (a modal box).
    over_ = true;
    winner_ = winner;
    messages().information(ProgramTitle, language_->Constant(QStringLiteral("Congratulations")) + QStringLiteral(", ") +
                                             players_->PlayerName(QVariant(winner)) + QStringLiteral(", ") +
                                             language_->Constant(QStringLiteral("PlayerWon")));
    return true;
}

void clsGame::NetCellText(int LineIndex, int CellIndex, const QString& Value)
{
    if (dataBase_)
        dataBase_->setCellText(LineIndex, CellIndex, Value);
}

void clsGame::NetLoadGameType(const QString& sFile)
{
    try {
        types_->LoadData(sFile);
    } catch (const vbs::Error& e) {
        messages().error(QStringLiteral("Error"), QString::fromStdString(e.description()));
    }
}

void clsGame::NetDiceResetValue(bool bDiceResetValue)
{
    if (dices_)
        dices_->setDiceResetValue(bDiceResetValue);
}

int clsGame::DatabaseCurrentPlayer() const
{
    return players_->CurrentPlayer();
}

std::optional<QVariant> clsGame::DatabaseExecute(const QString& sEntry, const QVariant& Paramenter)
{
    clsScript* script = Script();
    QVariant value = script->Execute(types_->GameCode(sEntry), Paramenter);
    if (script->lastError().number != 0)
        return std::nullopt;
    return value;
}

// --- In a network game ----------------------------------------------------

bool clsGame::isNetHost() const
{
    return netGame_->NetStatus() == 2 && netGame_->NetType() == 0;
}

bool clsGame::isNetJoining() const
{
    return netGame_->NetStatus() == 2 && netGame_->NetType() == 1;
}

bool clsGame::isPlayedHere() const
{
    return netGame_->LocalPlayer() && !finishing_;
}

// The host tells the participants every change of the turn and of the
// throws, with whether the turn has just opened; the change then shows here.
void clsGame::onPlayersChanged()
{
    // The host's lines that open a turn end the wait after our entry.
    if (finishing_ && players_->JustChanged())
        finishing_ = false;
    if (isNetHost())
        netGame_->Broadcast(
            netLine("NEXTPLAYER", {players_->CurrentPlayer(), players_->PlayerThrows(), players_->JustChanged()}),
            throwFrom_, false);
    emit PlayerChanged();
}

// Another participant's throw: pairs of value and back colour, die by die.
void clsGame::onNetDices(const QStringList& aDices)
{
    if (dices_) {
        for (qsizetype k = 0; k + 1 < aDices.size(); k += 2) {
            const std::optional<int> value = numberOf(aDices[k]);
            const std::optional<int> colour = numberOf(aDices[k + 1]);
            if (!value || !colour)
                continue; // not a die a peer of ours writes
            dices_->setDiceValue(int(k / 2), *value);
            dices_->setDiceBackColor(int(k / 2), *colour);
        }
    }
    countRemoteThrow();
}

// A joining program lowers its own player's throws as he throws; the host
// learns of each throw from the dice it relays, so that both count the same
// throws, which matters when unused throws carry over. The line with the
// lowered count goes to the other participants, not back to the thrower.
void clsGame::countRemoteThrow()
{
    if (!isNetHost())
        return;
    const clsConnection* from = netGame_->Commands()->Connection();
    const int current = players_->CurrentPlayer();
    if (!from || from->Name().isEmpty() || !players_->IsPlayer(current) || players_->PlayerDisabled(QVariant(current)) ||
        players_->PlayerSource(QVariant(current)) != from->Name())
        return;
    players_->setJustChanged(false);
    if (players_->PlayerThrows() <= 0)
        return;
    throwFrom_ = from->Name();
    players_->setPlayerThrows(players_->PlayerThrows() - 1);
    throwFrom_.clear();
}

// Public lines go to the shared chat window, one-to-one lines to the window
// for their sender. The host hears of every message it routes; only those
// addressed to this participant are shown, so nobody reads another's private
// line, and a line back to its own sender is not shown twice.
void clsGame::onNetMessage(const QString& Sender, const QString& Reciver, const QString& Message)
{
    const QString line = Sender + QStringLiteral(": ") + Message;
    if (Reciver.isEmpty())
        emit ChatLine(QString(), line);
    else if (Reciver != Sender && Reciver == netGame_->Name())
        emit ChatLine(Sender, line);
}

// The host's player list, at a joining program, becomes the roster. It comes
// anew while a game runs (a participant left, a player joined): the players'
// remaining throws are kept by name, so the turn under way goes on.
void clsGame::onNetPlayerList(const QStringList& aPlayers, bool bResetObject)
{
    if (bResetObject) {
        QHash<QString, int> throws;
        for (int i = 0; i < players_->PlayerCount(); ++i)
            throws.insert(players_->PlayerName(QVariant(i)).toLower(), players_->PlayerThrows(QVariant(i)));
        players_->ClearPlayers();
        for (qsizetype i = 0; i + 1 < aPlayers.size(); i += 2) {
            const int index = players_->AddPlayer(aPlayers[i]);
            players_->setPlayerLocal(QVariant(index), flagOf(aPlayers[i + 1]));
            if (const auto kept = throws.constFind(aPlayers[i].toLower()); kept != throws.cend())
                players_->setPlayerThrows(QVariant(index), *kept);
        }
    }
    emit PlayerListRecived();
}

void clsGame::onNetClientList(const QStringList& aPlayers)
{
    netGame_->setClientList(aPlayers);
    emit ClientListRecived();
}

// A participant left: his players drop out. The manager raises this while
// the closed connection still holds his name in its slot. While the game
// runs, the game may now be over (the players still in have full sheets),
// else a turn of his passes at once.
void clsGame::onNetClientClosed(int Index)
{
    const clsConnection* gone = netGame_->Clients(Index);
    const QString name = gone ? gone->Name() : QString();
    if (name.isEmpty())
        return;
    for (int i = 0; i < players_->PlayerCount(); ++i)
        if (players_->PlayerSource(QVariant(i)) == name)
            players_->setPlayerDisabled(QVariant(i), true);
    if (!isNetHost() || over_)
        return;
    if (CheckForWinners())
        return;
    if (players_->IsPlayer(players_->CurrentPlayer()) && players_->PlayerDisabled())
        NextPlayer();
}

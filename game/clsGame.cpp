#include "game/clsGame.h"

#include <QCoreApplication>

#include "game/MessageSink.h"
#include "vbscript/Error.h"

namespace {

const QString ProgramTitle = QStringLiteral("Nelvo");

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
    netGame_->setProgramFolder(programFolder());
    netGame_->setParentGame(this);
    net_ = netGame_;
    connect(players_, &clsPlayers::PlayerChanged, this, &clsGame::PlayerChanged);
}

// Released in the reverse order of their making, while the game is still
// whole, so nothing they do on the way out finds half a game.
clsGame::~clsGame()
{
    disconnect(players_, nullptr, this, nullptr);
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
    return QCoreApplication::applicationDirPath();
}

clsFileSystem* clsGame::FileSystem()
{
    if (!fileSystem_) {
        fileSystem_ = new clsFileSystem(this);
        fileSystem_->setRoot(programFolder());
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

    players_->setCurrentPlayer(-1);
    NextPlayer();

    Script()->Execute(types_->GameCode(QStringLiteral("Initialize")), QVariant(QString()));
}

void clsGame::NextPlayer()
{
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
}

bool clsGame::CheckForWinners()
{
    if (!dataBase_ || dataBase_->LineCount() == 0)
        return false;
    const int last = dataBase_->LineCount() - 1;
    const int cells = dataBase_->CellCount(last);
    if (cells < 2)
        return false;
    double best = clsDatabase::NumericValue(dataBase_->CellText(last, 1));
    int winner = 0;
    for (int i = 1; i < cells; ++i) {
        const QString text = dataBase_->CellText(last, i);
        if (text.isEmpty())
            return false;
        const double value = clsDatabase::NumericValue(text);
        if (value > best) {
            best = value;
            winner = i - 1;
        }
    }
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

QVariant clsGame::DatabaseExecute(const QString& sEntry, const QVariant& Paramenter)
{
    return Script()->Execute(types_->GameCode(sEntry), Paramenter);
}

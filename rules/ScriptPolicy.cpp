#include "rules/ScriptPolicy.h"

#include <QByteArrayList>
#include <QHash>
#include <QWidget>

#include <deque>
#include <vector>

namespace nelvo {

namespace {

using P = Permit;

// One row a class and permit: the members, separated by spaces, each named
// once in the whole table. What a Capped member may store or write is
// bounded in support/ScriptCaps.h, or charged to the run's memory; nested
// runs (Execute, conditions, CalulateValue) share the outer run's deadline.
struct Row {
    const char* className;
    Permit permit;
    const char* members;
};

// clang-format off
const char* const diceMembers =
    "DiceArray DiceBackColor DiceBorderColor DiceCircleBorder DiceCircleColor DiceCount DiceHeight DiceResetValue "
    "DiceSpace DiceStartValue DiceValue DiceWidth DrawAll DrawDice IsDice ResetDices ToString setDiceBackColor "
    "setDiceBorderColor setDiceCircleBorder setDiceCircleColor setDiceHeight setDiceResetValue setDiceSpace "
    "setDiceStartValue setDiceValue setDiceWidth";

const Row rows[] = {
    // The game: its parts may be read and changed; the turn flow, the
    // winner's announcement and the wiring of the window's objects belong
    // to the program (in a network game they also send lines).
    {"clsGame", P::Allowed, "Board DataBase Dices FileSystem Language LocalInfo NetGame Players Script Types UserFolder"},
    {"clsGame", P::Refused, "CheckForWinners NewGame NextPlayer ScriptMayWrite setBoard setDataBase setDices"},

    {"clsPlayers", P::Allowed, "ClearPlayers CurrentPlayer FindEnabled FindPlayer IsPlayer JustChanged Parent PlayerCount "
                               "PlayerDisabled PlayerLevel PlayerLocal PlayerName PlayerSource PlayerThrows RemovePlayer "
                               "ToString setCurrentPlayer setJustChanged setPlayerDisabled setPlayerLevel setPlayerLocal "
                               "setPlayerThrows"},
    {"clsPlayers", P::Capped, "AddPlayer Clone setPlayerName setPlayerSource"},

    {"clsDatabase", P::Allowed, "CellBackground CellBorder CellBorderColorDark CellBorderColorLight "
                                "CellCount CellEnabled CellForeColor CellSpace CellText CellType CellWidth ClearCells "
                                "ClearLines FindCellInRow FindLineByType IsCell IsLine LineCount LineHeight LineSpace "
                                "LineType LineWidth Parent RegionFilled RemoveCell RemoveLine SumOfRegion "
                                "setCellBackground setCellBorder setCellBorderColorDark setCellBorderColorLight "
                                "setCellEnabled setCellForeColor setCellSpace setCellType setCellWidth setLineHeight "
                                "setLineSpace setLineType setLineWidth"},
    {"clsDatabase", P::Capped, "AddCell AddEmptyCells AddLine setCellText"},
    // The analysis writes the sums and announces the winner: the turn's.
    {"clsDatabase", P::Refused, "AnalyzeDatabase"},

    // The dice control passes on the dice model's members.
    {"clsDices", P::Allowed, diceMembers},
    {"clsDices", P::Capped, "AllocateDices setDiceCount"},
    {"usrDices", P::Allowed, diceMembers},
    {"usrDices", P::Capped, "AllocateDices setDiceCount"},
    // The board's picture has a largest size of its own, whatever the sheet's.
    {"usrBoard", P::Allowed, "AutoResize CellFrame CellHeight DrawAll DrawCell FrameHeight FrameWidth IgnoreDrawing "
                             "Lines VariableSize setAutoResize setCellFrame setCellHeight setFrameHeight "
                             "setFrameWidth setIgnoreDrawing setVariableSize"},

    // The game type: entries may change (within the caps); saving it, or
    // pointing its FileName (what a host sends to the others) elsewhere,
    // is the editor's and the program's.
    {"clsType", P::Allowed, "ClearGames FileName FindType GameCode GameCount GameName GameRegion IsGame Parent "
                            "RemoveType ResolveIndex setGameRegion"},
    {"clsType", P::Capped, "AddType CalulateValue LoadData setGameCode setGameName"},
    {"clsType", P::Refused, "SaveData setFileName setParent"},

    {"clsVector", P::Allowed, "Bounds Count Divide Highest Keep Lowest Multiply SearchDirection Source Summarize "
                              "setSearchDirection setSource"},
    {"clsVector", P::Capped, "Clone Condition Correspond Exclude"},

    // The script host: nested runs share the caller's budget; ending the
    // program is the player's.
    {"clsScript", P::Allowed, "ScriptForms ScriptPlugins"},
    {"clsScript", P::Capped, "AddControl Execute"},
    {"clsScript", P::Refused, "Quit"},

    {"clsLanguage", P::Allowed, "ClearLanguagePack Constant ConstantKeys EnumLanguagePacks HasConstant Parent "
                                "SetLanguageInForm"},
    {"clsLanguage", P::Capped, "Clone LoadLanguagePack"},
    {"clsConstants", P::Allowed, "Count Item Items"},

    {"clsFileSystem", P::Allowed, "GetExtension GetFileBase GetFileName GetFolderList LoadFile ValidPath"},
    {"clsFileSystem", P::Capped, "Clone SaveFile"},
    {"clsLocalInfo", P::Allowed, "DecimalSeparator EnglishCurrencyName Grouping IntlDigits IntlSymbol LocalDigits "
                                 "LocalSymbol MonSymPrecedesNegAmt MonSymPrecedesPosAmt MonSymSepBySpaceFromNegAmt "
                                 "MonSymSepBySpaceFromPosAmt NativeCurrencyName NegCurrencyMode NegSignPosition "
                                 "PosCurrencyMode PosSignPosition ThousandSeparator"},
    {"clsLocalInfo", P::Capped, "Clone"},
    // The file dialogs are user interface, which scripts have none of.
    {"clsOpenSave", P::Allowed, "DefaultExt File Filter MaxFile flags setMaxFile setflags"},
    {"clsOpenSave", P::Capped, "setDefaultExt setFile setFilter"},
    {"clsOpenSave", P::Refused, "OpenFile SaveFile"},

    // The network: its state may be read; nothing that listens, connects,
    // sends, waits, or changes who is who.
    {"clsNetGame", P::Allowed, "ClientCount ClientList Clients Connected FindClient GenerateClientList IsClient "
                               "LocalPlayer Name NetStatus NetType Parent PrimarySocket"},
    {"clsNetGame", P::Refused, "AddPlayer Broadcast CloseConnection Connect FileSection KillClient KillClients "
                               "RemovePlayer SendClientList SendDices SendFile SendMessage SendPing SendPlayerList "
                               "SendQuerry SetSettings StartServer StartWaitForRespond StartWaitForSend "
                               "UpdateClientList UpdatePlayerList WaitForRespond WaitForSend setClientList setClients "
                               "setName setNetStatus setNetType"},
    {"clsConnection", P::Allowed, "Index Name PingTime PingWaiting Socket"},
    {"clsConnection", P::Refused, "SendData setName setPingTime setPingWaiting"},
    {"clsSocket", P::Allowed, "BytesReceived LocalHostName LocalIP LocalPort Protocol RemoteHost RemoteHostIP "
                              "RemotePort SocketHandle State"},
    {"clsSocket", P::Refused, "Accept Bind CloseSocket Connect GetData Listen PeekData SendData setLocalPort "
                              "setProtocol setRemoteHost setRemotePort"},
    {"clsCommands", P::Allowed, "PrepareString"},

    {"PluginLoader", P::Allowed, "Count Item Items"},
    {"clsForms", P::Allowed, "Count Item Items"},

    // Windows: texts and controls may change; the editor's game type and
    // the wiring of the windows may not.
    {"frmMain", P::Allowed, "FitSheet Game InitializeControls"},
    {"frmNetGame", P::Allowed, "Game Net"},
    {"frmPlayers", P::Allowed, "UpdateComboBox"},
    {"frmAdd", P::Allowed, "Tag"},
    {"frmAdd", P::Capped, "setTag"},
    // What the chat and the debug window show is what people said and what
    // crossed the network: a script may not speak for them.
    {"frmChat", P::Allowed, "NetGame Reciver ShowList UpdateList setShowList"},
    {"frmChat", P::Refused, "AddLine setReciver"},
    {"frmDebug", P::Allowed, "NetGame"},
    {"frmDebug", P::Refused, "AddLine setNetGame"},
    {"frmGameType", P::Allowed, "RefreshList"},
    {"frmGameType", P::Refused, "GameType Reference RemoveSelected setReference"},
    {"ctlListView", P::Allowed, "ColumnHeaders ListCount SelectedNumber"},
    {"ctlColumnHeader", P::Allowed, "Text Width setWidth"},
    {"ctlColumnHeader", P::Capped, "setText"},
    // A dialog waits for the player: user interface.
    {"clsDialog", P::Refused, "ReferenceForm ShowDialog setReferenceForm"},
};

// Classes of ours that scripts reach nothing of.
const char* const closedClasses[] = {"clsTurn", "clsStrategy", "clsNetWindows"};

// Qt's own widget classes (the controls of our windows): their properties
// may be read; what a script may write or call is a window's text, state
// and visibility, not a click, the clipboard, a style sheet or closing it.
const char* const qtWidgetWrites =
    "windowTitle toolTip statusTip whatsThis enabled visible text plainText title checked currentIndex currentText "
    "placeholderText readOnly";
const char* const qtWidgetCalls =
    "setText setPlainText setNum setEnabled setDisabled setVisible setHidden show hide setFocus raise lower update "
    "repaint clear selectAll setWindowTitle setChecked setCurrentIndex setCurrentText";
// clang-format on

struct Table {
    std::deque<QByteArray> names; // what the entries point into
    std::vector<PolicyEntry> entries;
    QHash<QByteArray, Permit> byMember; // "class.member", the member folded
    QHash<QByteArray, bool> classes;
    QHash<QByteArray, bool> qtWrites, qtCalls; // folded
};

QByteArrayList words(const char* text)
{
    QByteArrayList out;
    for (const QByteArray& w : QByteArray(text).split(' '))
        if (!w.isEmpty())
            out.append(w);
    return out;
}

const Table& table()
{
    static const Table t = [] {
        Table t;
        for (const Row& row : rows) {
            t.classes.insert(row.className, true);
            for (const QByteArray& member : words(row.members)) {
                t.names.push_back(member);
                t.entries.push_back({row.className, t.names.back().constData(), row.permit});
                t.byMember.insert(QByteArray(row.className) + '.' + member.toLower(), row.permit);
            }
        }
        for (const char* c : closedClasses)
            t.classes.insert(c, true);
        for (const QByteArray& w : words(qtWidgetWrites))
            t.qtWrites.insert(w.toLower(), true);
        for (const QByteArray& w : words(qtWidgetCalls))
            t.qtCalls.insert(w.toLower(), true);
        return t;
    }();
    return t;
}

Permit ourPermit(const QMetaObject* declaring, const QByteArray& member)
{
    const Table& t = table();
    const auto it = t.byMember.constFind(QByteArray(declaring->className()) + '.' + member.toLower());
    return it == t.byMember.constEnd() ? Permit::Refused : *it;
}

} // namespace

std::span<const PolicyEntry> scriptPolicy()
{
    return table().entries;
}

bool isPolicyClass(const char* className)
{
    return table().classes.contains(className);
}

bool isQtClass(const QMetaObject* meta)
{
    // Qt names its classes with a capital Q and a capital letter after it.
    const char* name = meta->className();
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

Permit methodPermit(const QMetaObject* declaring, const QByteArray& name)
{
    if (!declaring)
        return Permit::Refused;
    if (isPolicyClass(declaring->className()))
        return ourPermit(declaring, name);
    if (!isQtClass(declaring))
        return Permit::Allowed; // a plug-in's class: the player installed its code
    const bool widget = declaring->inherits(&QWidget::staticMetaObject);
    return widget && table().qtCalls.contains(name.toLower()) ? Permit::Allowed : Permit::Refused;
}

Permit propertyPermit(const QMetaObject* declaring, const QByteArray& name, bool write)
{
    if (!declaring)
        return Permit::Refused;
    if (isPolicyClass(declaring->className()))
        return ourPermit(declaring, write ? "set" + name : name);
    if (!isQtClass(declaring) || !write)
        return Permit::Allowed;
    const bool widget = declaring->inherits(&QWidget::staticMetaObject);
    return widget && table().qtWrites.contains(name.toLower()) ? Permit::Allowed : Permit::Refused;
}

const QMetaObject* declaringMethodClass(const QMetaObject* meta, int methodIndex)
{
    while (meta && methodIndex < meta->methodOffset())
        meta = meta->superClass();
    return meta;
}

const QMetaObject* declaringPropertyClass(const QMetaObject* meta, int propertyIndex)
{
    while (meta && propertyIndex < meta->propertyOffset())
        meta = meta->superClass();
    return meta;
}

} // namespace nelvo

#pragma once
// What a received line turns into: one call per command of the protocol,
// with the arguments already parsed to their kinds and the connection the
// line came on. clsCommands parses and dispatches; the net game manager
// implements this and decides what each command does in its role.
//
// The words as they travel are in clsCommands.cpp, beside the call each
// word makes; the parameter names are those of the command table.

#include <QString>

class clsConnection; // the manager's connection; clsCommands only passes it on

class clsCommandHandler {
public:
    virtual ~clsCommandHandler() = default;

    virtual void Helo(clsConnection* Connection, const QString& sName) = 0;
    virtual void Ping(clsConnection* Connection) = 0;
    virtual void Pong(clsConnection* Connection) = 0;
    virtual void Stat(clsConnection* Connection, int Number, const QString& sMessage) = 0;
    virtual void AddPlayer(clsConnection* Connection, const QString& sName) = 0;
    virtual void RemovePlayer(clsConnection* Connection, int lngIndex) = 0;
    virtual void Dices(clsConnection* Connection, const QString& sDices) = 0;
    virtual void Querry(clsConnection* Connection, int LineIndex, int CellIndex, const QString& Value) = 0;
    virtual void PrivMsg(clsConnection* Connection, const QString& sSender, const QString& sReciver,
                         const QString& sMessage) = 0;
    virtual void StatusChanged(clsConnection* Connection, int lngStatus) = 0;
    virtual void NextPlayer(clsConnection* Connection, int lngPlayer, int lngTurns, bool JustChanged) = 0;
    virtual void PlayerFinished(clsConnection* Connection) = 0;
    virtual void GameType(clsConnection* Connection, const QString& sGameType) = 0;
    virtual void DiceResetValue(clsConnection* Connection, bool bDiceResetValue) = 0;
    virtual void ClientList(clsConnection* Connection, const QString& sList) = 0;
    virtual void PlayerList(clsConnection* Connection, const QString& sList) = 0;
    virtual void SendFile(clsConnection* Connection, const QString& sFile, bool Append) = 0;
    virtual void WriteFile(clsConnection* Connection, int Index, const QString& Data) = 0;
    // No program sends it; a peer may, and gets a Stat line back.
    virtual void SendStat(clsConnection* Connection, int lngNumber, const QString& sMessage) = 0;
};

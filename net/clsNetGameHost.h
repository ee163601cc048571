#pragma once
// What the net game manager needs of the game, which sits above net/: the
// game object implements this, and the manager finds it on the object it is
// given as Parent.

#include <QString>

class clsPlayers;

class clsNetGameHost {
public:
    virtual ~clsNetGameHost() = default;

    // The game's roster; none while the game has none.
    virtual clsPlayers* NetPlayers() = 0;
    // QUERRY: the score sheet cell takes Value as its text.
    virtual void NetCellText(int LineIndex, int CellIndex, const QString& Value) = 0;
    // GAMETYPE: load the game type file at sFile, a path inside the program's folder.
    virtual void NetLoadGameType(const QString& sFile) = 0;
    // DICERESETVALUE: the dice control's DiceResetValue.
    virtual void NetDiceResetValue(bool bDiceResetValue) = 0;
    // PLAYERFINISHED at the host: the game hands on the turn.
    virtual void NetNextPlayer() = 0;
};

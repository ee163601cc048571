#pragma once
// The board and the dice of a game without a window: the two controls as the
// main window designs them (five dice, three throws a turn), never shown,
// handed to a game the way the main window hands its own. The simulator, the
// tests and the benchmarks play on it; the controls draw offscreen as usual.

#include "controls/usrBoard.h"
#include "controls/usrDices.h"

class clsGame;

class clsTable {
public:
    clsTable();

    // Hands the sheet, the board and the dice to Game (the sheet analyses
    // through it) and sets the board as the main window does before a game.
    void Attach(clsGame& Game);

    usrBoard& board() { return board_; }
    usrDices& dices() { return dices_; }

private:
    usrBoard board_;
    usrDices dices_;
};

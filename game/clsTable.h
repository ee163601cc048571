#pragma once
// The score sheet and the dice of a game without a window, as the main
// window designs them (five dice, three throws a turn), handed to a game the
// way the main window hands its own. The simulator, the tests and the
// benchmarks play on it; no widget is made.

#include "model/clsDatabase.h"
#include "model/clsDices.h"

class clsGame;

class clsTable {
public:
    // Hands the sheet and the dice to Game (the sheet analyses through it).
    void Attach(clsGame& Game);

    clsDatabase& sheet() { return sheet_; }
    clsDices& dices() { return dices_; }

private:
    clsDatabase sheet_;
    clsDices dices_;
};

#pragma once
// The game that game type code sees, for the authors' tools: the one game
// object without a window, on a headless table (five dice, a score sheet),
// with one player, "Player 1", who has the first turn of a new game. Code
// that reads Game (the roster, the sheet, the dice, the locale information,
// the script host) finds there what it finds at the start of a game; Net is
// the game's idle net game manager and Form is Nothing, as there is no main
// window.
//
// The tools report script errors themselves, with the entry they belong to,
// so the game's own messages (its report of the same errors) are dropped.
//
// A QCoreApplication must exist first: the game asks for the program's folder.

#include "game/MessageSink.h"
#include "game/clsGame.h"
#include "game/clsTable.h"

namespace vbs {
class Engine;
}

class ToolGame {
public:
    ToolGame();
    ToolGame(const ToolGame&) = delete;
    ToolGame& operator=(const ToolGame&) = delete;

    clsGame& game() { return game_; }
    clsDices& dices() { return table_.dices(); }

    // Starts a game of the game type in Types (none loaded: a sheet of only
    // the header, the sums, the bonus and the spacer), as the start game
    // dialog does: the sheet is built, player 0 has the turn and
    // "Initialize" has run. False when "Initialize" failed; its error is
    // then the game's script host's lastError().
    bool Start();

    // Adds Game, Form and Net to an engine of the tool's own.
    void AddObjects(vbs::Engine& engine);

private:
    struct Sink : MessageSink {
        void message(Icon, const QString&, const QString&) override {}
    };

    Sink sink_;
    clsGame game_;
    clsTable table_;
};

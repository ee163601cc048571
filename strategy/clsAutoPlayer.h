#pragma once
// A plain player for the simulator, the tests and the benchmarks. In each
// turn it throws up to three times, after each throw but the last holding
// the dice of the most frequent face (of equally frequent faces the higher)
// and freeing the others, then enters the open category whose preview is
// highest (the first line of the sheet on ties). It plays through the same
// turn actions as the main window.

class clsGame;
class clsTurn;

class clsAutoPlayer {
public:
    clsAutoPlayer(clsGame& Game, clsTurn& Turn) : game_(Game), turn_(Turn) {}

    // Plays the current player's turn. False when no entry could be made
    // (no throw possible, or no open category).
    bool PlayTurn();

    // Starts a new game and plays turns until it is over. False when it got
    // stuck before a winner (a game type without categories, say).
    bool PlayGame();

private:
    void holdFace(int face);

    clsGame& game_;
    clsTurn& turn_;
};

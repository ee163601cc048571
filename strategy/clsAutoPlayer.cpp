/*
 * Drives a game through clsTurn's actions and reads the dice and the sheet back from clsGame after
 * them; a refused throw or entry ends the turn, and PlayGame with it, with false.
 */
#include "strategy/clsAutoPlayer.h"

#include "game/clsGame.h"
#include "game/clsTurn.h"

void clsAutoPlayer::holdFace(int face)
{
    clsDices* dice = game_.Dices();
    if (!dice)
        return;
    for (int j = 0; j <= dice->DiceCount(); ++j) {
        // The two sides are equal just when the die is in the wrong state: free though it shows
        // face, or held though it does not.
        if (dice->IsFree(j) == (dice->DiceValue(j) == face))
            turn_.DiceClicked(j);
    }
}

bool clsAutoPlayer::PlayTurn()
{
    for (int thrown = 0; thrown < 3 && turn_.CanThrow(); ++thrown) {
        if (!turn_.Throw())
            return false;
        if (thrown < 2 && turn_.CanThrow() && game_.Dices())
            holdFace(game_.Dices()->Counts().MostFrequent());
    }
    clsDatabase* sheet = game_.DataBase();
    const int c = game_.Players()->CurrentPlayer() + 1;
    if (!sheet || c < 1)
        return false;
    int best = -1, bestValue = 0;
    const QString preview = QString::number(clsTurn::PreviewColor);
    for (int i = 0; i < sheet->LineCount(); ++i) {
        if (sheet->LineType(i) != 0 || sheet->CellForeColor(i, c) != preview)
            continue;
        const int value = sheet->CellText(i, c).toInt();
        // best < 0 lets the first open category in even when it is worth 0.
        if (best < 0 || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return best >= 0 && turn_.CellClicked(best, c);
}

bool clsAutoPlayer::PlayGame()
{
    game_.NewGame();
    while (!game_.isOver())
        if (!PlayTurn())
            return false;
    return true;
}

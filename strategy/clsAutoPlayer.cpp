#include "strategy/clsAutoPlayer.h"

#include <vector>

#include "game/clsGame.h"
#include "game/clsTurn.h"

int clsAutoPlayer::FaceToHold(const int* values, int count)
{
    int counts[7] = {};
    for (int i = 0; i < count; ++i)
        if (values[i] >= 1 && values[i] <= 6)
            ++counts[values[i]];
    int face = 0;
    for (int f = 6; f >= 1; --f)
        if (counts[f] > counts[face])
            face = f;
    return face;
}

void clsAutoPlayer::holdFace(int face)
{
    usrDices* dice = game_.Dices();
    if (!dice)
        return;
    for (int j = 0; j <= dice->DiceCount(); ++j) {
        const bool held = dice->DiceBackColor(j) != clsTurn::FreeColor;
        if (held != (dice->DiceValue(j) == face))
            turn_.DiceClicked(j);
    }
}

bool clsAutoPlayer::PlayTurn()
{
    for (int thrown = 0; thrown < 3 && turn_.CanThrow(); ++thrown) {
        if (!turn_.Throw())
            return false;
        if (thrown < 2 && turn_.CanThrow()) {
            usrDices* dice = game_.Dices();
            std::vector<int> values;
            for (int j = 0; dice && j <= dice->DiceCount(); ++j)
                values.push_back(dice->DiceValue(j));
            holdFace(FaceToHold(values.data(), int(values.size())));
        }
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

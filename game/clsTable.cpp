#include "game/clsTable.h"

#include "game/clsGame.h"

void clsTable::Attach(clsGame& Game)
{
    Game.setDataBase(&sheet_);
    Game.setBoard(nullptr);
    Game.setDices(&dices_);
}

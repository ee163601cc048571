#include "game/clsTable.h"

#include "controls/clsPropertyBag.h"
#include "game/clsGame.h"

clsTable::clsTable()
{
    // The designed values are the controls' defaults.
    board_.ReadProperties(clsPropertyBag());
    dices_.ReadProperties(clsPropertyBag());
}

void clsTable::Attach(clsGame& Game)
{
    Game.setDataBase(board_.Lines());
    Game.setBoard(&board_);
    Game.setDices(&dices_);
    board_.setVariableSize(false);
    board_.setCellFrame(3);
}

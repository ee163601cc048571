/*
 * Wires one game to its sink, table and player, then starts it on request.
 */
#include "ToolGame.h"

#include "rules/clsScript.h"

ToolGame::ToolGame()
{
    game_.setMessageSink(&sink_);
    table_.Attach(game_);
    game_.Players()->AddPlayer(QStringLiteral("Player 1"));
}

bool ToolGame::Start()
{
    game_.NewGame();
    // A failed "Initialize" shows only here, as a nonzero number.
    return game_.Script()->lastError().number == 0;
}

void ToolGame::AddObjects(vbs::Engine& engine)
{
    game_.Script()->AddHostObjects(engine);
}

#pragma once
// A small game for the flow tests: a game object on a headless table, turn
// actions with a seeded generator, and a message sink that records instead
// of showing.

#include <QString>
#include <QStringList>

#include <memory>
#include <tuple>
#include <vector>

#include "controls/clsPropertyBag.h"
#include "controls/usrBoard.h"
#include "game/clsGame.h"
#include "game/clsRandom.h"
#include "game/clsTable.h"
#include "game/clsTurn.h"
#include "game/MessageSink.h"
#include "RecordingSink.h"
#include "SmallGameType.h"
#include "TestFolders.h"

using testfolders::binDir;

// Draws scripted values first, then seeded ones.
struct ScriptedRandom : clsRandom {
    explicit ScriptedRandom(uint64_t seed) : clsRandom(seed) {}
    std::vector<int> values;
    size_t next = 0;
    int Between(int Low, int High) override
    {
        if (next < values.size())
            return values[next++];
        return clsRandom::Between(Low, High);
    }
};

struct Scene {
    RecordingSink sink;
    clsGame game;
    clsTable table;
    ScriptedRandom random;
    clsTurn turn{&game, &random};
    std::unique_ptr<usrBoard> board; // none unless attachBoard

    explicit Scene(const QStringList& players = {"Ann", "Bob"}, const TypeEntries& entries = {},
                   uint64_t seed = 1)
        : random(seed)
    {
        game.setMessageSink(&sink);
        table.Attach(game);
        for (const QString& p : players)
            game.Players()->AddPlayer(p);
        for (const auto& [region, name, code] : entries)
            game.Types()->AddType(region, name, code);
    }

    // A board showing the table's sheet, set as the main window sets its
    // own, for the tests of what the game does to the drawing.
    usrBoard& attachBoard()
    {
        board = std::make_unique<usrBoard>();
        board->ReadProperties(clsPropertyBag());
        board->setVariableSize(false);
        board->setCellFrame(3);
        board->setLines(&table.sheet());
        game.setBoard(board.get());
        return *board;
    }

    clsDatabase& sheet() { return *game.DataBase(); }
    clsDices& dice() { return table.dices(); }
    clsPlayers& players() { return *game.Players(); }

    // Throws and then sets the dice to the given faces, as if they had fallen so.
    void throwAs(const std::vector<int>& faces)
    {
        turn.Throw();
        for (size_t j = 0; j < faces.size(); ++j)
            dice().setDiceValue(int(j), faces[j]);
    }

    // The line whose label is Label, or -1.
    int line(const QString& label) { return sheet().FindCellInRow(0, label, 0, 0); }
};

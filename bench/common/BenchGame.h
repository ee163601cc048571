#pragma once
// A headless local game for the benchmarks: the game object on a sheet and
// dice model, the English pack, a shipped game type and its players, seeded
// dice and a turn. Messages are swallowed.

#include "BenchSupport.h"

#include "game/clsGame.h"
#include "game/clsRandom.h"
#include "game/clsTable.h"
#include "game/clsTurn.h"
#include "game/MessageSink.h"

namespace bench {

class QuietSink : public MessageSink {
public:
    void message(Icon, const QString&, const QString&) override {}
};

struct LocalGame {
    QuietSink sink;
    clsGame game;
    clsTable table;
    clsRandom random{42};
    clsTurn turn{&game, &random};

    LocalGame(const char* type, int players)
    {
        game.setMessageSink(&sink);
        game.Language()->LoadLanguagePack(QString::fromUtf8(NELVO_DATA_DIR "/English.lpk"));
        loadShippedType(*game.Types(), type);
        for (int p = 1; p <= players; ++p)
            game.Players()->AddPlayer(QStringLiteral("Player %1").arg(p));
        table.Attach(game);
    }
};

} // namespace bench

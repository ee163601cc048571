// Whole local games per second through the game object, the board and the
// dice, as nelvo-sim plays them (no animation delay), and the cost of one
// throw with its previews.

#include <benchmark/benchmark.h>

#include "BenchGame.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>

#include "rules/clsTypeText.h"
#include "strategy/clsAutoPlayer.h"
#include "support/Text.h"

namespace {

struct Bench : bench::LocalGame {
    clsAutoPlayer player{game, turn};
    using LocalGame::LocalGame;
};

void BM_WholeGame(benchmark::State& state, const char* type)
{
    Bench b(type, int(state.range(0)));
    for (auto _ : state) {
        if (!b.player.PlayGame())
            state.SkipWithError("the game got stuck");
    }
    state.counters["games/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_WholeGame, Classic, "Classic")->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeGame, Nordic, "Nordic")->Arg(2)->Unit(benchmark::kMillisecond);

// One throw of five free dice and the previews of all thirteen categories.
void BM_ThrowWithPreviews(benchmark::State& state)
{
    Bench b("Classic", 2);
    b.game.NewGame();
    for (auto _ : state) {
        b.game.Players()->setPlayerThrows(3);
        b.turn.Throw();
    }
}
BENCHMARK(BM_ThrowWithPreviews)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}

// The Expert table's build for the shipped game types on two threads (the
// machines we aim at may have no more), and the cost of one decision: the
// choices of a level after the first throw of a turn, the table ready.

#include <benchmark/benchmark.h>

#include "BenchGame.h"

#include "strategy/ExpertTable.h"
#include "strategy/GameNumbers.h"
#include "strategy/clsStrategy.h"

namespace {

// One player, the game started.
struct Bench : bench::LocalGame {
    explicit Bench(const char* type) : LocalGame(type, 1) { game.NewGame(); }
};

// A strategy ready to play level, its table built here and kept nowhere;
// false (the benchmark skipped) when Expert gets no table.
bool readyFor(benchmark::State& state, clsStrategy& strategy, ComputerLevel level)
{
    strategy.setCacheFolder(QString());
    strategy.Prepare(level == ComputerLevel::Expert);
    if (level == ComputerLevel::Expert && !strategy.WaitForExpert()) {
        state.SkipWithError("no Expert table");
        return false;
    }
    return true;
}

void BM_ExpertBuild(benchmark::State& state, const char* type, bool saved)
{
    Bench b(type);
    b.table.dices().setDiceResetValue(!saved);
    const std::optional<GameNumbers> g = GameNumbers::read(b.game);
    if (!g) {
        state.SkipWithError("the game type cannot be read");
        return;
    }
    for (auto _ : state) {
        ExpertTable table;
        if (!table.build(*g, int(state.range(0))))
            state.SkipWithError("the table was not built");
        benchmark::DoNotOptimize(table.start());
    }
}
BENCHMARK_CAPTURE(BM_ExpertBuild, Classic, "Classic", false)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ExpertBuild, Nordic, "Nordic", false)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// With throws saved the states also count them (Classic up to 6, Nordic 3).
BENCHMARK_CAPTURE(BM_ExpertBuild, ClassicSavedThrows, "Classic", true)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The choices after the first throw of the first turn: three throws' worth
// of holds and every category to weigh.
void BM_Decision(benchmark::State& state, const char* type, ComputerLevel level)
{
    Bench b(type);
    clsStrategy strategy(b.game);
    if (!readyFor(state, strategy, level))
        return;
    b.turn.Throw();
    for (auto _ : state)
        benchmark::DoNotOptimize(strategy.Choices(level));
}
BENCHMARK_CAPTURE(BM_Decision, ClassicExpert, "Classic", ComputerLevel::Expert)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decision, ClassicMedium, "Classic", ComputerLevel::Medium)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decision, NordicExpert, "Nordic", ComputerLevel::Expert)->Unit(benchmark::kMicrosecond);

// Whole solitaire games as nelvo-sim plays them, every decision from the
// level (Expert from its table), the previews' scripts included.
void BM_WholeGame(benchmark::State& state, const char* type, ComputerLevel level)
{
    Bench b(type);
    clsStrategy strategy(b.game);
    if (!readyFor(state, strategy, level))
        return;
    for (auto _ : state) {
        b.game.NewGame();
        while (!b.game.isOver()) {
            const QList<StrategyChoice> choice = strategy.FirstChoice(level);
            if (choice.isEmpty()) {
                state.SkipWithError("no choice");
                return;
            }
            if (choice[0].enter) {
                b.turn.CellClicked(choice[0].line, 1);
                continue;
            }
            for (int j = 0; j < choice[0].hold.size(); ++j)
                if (b.table.dices().IsFree(j) == choice[0].hold[j])
                    b.turn.DiceClicked(j);
            b.turn.Throw();
        }
    }
    state.counters["games/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_WholeGame, ClassicExpert, "Classic", ComputerLevel::Expert)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeGame, NordicExpert, "Nordic", ComputerLevel::Expert)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeGame, ClassicEasy, "Classic", ComputerLevel::Easy)->Unit(benchmark::kMillisecond);

// The values of every category for all 252 throws, read from the scripts
// once a game type: what Prepare costs before any table.
void BM_ReadNumbers(benchmark::State& state, const char* type)
{
    Bench b(type);
    for (auto _ : state)
        benchmark::DoNotOptimize(GameNumbers::read(b.game));
}
BENCHMARK_CAPTURE(BM_ReadNumbers, Classic, "Classic")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}

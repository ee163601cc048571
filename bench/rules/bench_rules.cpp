// What a throw costs: the red previews of every open category, each a
// CalulateValue with its conditions on a fresh dice vector.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QFile>
#include <QObject>

#include <cstdlib>

#include "rules/clsScript.h"
#include "rules/clsScriptProvider.h"
#include "rules/clsType.h"
#include "rules/clsTypeText.h"
#include "rules/clsVector.h"
#include "support/Text.h"

namespace {

class Game : public QObject, public clsScriptProvider {
public:
    clsScript* Script() override { return &script; }
    clsScript script;
};

vbs::Value dice(std::initializer_list<int> faces)
{
    return clsVector::DiceArray(DiceCounts::Of(faces));
}

void previews(benchmark::State& state, const char* gameType, std::initializer_list<int> faces)
{
    Game game;
    clsType type;
    type.setParentGame(&game);
    bench::loadShippedType(type, gameType);
    QStringList labels;
    for (const GameRecord& r : type.records())
        if (r.region == 0 || r.region == 1)
            labels << r.name;
    const vbs::Value throwValue = dice(faces);
    for (auto _ : state) {
        int total = 0;
        for (const QString& label : labels)
            total += type.CalulateValue(QVariant(label), throwValue);
        benchmark::DoNotOptimize(total);
    }
    if (game.script.lastError().number != 0)
        state.SkipWithError(game.script.lastErrorText().toUtf8().constData());
    state.counters["categories"] = double(labels.size());
}

void BM_ClassicPreviews(benchmark::State& state) { previews(state, "Classic", {3, 3, 3, 6, 6}); }
void BM_ClassicPreviewsStraight(benchmark::State& state) { previews(state, "Classic", {1, 2, 3, 4, 5}); }
void BM_NordicPreviews(benchmark::State& state) { previews(state, "Nordic", {3, 3, 3, 6, 6}); }

// The parts: one Execute, and one Condition over six elements.
void BM_Execute(benchmark::State& state)
{
    clsScript script;
    const vbs::Value p = vbs::Value::long_(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(script.Execute(QStringLiteral("Value = Array + 1"), p));
}

void BM_Condition(benchmark::State& state)
{
    clsVector v;
    v.setSource(dice({3, 3, 3, 6, 6}));
    for (auto _ : state)
        benchmark::DoNotOptimize(v.Condition(QStringLiteral("Value = Array >= 3")));
}

// A condition on a fresh vector, as every category that has one runs it:
// the vector's script host and engine are made first.
void BM_ConditionOnFreshVector(benchmark::State& state)
{
    const vbs::Value d = dice({3, 3, 3, 6, 6});
    for (auto _ : state) {
        clsVector v;
        v.setSource(d);
        benchmark::DoNotOptimize(v.Condition(QStringLiteral("Value = Array >= 3")));
    }
}

// One category without conditions, through CalulateValue.
void BM_CalulateValueOnes(benchmark::State& state)
{
    Game game;
    clsType type;
    type.setParentGame(&game);
    type.AddType(0, QStringLiteral("Ones"), QStringLiteral("Value = Array.Source(1) * 1"));
    const vbs::Value d = dice({1, 1, 3, 6, 6});
    const QVariant label(QStringLiteral("Ones"));
    for (auto _ : state)
        benchmark::DoNotOptimize(type.CalulateValue(label, d));
}

} // namespace

BENCHMARK(BM_ClassicPreviews)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClassicPreviewsStraight)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_NordicPreviews)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Execute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Condition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConditionOnFreshVector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalulateValueOnes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

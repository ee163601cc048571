// Drawing the whole score sheet: every entry and every preview rewrites a
// cell, and each write redraws the sheet, so this is the cost of a click.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <cstdlib>

#include "controls/usrBoard.h"
#include "rules/clsLanguage.h"

namespace {

// The sheet of a game of nine players and a game type of six upper and seven
// lower categories: 18 lines, ten cells to each labelled line.
void buildSheet(usrBoard& board, int players)
{
    clsDatabase* db = board.Lines();
    board.setIgnoreDrawing(true);
    db->ClearLines();
    auto labelled = [&](const QString& label) {
        const int j = db->AddLine(-1, 0);
        db->AddCell(j, -1, 0, label, 8, 73);
        db->AddEmptyCells(j, players, 40, 0);
        return j;
    };
    const int header = db->AddLine(-1, 0);
    db->AddCell(header, -1, 0, clsDatabase::HeaderLabel(), 8, 73);
    for (int p = 0; p < players; ++p)
        db->AddCell(header, -1, 0, QStringLiteral("Player %1").arg(p + 1), 0, 40);
    QList<int> categories;
    for (const char* name : {"Ones", "Twos", "Threes", "Fours", "Fives", "Sixes"})
        categories << labelled(QString::fromLatin1(name) + QLatin1Char(':'));
    labelled(clsDatabase::SumLabel());
    labelled(clsDatabase::BonusLabel());
    db->setLineSpace(db->AddLine(-1, 1), 8);
    for (const char* name : {"Three of a kind", "Four of a kind", "Full house", "Small straight", "Large straight", "Yahtzee", "Chance"})
        categories << labelled(QString::fromLatin1(name) + QLatin1Char(':'));
    labelled(clsDatabase::SumLabel());
    // Half the sheet filled in, a preview in red in the current column.
    for (int k = 0; k < categories.size(); ++k)
        for (int p = 0; p < players; ++p)
            if ((k + p) % 2 == 0)
                db->setCellText(categories[k], p + 1, QString::number((k + 1) * (p + 2)));
    for (int k = 0; k < categories.size(); ++k) {
        db->setCellBackground(categories[k], 1, 65535);
        db->setCellForeColor(categories[k], 1, QStringLiteral("255"));
    }
    board.setIgnoreDrawing(false);
    board.setAutoResize(true);
    board.DrawAll();
    board.setAutoResize(false);
}

void BM_DrawAll(benchmark::State& state)
{
    usrBoard board;
    board.setVariableSize(state.range(0) != 0);
    board.setCellFrame(3);
    buildSheet(board, 9);
    for (auto _ : state)
        board.DrawAll();
    state.counters["lines"] = board.Lines()->LineCount();
}
BENCHMARK(BM_DrawAll)->Arg(0)->Arg(1)->ArgName("VariableSize")->Unit(benchmark::kMicrosecond);

// The same with a language pack whose words the labels show: each label is
// looked up in the pack at every drawing.
void BM_DrawAllInPack(benchmark::State& state)
{
    clsLanguage pack;
    if (!pack.LoadLanguagePack(QStringLiteral(NELVO_GAMETYPES_DIR "/../German.lpk"))) {
        state.SkipWithError("German.lpk not found");
        return;
    }
    AppLanguage = &pack;
    usrBoard board;
    board.setVariableSize(state.range(0) != 0);
    board.setCellFrame(3);
    buildSheet(board, 9);
    for (auto _ : state)
        board.DrawAll();
    AppLanguage = nullptr;
}
BENCHMARK(BM_DrawAllInPack)->Arg(0)->Arg(1)->ArgName("VariableSize")->Unit(benchmark::kMicrosecond);

// One entry as the main window makes it: a cell text write, which redraws.
void BM_CellTextWrite(benchmark::State& state)
{
    usrBoard board;
    board.setVariableSize(false);
    board.setCellFrame(3);
    buildSheet(board, 9);
    int n = 0;
    for (auto _ : state)
        board.Lines()->setCellText(3, 1, QString::number(n++ % 50));
}
BENCHMARK(BM_CellTextWrite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithQt(argc, argv);
}

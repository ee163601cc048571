#include "strategy/clsStrategy.h"

#include "game/clsGame.h"
#include "game/clsTurn.h"

// A first version: every level plays as the simulator's plain player (hold
// the most frequent face, enter the highest preview).

ComputerLevel computerLevelFromName(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("easy"))
        return ComputerLevel::Easy;
    if (n == QLatin1String("medium"))
        return ComputerLevel::Medium;
    if (n == QLatin1String("expert"))
        return ComputerLevel::Expert;
    return ComputerLevel::Person;
}

QString computerLevelName(ComputerLevel level)
{
    switch (level) {
    case ComputerLevel::Easy: return QStringLiteral("easy");
    case ComputerLevel::Medium: return QStringLiteral("medium");
    case ComputerLevel::Expert: return QStringLiteral("expert");
    default: return QString();
    }
}

clsStrategy::clsStrategy(clsGame& Game, QObject* parent) : QObject(parent), game_(Game) {}

clsStrategy::~clsStrategy() = default;

void clsStrategy::Prepare(bool) {}

bool clsStrategy::IsExpertReady() const { return false; }

QList<StrategyChoice> clsStrategy::Choices(ComputerLevel) const
{
    QList<StrategyChoice> out;
    clsDices* dice = game_.Dices();
    clsDatabase* sheet = game_.DataBase();
    clsPlayers* players = game_.Players();
    const int c = players ? players->CurrentPlayer() + 1 : 0;
    if (!dice || !sheet || c < 1)
        return out;
    const int throws = players->PlayerThrows();
    bool thrown = false;
    for (int j = 0; j <= dice->DiceCount(); ++j)
        thrown = thrown || dice->DiceValue(j) > 0;
    StrategyChoice hold;
    if (!thrown) {
        for (int j = 0; j <= dice->DiceCount(); ++j)
            hold.hold.append(false);
        if (throws > 0)
            out.append(hold);
        return out;
    }
    if (throws > 0) {
        const int face = dice->Counts().MostFrequent();
        for (int j = 0; j <= dice->DiceCount(); ++j)
            hold.hold.append(dice->DiceValue(j) == face);
        out.append(hold);
    }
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
    if (best >= 0) {
        StrategyChoice enter;
        enter.enter = true;
        enter.line = best;
        enter.expected = bestValue;
        // The plain player enters only after its last throw.
        if (throws > 0)
            out.append(enter);
        else
            out.prepend(enter);
    }
    return out;
}

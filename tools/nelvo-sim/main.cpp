// nelvo-sim: plays whole local games without a screen, through the real game
// object, score sheet and dice, by the computer players' strategies; by
// default the plain one (hold the most frequent face, up to three throws,
// enter the highest preview).
//
//   nelvo-sim --type FILE.gtf [--players N] [--games G] [--seed S] [--quiet] [--save-throws]
//             [--strategy easy|medium|expert[,...]]
//
// For each game it prints "Game N", the final sheet (one line per sheet line,
// cells joined by tabs, the spacer as an empty line) and "Winner:", a tab and
// the winner's name. With --quiet only one line per game: the players'
// totals, tab-separated. The same seed gives the same games; without one the
// dice come from the system's entropy. Script errors go to standard error.
//
// --strategy gives every seat one level, or each seat its own (a comma-
// separated list, the last level for the seats beyond it). Then, after the
// games, one line per seat: "seat N", the level, the mean, standard
// deviation, lowest and highest total and the share of games with the upper
// bonus, tab-separated; and where a seat plays Expert, "expected" and the
// Expert table's value of the empty sheet. Expert waits for its table
// (read from the cache folder, or built) before the first game.

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/clsGame.h"
#include "game/clsRandom.h"
#include "game/clsTable.h"
#include "game/clsTurn.h"
#include "game/MessageSink.h"
#include "model/modSheetText.h"
#include "strategy/clsAutoPlayer.h"
#include "strategy/clsStrategy.h"

namespace {

// The winner is printed by the tool; every other message goes to stderr.
class ToolSink : public MessageSink {
public:
    void message(Icon icon, const QString& Title, const QString& Text) override
    {
        if (icon != Icon::Information)
            MessageSink::message(icon, Title, Text);
    }
};

struct Options {
    QString type;
    int players = 2;
    int games = 1;
    bool seeded = false;
    quint64 seed = 0;
    bool quiet = false;
    bool saveThrows = false;
    QList<ComputerLevel> levels; // empty: the plain player, without the summary
};

int usage()
{
    std::fputs("usage: nelvo-sim --type FILE.gtf [--players N] [--games G] [--seed S] [--quiet] [--save-throws]\n"
               "                 [--strategy easy|medium|expert[,...]]\n",
               stderr);
    return 2;
}

bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--quiet"))
            o.quiet = true;
        else if (a == QLatin1String("--save-throws"))
            o.saveThrows = true;
        else if (!hasValue)
            return false;
        else if (a == QLatin1String("--type"))
            o.type = args[++i];
        else if (a == QLatin1String("--strategy")) {
            for (const QString& name : args[++i].split(QLatin1Char(','))) {
                const ComputerLevel level = computerLevelFromName(name.trimmed());
                if (level == ComputerLevel::Person)
                    return false;
                o.levels << level;
            }
        } else if (a == QLatin1String("--players"))
            o.players = args[++i].toInt(&ok);
        else if (a == QLatin1String("--games"))
            o.games = args[++i].toInt(&ok);
        else if (a == QLatin1String("--seed")) {
            o.seed = args[++i].toULongLong(&ok);
            o.seeded = true;
        } else
            return false;
        if (!ok)
            return false;
    }
    return !o.type.isEmpty() && o.players >= 1 && o.games >= 0;
}

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

// Plays the current player's turn by the choices of level, through the
// same turn actions as a person. False when no entry could be made.
bool playTurn(const clsStrategy& strategy, ComputerLevel level, clsGame& game, clsTurn& turn)
{
    for (;;) {
        const QList<StrategyChoice> choices = strategy.FirstChoice(level);
        if (choices.isEmpty())
            return false;
        const StrategyChoice& c = choices.first();
        if (c.enter)
            return turn.CellClicked(c.line, game.Players()->CurrentPlayer() + 1);
        clsDices* dice = game.Dices();
        for (int j = 0; j <= dice->DiceCount() && j < c.hold.size(); ++j)
            if (dice->IsFree(j) == c.hold[j])
                turn.DiceClicked(j);
        if (!turn.Throw())
            return false;
    }
}

struct SeatRecord {
    std::vector<double> totals;
    int bonuses = 0;
};

void printSummary(const QList<ComputerLevel>& levels, const std::vector<SeatRecord>& seats, const clsStrategy& strategy)
{
    bool expert = false;
    for (size_t p = 0; p < seats.size(); ++p) {
        const std::vector<double>& t = seats[p].totals;
        const ComputerLevel level = levels[int(p)];
        expert = expert || level == ComputerLevel::Expert;
        double mean = 0, sd = 0, low = 0, high = 0;
        if (!t.empty()) {
            for (double x : t)
                mean += x;
            mean /= double(t.size());
            for (double x : t)
                sd += (x - mean) * (x - mean);
            sd = t.size() > 1 ? std::sqrt(sd / double(t.size() - 1)) : 0;
            low = *std::min_element(t.begin(), t.end());
            high = *std::max_element(t.begin(), t.end());
        }
        const double share = t.empty() ? 0 : 100.0 * seats[p].bonuses / double(t.size());
        print(QStringLiteral("seat %1\t%2\tmean %3\tsd %4\tmin %5\tmax %6\tbonus %7%\n")
                  .arg(p + 1)
                  .arg(computerLevelName(level))
                  .arg(mean, 0, 'f', 1)
                  .arg(sd, 0, 'f', 1)
                  .arg(low)
                  .arg(high)
                  .arg(share, 0, 'f', 1));
    }
    if (expert)
        print(QStringLiteral("expected\t%1\n").arg(strategy.ExpertStartValue(), 0, 'f', 4));
}

} // namespace

int main(int argc, char** argv)
{
    // No window and no widget: the game plays on the sheet and dice models.
    QCoreApplication app(argc, argv);

    Options o;
    if (!parse(QCoreApplication::arguments(), o))
        return usage();
    if (!QFileInfo(o.type).isFile()) {
        std::fprintf(stderr, "nelvo-sim: the game type file '%s' does not exist\n", o.type.toLocal8Bit().constData());
        return 1;
    }

    ToolSink sink;
    clsGame game;
    game.setMessageSink(&sink);
    // The winner's message looks up its texts; take the pack start-up would default to.
    const QStringList packs = game.Language()->EnumLanguagePacks(clsGame::programFolder(), QStringLiteral("*.lpk")).toStringList();
    if (!packs.isEmpty())
        game.Language()->LoadLanguagePack(clsGame::programFolder() + QLatin1Char('/') + packs.first());
    try {
        game.Types()->LoadData(o.type);
    } catch (const vbs::Error& e) {
        std::fprintf(stderr, "nelvo-sim: %s\n", e.description().c_str());
        return 1;
    }
    clsTable table;
    table.dices().setDiceResetValue(!o.saveThrows);
    table.Attach(game);
    std::unique_ptr<clsRandom> random = o.seeded ? std::make_unique<clsRandom>(o.seed) : std::make_unique<clsRandom>();
    clsTurn turn(&game, random.get());
    clsAutoPlayer player(game, turn);
    clsStrategy strategy(game);
    QList<ComputerLevel> levels = o.levels;
    const bool summary = !levels.isEmpty();
    while (summary && levels.size() < o.players)
        levels << levels.last();
    std::vector<SeatRecord> seats(size_t(o.players));

    int failed = 0;
    for (int g = 1; g <= o.games; ++g) {
        // A fresh roster for every game, as the start game dialog fills it.
        game.Players()->ClearPlayers();
        for (int p = 1; p <= o.players; ++p)
            game.Players()->AddPlayer(QStringLiteral("Player %1").arg(p));
        bool finished;
        if (!summary) {
            finished = player.PlayGame();
        } else {
            game.NewGame();
            if (g == 1) {
                strategy.Prepare(levels.contains(ComputerLevel::Expert));
                if (levels.contains(ComputerLevel::Expert) && !strategy.WaitForExpert())
                    std::fputs("nelvo-sim: no Expert table for this game type: Expert plays as Medium\n", stderr);
            }
            finished = true;
            while (finished && !game.isOver()) {
                const ComputerLevel level = levels[game.Players()->CurrentPlayer()];
                finished = level == ComputerLevel::Easy ? player.PlayTurn() : playTurn(strategy, level, game, turn);
            }
        }
        clsDatabase& sheet = *game.DataBase();
        if (summary && finished) {
            const int last = sheet.LineCount() - 1;
            const int bonusLine = sheet.FindCellInRow(0, clsDatabase::BonusLabel(), 0, 1);
            for (int p = 0; p < o.players; ++p) {
                seats[size_t(p)].totals.push_back(clsDatabase::NumericValue(sheet.CellText(last, p + 1)));
                if (bonusLine >= 0 && clsDatabase::NumericValue(sheet.CellText(bonusLine, p + 1)) != 0)
                    ++seats[size_t(p)].bonuses;
            }
        }
        if (o.quiet) {
            QStringList totals;
            const int last = sheet.LineCount() - 1;
            for (int c = 1; c < sheet.CellCount(last); ++c)
                totals.append(sheet.CellText(last, c));
            print(totals.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        } else {
            print(QStringLiteral("Game %1\n").arg(g));
            print(modSheetText::SheetText(sheet));
            const QString winner = finished ? game.Players()->PlayerName(QVariant(game.winner())) : QString();
            print(QStringLiteral("Winner:\t%1\n").arg(winner));
        }
        if (!finished) {
            std::fprintf(stderr, "nelvo-sim: game %d could not be finished: no category is open\n", g);
            ++failed;
        }
    }
    if (summary)
        printSummary(levels, seats, strategy);
    std::fflush(stdout);
    return failed ? 1 : 0;
}

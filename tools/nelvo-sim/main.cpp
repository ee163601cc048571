// nelvo-sim: plays whole local games without a screen, through the real game
// object, score sheet and dice, with a plain strategy (hold the most frequent face,
// up to three throws, enter the highest preview).
//
//   nelvo-sim --type FILE.gtf [--players N] [--games G] [--seed S] [--quiet] [--save-throws]
//
// For each game it prints "Game N", the final sheet (one line per sheet line,
// cells joined by tabs, the spacer as an empty line) and "Winner:", a tab and
// the winner's name. With --quiet only one line per game: the players'
// totals, tab-separated. The same seed gives the same games; without one the
// dice come from the system's entropy. Script errors go to standard error.

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>

#include "game/clsGame.h"
#include "game/clsRandom.h"
#include "game/clsTable.h"
#include "game/clsTurn.h"
#include "game/MessageSink.h"
#include "model/modSheetText.h"
#include "strategy/clsAutoPlayer.h"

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
};

int usage()
{
    std::fputs("usage: nelvo-sim --type FILE.gtf [--players N] [--games G] [--seed S] [--quiet] [--save-throws]\n", stderr);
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
        else if (a == QLatin1String("--players"))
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

    int failed = 0;
    for (int g = 1; g <= o.games; ++g) {
        // A fresh roster for every game, as the start game dialog fills it.
        game.Players()->ClearPlayers();
        for (int p = 1; p <= o.players; ++p)
            game.Players()->AddPlayer(QStringLiteral("Player %1").arg(p));
        const bool finished = player.PlayGame();
        clsDatabase& sheet = *game.DataBase();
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
    std::fflush(stdout);
    return failed ? 1 : 0;
}

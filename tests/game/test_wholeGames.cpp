#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "model/modSheetText.h"
#include "Scene.h"
#include "strategy/clsAutoPlayer.h"

namespace {

int number(const QString& text)
{
    return text.toInt();
}

// Plays one game of the shipped game type with the plain strategy.
struct PlayedGame : Scene {
    PlayedGame(const QString& type, uint64_t seed, const QStringList& players = {"Ann", "Bob", "Cy"})
        : Scene(players, {}, seed)
    {
        game.Types()->LoadData(binDir() + "/" + type);
        clsAutoPlayer player(game, turn);
        finished = player.PlayGame();
    }
    bool finished = false;
};

} // namespace

// Every column adds up: the upper sum is its categories' sum, the bonus is
// there exactly when that sum reaches the condition, and the total is the
// upper sum, the bonus and the lower categories.
TEST(WholeGames, SheetsAddUpAndTheBestTotalWins)
{
    struct {
        const char* type;
        int bonusFrom, bonus;
    } types[] = {{"Classic.gtf", 63, 35}, {"Nordic.gtf", 63, 50}};
    for (const auto& t : types) {
        ASSERT_TRUE(QFileInfo::exists(binDir() + "/" + t.type)) << t.type;
        bool sawBonus = false, sawNoBonus = false;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            PlayedGame g(t.type, seed);
            ASSERT_TRUE(g.finished) << t.type << " seed " << seed;
            clsDatabase& db = g.sheet();
            const int sum = db.FindCellInRow(0, "Sum:", 0, 0);
            const int spacer = db.FindLineByType(1, 0);
            const int last = db.LineCount() - 1;
            ASSERT_EQ(spacer, sum + 2);
            int best = -1, winner = -1;
            for (int c = 1; c <= 3; ++c) {
                int upper = 0, lower = 0;
                for (int i = 1; i < sum; ++i)
                    upper += number(db.CellText(i, c));
                for (int i = spacer + 1; i < last; ++i)
                    lower += number(db.CellText(i, c));
                const int bonus = number(db.CellText(sum + 1, c));
                EXPECT_EQ(number(db.CellText(sum, c)), upper);
                EXPECT_EQ(bonus, upper >= t.bonusFrom ? t.bonus : 0) << t.type << " seed " << seed;
                EXPECT_EQ(number(db.CellText(last, c)), upper + bonus + lower);
                (bonus ? sawBonus : sawNoBonus) = true;
                for (int i = 0; i <= last; ++i)
                    if (i != spacer) {
                        EXPECT_EQ(db.CellForeColor(i, c), "0") << "a preview was left at line " << i;
                    }
                if (number(db.CellText(last, c)) > best) {
                    best = number(db.CellText(last, c));
                    winner = c - 1;
                }
            }
            EXPECT_TRUE(g.game.isOver());
            EXPECT_EQ(g.game.winner(), winner);
            ASSERT_EQ(g.sink.count(MessageSink::Icon::Information), 1);
            EXPECT_TRUE(g.sink.messages.back().text.contains(g.players().PlayerName(QVariant(winner))));
            EXPECT_EQ(g.sink.count(MessageSink::Icon::Error), 0);
        }
        EXPECT_TRUE(sawBonus) << t.type;
        EXPECT_TRUE(sawNoBonus) << t.type;
    }
}

TEST(WholeGames, TheSameSeedPlaysTheSameGame)
{
    const QString a = modSheetText::SheetText(PlayedGame("Classic.gtf", 5).sheet());
    const QString b = modSheetText::SheetText(PlayedGame("Classic.gtf", 5).sheet());
    const QString c = modSheetText::SheetText(PlayedGame("Classic.gtf", 6).sheet());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

namespace {

QString runSim(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(binDir() + "/nelvo-sim", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(NelvoSim, PrintsEachGamesSheetAndWinner)
{
    const QString type = binDir() + "/Classic.gtf";
    int rc = -1;
    const QString out = runSim({"--type", type, "--players", "2", "--games", "2", "--seed", "11"}, &rc);
    EXPECT_EQ(rc, 0);
    const QStringList lines = out.split('\n');
    // Game N, 18 sheet lines (header, 13 categories, 2 sums, bonus, spacer), Winner; twice; a final newline.
    ASSERT_EQ(lines.size(), 2 * (1 + 18 + 1) + 1) << out.toStdString();
    EXPECT_EQ(lines[0], "Game 1");
    EXPECT_EQ(lines[1], "Type:\tPlayer 1\tPlayer 2");
    EXPECT_EQ(lines[1 + 9], "");
    EXPECT_TRUE(lines[19].startsWith("Winner:\tPlayer ")) << lines[19].toStdString();
    EXPECT_EQ(lines[20], "Game 2");

    // The totals of --quiet are those of the sheets, and the same seed replays.
    const QString quiet = runSim({"--type", type, "--players", "2", "--games", "2", "--seed", "11", "--quiet"});
    const QStringList totals = quiet.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0], lines[18].section('\t', 1));
    EXPECT_EQ(totals[1], lines[38].section('\t', 1));
    EXPECT_EQ(runSim({"--type", type, "--players", "2", "--games", "2", "--seed", "11"}), out);

    EXPECT_EQ(runSim({"--players", "2"}, &rc), "");
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(runSim({"--type", binDir() + "/NoSuch.gtf"}, &rc), "");
    EXPECT_EQ(rc, 1);
}

// A whole game, locked down as text: the dice of seed 7, the strategy, the
// shipped Classic rules and the sheet's layout all show in it.
TEST(NelvoSim, ReplaysTheGoldenGame)
{
    QFile golden(QString::fromUtf8(NELVO_GAME_FIXTURES "/classic-3-players-seed-7.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(runSim({"--type", binDir() + "/Classic.gtf", "--players", "3", "--games", "1", "--seed", "7"}),
              QString::fromUtf8(golden.readAll()));
}

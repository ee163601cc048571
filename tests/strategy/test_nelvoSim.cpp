// nelvo-sim with the computer players: a level per seat and the summary
// after the games.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "game/clsGame.h"
#include "rules/clsTypeText.h"
#include "support/Text.h"
#include "TestFolders.h"

#include <QFile>

namespace {

struct SimRun {
    int exitCode = -1;
    QStringList lines;
};

SimRun runSim(const QStringList& args, const QString& cache)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", cache); // the Expert table goes there
    p.setProcessEnvironment(env);
    p.start(testfolders::binDir() + "/nelvo-sim", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    SimRun r;
    r.exitCode = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return r;
}

} // namespace

TEST(NelvoSimStrategy, PlaysEachSeatAtItsLevelAndSumsThemUp)
{
    QTemporaryDir folder;
    const QString type = folder.filePath("Small.gtf");
    {
        clsGame game;
        QFile file(QStringLiteral(NELVO_STRATEGY_FIXTURES "/Small.gtt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const GameTypeEntry& e : clsTypeText::parse(file.readAll()))
            game.Types()->AddType(e.region, nelvo::decodeText(e.name), nelvo::decodeText(e.code));
        game.Types()->SaveData(type);
    }
    const QString cache = folder.filePath("cache");
    const SimRun r = runSim({"--type", type, "--players", "3", "--games", "30", "--seed", "4", "--quiet", "--strategy",
                          "easy,expert"},
                         cache);
    EXPECT_EQ(r.exitCode, 0);
    // 30 lines of totals, a line per seat (the last level for the seats beyond the list), the table's value.
    ASSERT_EQ(r.lines.size(), 30 + 3 + 1) << r.lines.join('\n').toStdString();
    const QRegularExpression seat(
        "^seat (\\d)\\t(easy|medium|expert)\\tmean \\d+\\.\\d\\tsd \\d+\\.\\d\\tmin \\d+\\tmax \\d+\\tbonus \\d+\\.\\d%$");
    const char* levels[3] = {"easy", "expert", "expert"};
    for (int p = 0; p < 3; ++p) {
        const QRegularExpressionMatch m = seat.match(r.lines[30 + p]);
        ASSERT_TRUE(m.hasMatch()) << r.lines[30 + p].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), p + 1);
        EXPECT_EQ(m.captured(2), levels[p]);
    }
    EXPECT_TRUE(QRegularExpression("^expected\\t\\d+\\.\\d{4}$").match(r.lines.last()).hasMatch())
        << r.lines.last().toStdString();
    // The seed replays the games, whether the table was built or read from the cache.
    EXPECT_EQ(runSim({"--type", type, "--players", "3", "--games", "30", "--seed", "4", "--quiet", "--strategy",
                      "easy,expert"},
                     cache)
                  .lines,
              r.lines);

    // Without Expert no table value; an unknown level is a usage error.
    const SimRun medium = runSim({"--type", type, "--players", "1", "--games", "5", "--quiet", "--strategy", "medium"}, cache);
    ASSERT_EQ(medium.lines.size(), 5 + 1);
    EXPECT_TRUE(medium.lines.last().startsWith("seat 1\tmedium\tmean "));
    EXPECT_EQ(runSim({"--type", type, "--strategy", "clever"}, cache).exitCode, 2);
}

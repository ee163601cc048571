// The example plug-in as the program loads it: it finds the game through
// names only, records each finished game once, and shows the table.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "GameTable.h"
#include "game/PluginLoader.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

namespace {

using windowtest::GameTable;

struct Highscores : ::testing::Test, GameTable {
    PluginLoader loader;
    QTemporaryDir plugins;
    // The table must live inside the program's folder: the test programs' one.
    QTemporaryDir tables{QCoreApplication::applicationDirPath() + "/highscores-XXXXXX"};
    QObject* plugin = nullptr;
    QString table;

    void SetUp() override
    {
        const QDir bin(qEnvironmentVariable("NELVO_BIN_DIR"));
        ASSERT_TRUE(QFile::copy(bin.filePath("Plugins/Highscores.so"), plugins.filePath("Highscores.so")));
        QStringList reports;
        loader.setReportSink([&](const QString& l) { reports << l; });
        loader.Load(plugins.path(), &game);
        ASSERT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
        plugin = loader.Item("Highscores");
        ASSERT_TRUE(plugin);
        table = tables.filePath("Highscores.txt");
        plugin->setProperty("FileName", table);
        ASSERT_EQ(plugin->property("FileName").toString(), table);
        windowtest::writeType(dir.filePath("Quick.gtf"), {{1, "Chance", "Value = Array.Summarize"}});
        players->UpdateComboBox();
    }
    // Each player throws once and takes Chance.
    void playQuickGame(std::initializer_list<std::initializer_list<int>> throws)
    {
        for (auto faces : throws) {
            throwDice(faces);
            clickLine("Chance:");
        }
    }
    QStringList lines()
    {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(Highscores, RecordsEachFinishedGameOnceWithNamesAndTotals)
{
    start({"Ann", "Bob"}, "Quick.gtf");
    throwDice({6, 6, 6, 6, 6});
    clickLine("Chance:");
    EXPECT_TRUE(lines().isEmpty()) << "not before every player has a total";
    throwDice({1, 2, 3, 4, 5});
    clickLine("Chance:");

    ASSERT_EQ(lines().size(), 1);
    const QStringList fields = lines()[0].split('\t');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[1], "Quick");
    EXPECT_EQ(fields.mid(2), QStringList({"Ann", "30", "Bob", "15"}));
    EXPECT_EQ(plugin->property("GamesRecorded").toInt(), 1);

    // A new game on the same sheet is a new record.
    main->close();
    QTest::mouseClick(players->cmdStart, Qt::LeftButton);
    playQuickGame({{2, 2, 2, 2, 2}, {5, 5, 5, 5, 5}});
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(plugin->property("GamesRecorded").toInt(), 2);
}

// A script that fills the last line makes the plug-in write on the script's
// behalf: within the scripts' write quota, and counted against it.
TEST_F(Highscores, AGameAScriptFinishesIsWrittenWithinTheScriptsQuota)
{
    struct Reset {
        ~Reset() { nelvo::resetScriptWriteTotal(); }
    } reset;
    start({"Ann", "Bob"}, "Quick.gtf");
    auto finish = [&](const QString& total) {
        game.Script()->Execute("Set s = Game.DataBase : For c = 1 To 2 : s.CellText(s.LineCount - 1, c) = \"" + total +
                                   "\" : Next",
                               vbs::Value());
        EXPECT_EQ(game.Script()->lastError().number, 0) << "the sheet takes the change";
    };

    nelvo::resetScriptWriteTotal(nelvo::caps::WriteTotal);
    finish("42");
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(plugin->property("GamesRecorded").toInt(), 0);

    nelvo::resetScriptWriteTotal();
    finish("43");
    ASSERT_EQ(lines().size(), 1);
    // Bob's total was still there: Ann's new one finished the sheet again.
    EXPECT_EQ(lines()[0].split('\t').mid(2), QStringList({"Ann", "43", "Bob", "42"}));
    EXPECT_EQ(nelvo::scriptWriteTotal(), QFileInfo(table).size());
}

// Scripts can set FileName: the table never goes outside the program's
// folder, into Plugins/, or into a file that is not a text file.
TEST_F(Highscores, TheTableStaysInTheProgramsFolder)
{
    const QDir program(QCoreApplication::applicationDirPath());
    const bool madePlugins = !program.exists("Plugins") && QDir(program).mkdir("Plugins");
    QFile::link(QDir::tempPath(), tables.filePath("out"));
    for (const QString& refused : {dir.filePath("Elsewhere.txt"), QString("../Elsewhere.txt"), QString("/tmp/x.txt"),
                                   QString("Plugins/x.txt"), QString("plugins/x.txt"), tables.filePath("x.sh"),
                                   tables.filePath("out/x.txt"), tables.filePath("missing/x.txt")}) {
        plugin->setProperty("FileName", refused);
        EXPECT_EQ(plugin->property("FileName").toString(), table) << refused.toStdString();
    }
    plugin->setProperty("FileName", QFileInfo(program.relativeFilePath(tables.filePath("Other.txt"))).filePath());
    EXPECT_EQ(plugin->property("FileName").toString(), QDir(tables.path()).canonicalPath() + "/Other.txt");
    if (madePlugins)
        QDir(program).rmdir("Plugins");
}

TEST_F(Highscores, ShowsTheBestResultsFirst)
{
    start({"Ann", "Bob"}, "Quick.gtf");
    playQuickGame({{1, 1, 1, 1, 2}, {6, 6, 6, 6, 5}});
    main->close();
    QTest::mouseClick(players->cmdStart, Qt::LeftButton);
    playQuickGame({{4, 4, 4, 4, 4}, {3, 3, 3, 3, 3}});

    ASSERT_TRUE(QMetaObject::invokeMethod(plugin, "ShowTable"));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmHighscores")
            window = w;
    ASSERT_TRUE(window && window->objectName() == "frmHighscores");
    EXPECT_TRUE(window->isVisible());
    auto* list = window->findChild<QTreeWidget*>("lstScores");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const QStringList expected[] = {{"Bob", "29"}, {"Ann", "20"}, {"Bob", "15"}, {"Ann", "6"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(1), expected[i][0]) << i;
        EXPECT_EQ(list->topLevelItem(i)->text(2), expected[i][1]) << i;
    }
    // No text is cut short: every cell fits its column, the columns fit the
    // list and the list fits the window.
    const QFontMetrics metrics(list->font());
    int columns = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        columns += list->columnWidth(c);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString text = list->topLevelItem(i)->text(c);
            EXPECT_LE(metrics.horizontalAdvance(text) + 6, list->columnWidth(c)) << text.toStdString();
        }
    }
    EXPECT_LE(columns, list->viewport()->width());
    EXPECT_LE(list->geometry().right(), window->width());

    // Only read: the list takes no focus, Close does, and Escape closes.
    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->focusProxy(), window->findChild<QPushButton*>("cmdClose"));
    QTest::keyClick(window->findChild<QPushButton*>("cmdClose"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Highscores, TheTableSpeaksTheGamesLanguage)
{
    start({"Ann", "Bob"}, "Quick.gtf");
    playQuickGame({{1, 1, 1, 1, 2}, {6, 6, 6, 6, 5}});
    auto window = [&] {
        EXPECT_TRUE(QMetaObject::invokeMethod(plugin, "ShowTable"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmHighscores")
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "High scores") << "no pack: the English texts";
    const QDir bin(qEnvironmentVariable("NELVO_BIN_DIR"));
    ASSERT_TRUE(game.Language()->LoadLanguagePack(bin.filePath("German.lpk")));
    w->close();
    ASSERT_EQ(window(), w);
    EXPECT_EQ(w->windowTitle(), "Bestenliste");
    auto* list = w->findChild<QTreeWidget*>("lstScores");
    ASSERT_TRUE(list);
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    EXPECT_EQ(headers, (QStringList{"#", "Name", "Gesamt", "Spieltyp", "Datum"}));
    EXPECT_EQ(w->findChild<QPushButton*>("cmdClose")->text(), "&Schließen");
    // The dates as German writes them.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QString date = list->topLevelItem(0)->text(4);
    EXPECT_TRUE(QLocale(QLocale::German).toDateTime(date, QLocale::ShortFormat).isValid()) << date.toStdString();
    w->close();
}

// The plug-in's own Ctrl+H and the game menu's item both open the table;
// the menu only names the key, so the two do not make it ambiguous.
TEST_F(Highscores, CtrlHAndTheGameMenuOpenTheTable)
{
    main->setPlugins(&loader);
    start({"Ann", "Bob"}, "Quick.gtf");
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto table = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmHighscores" && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_FALSE(table());
    QTest::keyClick(main.get(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(table());
    table()->close();

    QAction* item = nullptr;
    for (QAction* top : main->MenuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->text().startsWith("&High scores"))
                item = a;
    ASSERT_TRUE(item && item->isEnabled());
    EXPECT_TRUE(item->shortcut().isEmpty());
    item->trigger();
    ASSERT_TRUE(table());
    table()->close();
}

TEST_F(Highscores, ReleasingThePluginLeavesTheGamePlayable)
{
    loader.Release();
    start({"Ann", "Bob"}, "Quick.gtf");
    playQuickGame({{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}});
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(sink.messages.size(), 1u) << "the winner is still announced";
}

} // namespace

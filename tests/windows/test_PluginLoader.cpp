// Loading plug-ins from a folder: which files are taken, the class name each
// is asked for, first Name wins, and every failure skipped with a report.
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <sys/stat.h>

#include "TestFiles.h"

#include "game/PluginLoader.h"

namespace {

// The fixture libraries, built beside the tests (paths from CMake).
const QString AlphaLib = QStringLiteral(FIXTURE_ALPHA);
const QString BetaLib = QStringLiteral(FIXTURE_BETA);
const QString NullLib = QStringLiteral(FIXTURE_NULL);
const QString NoFactoryLib = QStringLiteral(FIXTURE_NOFACTORY);

struct PluginFolder : ::testing::Test {
    QTemporaryDir dir;
    QStringList reports;
    PluginLoader loader;
    QObject game;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        loader.setReportSink([this](const QString& line) { reports << line; });
    }
    // A copy of library only its owner may write, as the build makes them.
    void put(const QString& library, const QString& name, QFile::Permissions extra = {})
    {
        ASSERT_TRUE(QFile::copy(library, dir.filePath(name))) << name.toStdString();
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(name), OwnerOnly | extra));
    }
    static constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                    | QFile::ExeOther;
    void write(const QString& name, const QByteArray& bytes) { testfiles::writeAll(dir.filePath(name), bytes); }
};

TEST_F(PluginFolder, LoadsEachSharedLibraryAsItsBaseNameDotPluginMain)
{
    put(AlphaLib, "Alpha.so");
    put(BetaLib, "a.b.so"); // the base name ends at the first "."
    loader.Load(dir.path(), &game);

    ASSERT_EQ(loader.Names(), QStringList({"Alpha", "Beta"}));
    QObject* alpha = loader.Item("alpha");
    QObject* beta = loader.Item(2);
    ASSERT_TRUE(alpha && beta);
    EXPECT_EQ(alpha->property("className").toString(), "Alpha.PluginMain");
    EXPECT_EQ(beta->property("className").toString(), "a.PluginMain");
    EXPECT_EQ(alpha->property("initializedWith").value<QObject*>(), &game);
    EXPECT_EQ(beta->property("initializeCalls").toInt(), 1);
    EXPECT_EQ(loader.Item(1), alpha);
    EXPECT_EQ(loader.Item(3), nullptr);
    EXPECT_EQ(loader.Item("Gamma"), nullptr);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// Item reads every key as its text: one that reads as a number is a 1-based
// position, any other a name.
TEST_F(PluginFolder, ItemReadsEachKeyAsItsText)
{
    put(AlphaLib, "Alpha.so");
    put(BetaLib, "Beta.so");
    loader.Load(dir.path(), &game);
    ASSERT_EQ(loader.Names(), QStringList({"Alpha", "Beta"}));
    QObject* alpha = loader.Item(1);
    QObject* beta = loader.Item(2);
    ASSERT_TRUE(alpha && beta);
    QObject object;
    const struct { QVariant key; QObject* item; } cases[] = {
        {QVariant(" 2 "), beta},    {QVariant("1.5"), beta}, {QVariant(2.5), beta}, {QVariant("2e0"), beta},
        {QVariant(0.5), nullptr},   {QVariant(-1), nullptr}, {QVariant(1e20), nullptr}, {QVariant("nan"), nullptr},
        {QVariant("1,0"), nullptr}, {QVariant("&H1"), nullptr}, {QVariant(" alpha"), nullptr},
        {QVariant(true), nullptr},  // the name "true"
        {QVariant::fromValue(uchar(1)), nullptr}, // a byte's text is the character with its code
        {QVariant::fromValue(uchar('2')), beta},
        {QVariant(QChar('2')), beta},
        {QVariant(QStringList{"beta"}), beta},
        {QVariant(), nullptr},      {QVariant::fromValue(nullptr), nullptr},
        {QVariant::fromValue<QObject*>(&object), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loader.Item(c.key), c.item) << c.key.toString().toStdString();
}

TEST_F(PluginFolder, TheFirstOfTwoEqualNamesWinsAndTheSecondIsSkipped)
{
    put(AlphaLib, "First.so");
    put(AlphaLib, "Second.so");
    loader.Load(dir.path(), &game);
    ASSERT_EQ(loader.Count(), 1);
    EXPECT_EQ(loader.Item("Alpha")->property("className").toString(), "First.PluginMain");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Second.so"));
}

// Names the pattern does not take are not even tried; every file that is
// tried and fails gives one line and leaves the others loading.
TEST_F(PluginFolder, SkipsWhatCannotBeLoadedOrCreatedAndGoesOn)
{
    put(AlphaLib, "Score.SO");        // the pattern is case-sensitive
    put(AlphaLib, "Alpha.so.bak");    // not ending in .so
    write("Broken.so", "not a library");
    put(NoFactoryLib, "Factoryless.so");
    put(NullLib, "Nothing.so");
    put(BetaLib, "Zeta.so");
    loader.Load(dir.path(), &game);

    EXPECT_EQ(loader.Names(), QStringList({"Beta"}));
    ASSERT_EQ(reports.size(), 3) << reports.join('\n').toStdString();
    EXPECT_TRUE(reports[0].contains("Broken.so"));
    EXPECT_TRUE(reports[1].contains("Factoryless.so"));
    EXPECT_TRUE(reports[2].contains("Nothing.so"));
    EXPECT_TRUE(reports[2].contains("Nothing.PluginMain"));
}

// Anyone but the owner who may write a library could run code in the
// program: such files, and what is no regular file, are skipped with a line.
// A link is followed and its target checked.
TEST_F(PluginFolder, LoadsOnlyRegularFilesThatOnlyTheirOwnerMayWrite)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    put(AlphaLib, "GroupWritable.so", QFile::WriteGroup);
    put(AlphaLib, "OthersWritable.so", QFile::WriteOther);
    ASSERT_TRUE(QFile::copy(BetaLib, elsewhere.filePath("open.so")));
    ASSERT_TRUE(QFile::setPermissions(elsewhere.filePath("open.so"), OwnerOnly | QFile::WriteOther));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("open.so"), dir.filePath("LinkToWritable.so")));
    ASSERT_TRUE(QFile::link(dir.filePath("missing"), dir.filePath("Dangling.so")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Folder.so")); // not listed at all
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("Pipe.so")).constData(), 0644), 0);
    put(BetaLib, "Zeta.so");
    ASSERT_TRUE(QFile::link(dir.filePath("Zeta.so"), dir.filePath("LinkToGood.so")));
    loader.Load(dir.path(), &game);

    // The good link loads its target, whose Name is then taken.
    EXPECT_EQ(loader.Names(), QStringList({"Beta"}));
    EXPECT_EQ(loader.Item("Beta")->property("className").toString(), "LinkToGood.PluginMain");
    const struct {
        const char* file;
        const char* why;
    } skipped[] = {
        {"Dangling.so", "cannot be read"},
        {"GroupWritable.so", "writable by others than its owner"},
        {"LinkToWritable.so", "writable by others than its owner"},
        {"OthersWritable.so", "writable by others than its owner"},
        {"Pipe.so", "not a regular file"},
        {"Zeta.so", "the name Beta is taken"},
    };
    ASSERT_EQ(reports.size(), std::size(skipped)) << reports.join('\n').toStdString();
    for (size_t i = 0; i < std::size(skipped); ++i) {
        EXPECT_TRUE(reports[int(i)].startsWith(QStringLiteral("Plug-in %1 skipped: ").arg(skipped[i].file))) << reports[int(i)].toStdString();
        EXPECT_TRUE(reports[int(i)].contains(skipped[i].why)) << reports[int(i)].toStdString();
    }
}

TEST_F(PluginFolder, AMissingFolderLoadsNothingAndReportsNothing)
{
    loader.Load(dir.filePath("no such folder"), &game);
    EXPECT_EQ(loader.Count(), 0);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(PluginFolder, ReleaseDeletesThePluginObjects)
{
    put(AlphaLib, "Alpha.so");
    loader.Load(dir.path(), &game);
    QPointer<QObject> alpha = loader.Item("Alpha");
    ASSERT_TRUE(alpha);
    loader.Release();
    EXPECT_FALSE(alpha);
    EXPECT_EQ(loader.Count(), 0);
}

} // namespace

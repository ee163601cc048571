// Test main shared by every test program: a QApplication on the offscreen
// platform unless the caller chose another, NELVO_BIN_DIR (the program's
// folder) and NELVO_SOURCE_DIR (the sources) for tests that need them, then
// GoogleTest. What the program keeps in the cache folder (the computer
// players' tables) goes to a scratch folder, so that no test reads what an
// earlier run or a player left there.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// An empty variable names no folder, so it gets the default as an unset one does.
void setFolder(const char* name, const char* folder)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        setenv(name, folder, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setFolder("NELVO_BIN_DIR", NELVO_DEFAULT_BIN_DIR);
    setFolder("NELVO_SOURCE_DIR", NELVO_DEFAULT_SOURCE_DIR);
    QTemporaryDir cache;
    if (cache.isValid())
        setenv("XDG_CACHE_HOME", cache.path().toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

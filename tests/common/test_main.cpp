// Test main shared by every test program: a QApplication on the offscreen
// platform unless the caller chose another, NELVO_BIN_DIR (the program's
// folder) and NELVO_SOURCE_DIR (the sources) for tests that need them, then
// GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("NELVO_BIN_DIR", NELVO_DEFAULT_BIN_DIR, 0);
    setenv("NELVO_SOURCE_DIR", NELVO_DEFAULT_SOURCE_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "support/clsOpenSave.h"

TEST(clsOpenSave, NewObject)
{
    clsOpenSave dialog;
    EXPECT_EQ(dialog.MaxFile(), 255);
    EXPECT_EQ(dialog.Filter(), "");
    EXPECT_EQ(dialog.flags(), 0);
    EXPECT_EQ(dialog.File(), "");
    dialog.setFile("x");
    EXPECT_EQ(dialog.File(), "x");
}

TEST(clsOpenSave, FilterInQtForm)
{
    EXPECT_EQ(clsOpenSave::qtFilter(""), "");
    EXPECT_EQ(clsOpenSave::qtFilter("Game types|*.gtf"), "Game types (*.gtf)");
    EXPECT_EQ(clsOpenSave::qtFilter("Game types (*.gtf)|*.gtf|All files|*.*"), "Game types (*.gtf);;All files (*.*)");
    EXPECT_EQ(clsOpenSave::qtFilter("Text|*.txt;*.lpk"), "Text (*.txt *.lpk)");
    EXPECT_EQ(clsOpenSave::qtFilter("Images (*.png)"), "Images (*.png)");
}

namespace {
// Answers the next modal file dialog: accepts it with a name, or rejects it.
void answerDialog(const QString& name)
{
    QTimer::singleShot(0, [name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                if (name.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(name);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
                return;
            }
        }
        answerDialog(name);
    });
}
} // namespace

TEST(clsOpenSave, ShowsProgramFolderAndTakesChoice)
{
    clsOpenSave dialog;
    QString shownFolder;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                shownFolder = d->directory().absolutePath();
    });
    answerDialog(QApplication::applicationDirPath() + "/new.gtf");
    dialog.SaveFile(nullptr, "Save game");
    EXPECT_EQ(shownFolder, QApplication::applicationDirPath());
    EXPECT_EQ(dialog.File(), QApplication::applicationDirPath() + "/new.gtf");

    answerDialog(QString());
    dialog.SaveFile(nullptr, "Save game");
    EXPECT_EQ(dialog.File(), ""); // a cancel leaves File empty
}

/*
 * Checks clsOpenSave's defaults, its conversion of filter strings, and how its flags and results
 * pass through a real QFileDialog. SaveFile and OpenFile block while their dialog is open, so a
 * test first queues a zero timer and then makes the call. The dialog's own event loop runs the
 * timer, which finds the dialog among the top-level widgets, fills it in or reads it, and closes
 * it. Each helper serves one dialog and has to be queued again for the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "FileDialogInput.h"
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
    // Descriptions and patterns alternate between the bars, and each pair becomes one Qt entry. A
    // pattern already in the description's parentheses is not added twice, semicolons turn into
    // spaces, and text without a bar passes through unchanged.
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
                    testinput::enterPath(dialog, name);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
                return;
            }
        }
        // Reached only while no file dialog is visible yet: the helper queues itself again until
        // one appears. The return above ends this once a dialog has been answered.
        answerDialog(name);
    });
}
} // namespace

TEST(clsOpenSave, ShowsProgramFolderAndTakesChoice)
{
    clsOpenSave dialog;
    QString shownFolder;
    // Looks once, without a retry, so it is queued ahead of answerDialog, which closes the dialog.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                shownFolder = d->directory().absolutePath();
    });
    answerDialog(QApplication::applicationDirPath() + "/new.gtf");
    dialog.SaveFile(nullptr, "Save game");
    EXPECT_EQ(shownFolder, QApplication::applicationDirPath());
    EXPECT_EQ(dialog.File(), QApplication::applicationDirPath() + "/new.gtf");

    // The empty name makes the helper reject. File still holds new.gtf from the save above, so the
    // empty result shows that a cancel clears it.
    answerDialog(QString());
    dialog.SaveFile(nullptr, "Save game");
    EXPECT_EQ(dialog.File(), ""); // a cancel leaves File empty
}

namespace {
// What the next modal file dialog was set up with; then it is rejected.
struct DialogSetup {
    // No case expects Directory, so a dialog that was never inspected fails the mode comparison.
    QFileDialog::FileMode mode = QFileDialog::Directory;
    bool asksBeforeOverwrite = false;
};
void inspectDialog(DialogSetup& seen)
{
    // The reference outlives the timer because the caller's SaveFile or OpenFile returns only
    // after the reject below.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                seen.mode = dialog->fileMode();
                // Qt's option is the negative one, hence the inversion.
                seen.asksBeforeOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                dialog->reject();
                return;
            }
        }
        inspectDialog(seen);
    });
}

// Accepts the next file dialog with name; a warning that refuses the name is
// closed and recorded, and the dialog, still open, is then rejected.
void acceptOrRecordRefusal(const QString& name, QString& warning)
{
    QTimer::singleShot(0, [name, &warning] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // Queued before the accept, since a refusal opens a message box whose loop holds up
            // that call; only a timer already waiting can close the box. If the name is accepted,
            // no box is active and nothing happens.
            QTimer::singleShot(0, dialog, [dialog, &warning] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    warning = box->text();
                    box->reject();
                    // Deferred until the refused accept has unwound. Without it the dialog would
                    // stay open and OpenFile would never return.
                    QTimer::singleShot(0, dialog, &QFileDialog::reject);
                }
            });
            testinput::enterPath(dialog, name);
            QMetaObject::invokeMethod(dialog, "accept");
            return;
        }
        acceptOrRecordRefusal(name, warning);
    });
}
} // namespace

// The option bits of the classic dialogs that Qt's dialog can honour:
// overwrite prompt 2, path must exist 0x800, file must exist 0x1000.
TEST(clsOpenSave, FlagsReachTheDialog)
{
    const struct {
        bool save;
        int flags;
        QFileDialog::FileMode mode;
        bool asks;
    } cases[] = {
        {true, 0, QFileDialog::AnyFile, false},
        {false, 0, QFileDialog::AnyFile, false},
        {true, 0x2, QFileDialog::AnyFile, true},
        {false, 0x1000, QFileDialog::ExistingFile, false},
        {true, 0x1000 | 0x2, QFileDialog::ExistingFile, true},
        {false, 0x4 | 0x800 | 0x1 | 0x8, QFileDialog::AnyFile, false}, // bits without a Qt counterpart change nothing
    };
    for (const auto& c : cases) {
        clsOpenSave dialog;
        dialog.setFlags(c.flags);
        DialogSetup seen;
        inspectDialog(seen);
        if (c.save)
            dialog.SaveFile(nullptr, "Save");
        else
            dialog.OpenFile(nullptr, "Open");
        EXPECT_EQ(seen.mode, c.mode) << c.save << " " << c.flags;
        EXPECT_EQ(seen.asksBeforeOverwrite, c.asks) << c.save << " " << c.flags;
        EXPECT_EQ(dialog.flags(), c.flags);
    }
}

// Flag 0x800 leaves no trace in the file mode, so its effect shows only here: new.gtf in a missing
// folder is refused, a missing file in an existing folder is not.
TEST(clsOpenSave, MissingFolderOrFileIsRefusedOnlyWhenTheFlagsSaySo)
{
    const QString dir = QApplication::applicationDirPath();
    const QString inMissingFolder = dir + "/no-such-folder/new.gtf";
    const QString missingFile = dir + "/no-such-file.gtf";
    const struct {
        int flags;
        QString name;
        bool refused;
    } cases[] = {
        {0, inMissingFolder, false},
        {0x800, inMissingFolder, true},
        {0x800, missingFile, false}, // the folder exists
        {0x1000, missingFile, true},
        {0x1000, inMissingFolder, true},
    };
    for (const auto& c : cases) {
        clsOpenSave dialog;
        dialog.setFlags(c.flags);
        QString warning;
        acceptOrRecordRefusal(c.name, warning);
        dialog.OpenFile(nullptr, "Open");
        EXPECT_EQ(dialog.File(), c.refused ? QString() : c.name) << c.flags << " " << c.name.toStdString();
        // An empty File could also come from a plain cancel; the recorded warning shows that the
        // name itself was turned down.
        EXPECT_EQ(!warning.isEmpty(), c.refused) << c.flags << " " << c.name.toStdString();
    }
}

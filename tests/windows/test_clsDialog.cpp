// The entry dialog run through clsDialog: what goes in, what comes back for
// each way of leaving it, and multi-line code kept byte for byte.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "windows/clsDialog.h"
#include "windows/frmAdd.h"
#include "WindowTestHelpers.h"

namespace {

struct DialogFixture : ::testing::Test {
    frmAdd form;
    clsDialog dialog;
    void SetUp() override
    {
        windowtest::installModalWatchdog();
        dialog.setReferenceForm(&form);
    }
};

QVariantMap bag(const QString& region, const QString& name, const QString& code)
{
    return {{"txtRegion", region}, {"txtName", name}, {"txtCode", code}};
}

TEST_F(DialogFixture, OkHandsBackWhatWasTypedUnderTheBoxNames)
{
    QString seenRegion, seenName, seenTitle;
    windowtest::onNextModal([&](QWidget* w) {
        auto* f = qobject_cast<frmAdd*>(w);
        ASSERT_TRUE(f);
        seenRegion = f->txtRegion->text();
        seenName = f->txtName->text();
        seenTitle = f->windowTitle();
        f->txtName->setText("Chance");
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    });
    const QVariantMap answer = dialog.ShowDialog(bag("1", "Ones", "Value = 1"), "Edit element");
    EXPECT_EQ(seenRegion, "1");
    EXPECT_EQ(seenName, "Ones");
    EXPECT_EQ(seenTitle, "Edit element");
    EXPECT_EQ(answer.value("Returned").toString(), "OK");
    EXPECT_EQ(answer.value("txtRegion").toString(), "1");
    EXPECT_EQ(answer.value("txtName").toString(), "Chance");
    EXPECT_EQ(answer.value("txtCode").toString(), "Value = 1");
    EXPECT_FALSE(form.isVisible()) << "the dialog is hidden, not destroyed";
}

TEST_F(DialogFixture, AbsentKeysGiveEmptyBoxesAndAnEmptyCaptionKeepsTheOldOne)
{
    form.txtName->setText("left over from the last use");
    QString seenName, seenTitle;
    windowtest::onNextModal([&](QWidget* w) {
        auto* f = static_cast<frmAdd*>(w);
        seenName = f->txtName->text();
        seenTitle = f->windowTitle();
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    });
    const QVariantMap answer = dialog.ShowDialog({}, QString());
    EXPECT_EQ(seenName, "");
    EXPECT_EQ(seenTitle, "Add element");
    EXPECT_EQ(answer.value("txtName").toString(), "");
}

// Every way out but Ok: the answer is not "OK" and carries no texts.
TEST_F(DialogFixture, CancelEscapeAndCloseReturnNoTexts)
{
    const std::vector<std::pair<const char*, std::function<void(frmAdd*)>>> ways = {
        {"CANCEL", [](frmAdd* f) { QTest::mouseClick(f->cmdCancel, Qt::LeftButton); }},
        {"", [](frmAdd* f) { QTest::keyClick(f->txtName, Qt::Key_Escape); }},
        {"", [](frmAdd* f) { f->close(); }},
    };
    for (const auto& [returned, leave] : ways) {
        form.setTag("OK"); // a tag from an earlier use must not leak through
        windowtest::onNextModal([&](QWidget* w) {
            auto* f = static_cast<frmAdd*>(w);
            f->txtName->setText("typed");
            leave(f);
        });
        const QVariantMap answer = dialog.ShowDialog(bag("0", "Ones", ""), "Add element");
        EXPECT_EQ(answer.value("Returned").toString(), QString::fromLatin1(returned));
        EXPECT_FALSE(answer.contains("txtName"));
    }
}

TEST_F(DialogFixture, MultiLineCodeShowsItsLinesAndGoesBackUnchanged)
{
    for (const QString& code : {QString("a = 1\r\nb = 2\r\nValue = a + b"), QString("x = 1\nValue = x"),
                               QString("Value = 5")}) {
        QStringList shownLines;
        windowtest::onNextModal([&](QWidget* w) {
            auto* f = static_cast<frmAdd*>(w);
            shownLines = f->txtCode->toPlainText().split('\n');
            QTest::mouseClick(f->cmdOK, Qt::LeftButton);
        });
        const QVariantMap answer = dialog.ShowDialog(bag("0", "X", code), "Edit element");
        EXPECT_EQ(shownLines.size(), code.count('\n') + 1) << code.toStdString();
        EXPECT_EQ(answer.value("txtCode").toString(), code);
    }
}

TEST_F(DialogFixture, CodeTypedIntoTheBoxIsStoredWithCrLf)
{
    windowtest::onNextModal([&](QWidget* w) {
        auto* f = static_cast<frmAdd*>(w);
        f->txtCode->setFocus();
        QTest::keyClicks(f->txtCode, "a = 1");
        QTest::keyClick(f->txtCode, Qt::Key_Return);
        QTest::keyClicks(f->txtCode, "Value = a");
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    });
    const QVariantMap answer = dialog.ShowDialog({}, "Add element");
    EXPECT_EQ(answer.value("txtCode").toString(), "a = 1\r\nValue = a");
}

TEST(clsDialog, WithoutAFormNothingIsShown)
{
    clsDialog dialog;
    EXPECT_EQ(dialog.ShowDialog({}, "x").value("Returned").toString(), "");
}

} // namespace

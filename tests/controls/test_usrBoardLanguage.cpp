// The sheet's labels in the language of the pack: every shipped pack names
// the program's labels and the shipped game types' categories, the board
// paints and measures those names and shows them in its tooltip, while the
// sheet's cells keep the English labels that scripts and the network use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QRegularExpression>
#include <QToolTip>

#include "TestFolders.h"
#include "controls/usrBoard.h"
#include "rules/clsLanguage.h"

namespace {

QString dataFolder() { return QDir(testfolders::sourceDir()).filePath(QStringLiteral("data")); }

// The sheet categories (regions 0 and 1) of the shipped game types, from their text form.
QStringList shippedCategories()
{
    QStringList names;
    const QDir types(QDir(dataFolder()).filePath(QStringLiteral("gametypes")));
    static const QRegularExpression header(QStringLiteral("^\\[([01])\\]\\s*(.+?)\\s*$"));
    for (const QString& file : types.entryList({QStringLiteral("*.gtt")}, QDir::Files, QDir::Name)) {
        QFile f(types.filePath(file));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!f.atEnd()) {
            const QRegularExpressionMatch m = header.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch() && !names.contains(m.captured(2)))
                names << m.captured(2);
        }
    }
    return names;
}

// A board with a sheet laid out as the game lays it out.
struct Sheet {
    usrBoard board;
    clsDatabase* db = board.Lines();
    int header, sum, bonus, total;
    QList<int> categories;

    explicit Sheet(const QStringList& names)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        board.setFont(font);
        const usrBoard::QuietDrawing quiet(&board);
        header = line(QStringLiteral("Type:"), QStringLiteral("Sum:")); // a player called like a label
        for (const QString& name : names.mid(0, 6))
            categories << line(name + QLatin1Char(':'));
        sum = line(QStringLiteral("Sum:"));
        bonus = line(QStringLiteral("Bonus:"));
        db->setLineSpace(db->AddLine(-1, 1), 8);
        for (const QString& name : names.mid(6))
            categories << line(name + QLatin1Char(':'));
        total = line(QStringLiteral("Sum:"));
    }
    int line(const QString& label, const QString& player = QStringLiteral("12"))
    {
        const int j = db->AddLine(-1, 0);
        db->AddCell(j, -1, 0, label, 8, 73);
        db->AddCell(j, -1, 0, player, 0, 40);
        return j;
    }
    QImage shot() { return board.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

class PackOnBoard : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pack.LoadLanguagePack(QDir(dataFolder()).filePath(QString::fromLatin1(GetParam()))));
        AppLanguage = &pack;
    }
    void TearDown() override { AppLanguage = nullptr; }
    // What the pack names Key, with the label's colon.
    QString named(const QString& Key)
    {
        EXPECT_TRUE(pack.HasConstant(Key)) << GetParam() << ": " << Key.toStdString();
        return pack.Constant(Key).trimmed() + QLatin1Char(':');
    }
    clsLanguage pack;
};

} // namespace

TEST_P(PackOnBoard, EveryLabelIsShownInThePacksWordsAndTheCellsKeepTheirs)
{
    const QStringList names = shippedCategories();
    ASSERT_GE(names.size(), 13) << "the shipped game types were not found";
    Sheet s(names);
    EXPECT_EQ(s.board.ShownText(s.header, 0), named(QStringLiteral("Sheet.Type")));
    EXPECT_EQ(s.board.ShownText(s.sum, 0), named(QStringLiteral("Sheet.Sum")));
    EXPECT_EQ(s.board.ShownText(s.bonus, 0), named(QStringLiteral("Sheet.Bonus")));
    EXPECT_EQ(s.board.ShownText(s.total, 0), named(QStringLiteral("Sheet.Total")));
    for (int i = 0; i < names.size(); ++i) {
        const QString shown = s.board.ShownText(s.categories[i], 0);
        EXPECT_EQ(shown, named(QStringLiteral("Category.") + names[i]));
        EXPECT_GT(shown.size(), 1) << names[i].toStdString();
    }
    // The players' names and the scores are never translated.
    EXPECT_EQ(s.board.ShownText(s.header, 1), "Sum:");
    EXPECT_EQ(s.board.ShownText(s.sum, 1), "12");
    // The sheet itself still reads in English: scripts and the analysis find their lines.
    EXPECT_EQ(s.db->CellText(s.header, 0), "Type:");
    EXPECT_EQ(s.db->CellText(s.total, 0), "Sum:");
    EXPECT_EQ(s.db->FindCellInRow(0, clsDatabase::SumLabel(), 0, 0), s.sum);
    EXPECT_EQ(s.db->FindCellInRow(0, clsDatabase::BonusLabel(), 0, 0), s.bonus);
    EXPECT_EQ(s.db->FindCellInRow(0, names[0] + QLatin1Char(':'), 0, 0), s.categories[0]);
}

TEST_P(PackOnBoard, ThePaintedSheetIsTheOneWithThePacksWordsWritten)
{
    // The same sheet with the shown texts written into its cells, painted
    // without a pack: the pixels and the measured widths must agree.
    const QStringList names = shippedCategories();
    Sheet translated(names);
    Sheet written(names);
    for (int j = 0; j < written.db->LineCount(); ++j)
        if (written.db->CellCount(j) > 0)
            written.db->setCellText(j, 0, translated.board.ShownText(j, 0));
    AppLanguage = nullptr;
    written.board.setAutoResize(true);
    written.board.DrawAll();
    AppLanguage = &pack;
    translated.board.setAutoResize(true);
    translated.board.DrawAll();
    ASSERT_EQ(translated.board.size(), written.board.size());
    for (int j = 0; j < written.db->LineCount(); ++j)
        EXPECT_EQ(translated.db->CellWidth(j, 0), written.db->CellWidth(j, 0)) << j;
    EXPECT_TRUE(translated.shot() == written.shot()) << GetParam();
}

TEST_P(PackOnBoard, ACutLabelShowsWholeInTheTooltipInThePacksWords)
{
    Sheet s(shippedCategories());
    s.board.setVariableSize(false);
    s.board.setElideText(true);
    s.board.setToolTip(QStringLiteral("the board's own tip"));
    s.board.resize(400, 400);
    s.board.DrawAll();
    s.db->setCellWidth(s.sum, 0, 12); // far too narrow for any sum's name
    auto tipAt = [&](int Line) {
        QToolTip::hideText();
        const QPoint at(4, s.board.lineRect(Line).top() + 4);
        QHelpEvent help(QEvent::ToolTip, at, s.board.mapToGlobal(at));
        QApplication::sendEvent(&s.board, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(s.sum), named(QStringLiteral("Sheet.Sum")));
    EXPECT_EQ(tipAt(s.bonus), "the board's own tip") << "a label shown whole";
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Packs, PackOnBoard,
                         ::testing::Values("English.lpk", "French.lpk", "German.lpk", "Italian.lpk", "Spanish.lpk"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

TEST(PackOnBoardWords, EnglishShowsTheSheetAsItIsAndGermanInItsOwnWords)
{
    const QStringList names = shippedCategories();
    clsLanguage english, german;
    ASSERT_TRUE(english.LoadLanguagePack(QDir(dataFolder()).filePath(QStringLiteral("English.lpk"))));
    ASSERT_TRUE(german.LoadLanguagePack(QDir(dataFolder()).filePath(QStringLiteral("German.lpk"))));
    Sheet s(names);
    AppLanguage = &english;
    for (int j = 0; j < s.db->LineCount(); ++j)
        EXPECT_EQ(s.board.ShownText(j, 0), s.db->CellText(j, 0)) << j;
    AppLanguage = &german;
    EXPECT_EQ(s.board.ShownText(s.header, 0), "Kategorie:");
    EXPECT_EQ(s.board.ShownText(s.sum, 0), "Summe:");
    EXPECT_EQ(s.board.ShownText(s.total, 0), "Gesamt:");
    EXPECT_EQ(s.board.ShownText(s.categories[names.indexOf("Large straight")], 0), "Große Straße:");
    // A category no pack knows, and no pack at all: the sheet's own text.
    s.db->setCellText(s.categories[0], 0, QStringLiteral("Sevens:"));
    EXPECT_EQ(s.board.ShownText(s.categories[0], 0), "Sevens:");
    AppLanguage = nullptr;
    EXPECT_EQ(s.board.ShownText(s.sum, 0), "Sum:");
}

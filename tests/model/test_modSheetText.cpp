// The sheet's labels and the language constants that name them on screen.
#include <gtest/gtest.h>

#include <initializer_list>

#include "model/clsDatabase.h"
#include "model/modSheetText.h"

namespace {

// A sheet as the game builds it, with a player called like a label.
struct Sheet {
    clsDatabase db;
    Sheet()
    {
        for (const char* label : std::initializer_list<const char*>{"Type:", "Ones:", "Sum:", "Bonus:", nullptr, "Full house:", "SUM:", "Note", ":", "Sum:"}) {
            if (!label) {
                db.AddLine(-1, 1);
                continue;
            }
            const int j = db.AddLine(-1, 0);
            db.AddCell(j, -1, 0, QString::fromLatin1(label), 0, 0);
            db.AddCell(j, -1, 0, j == 0 ? QStringLiteral("Sum:") : QStringLiteral("12"), 0, 0);
        }
    }
};

} // namespace

TEST(SheetLabels, EachLabelOfTheProgramHasItsKeyAndNothingElseHasOne)
{
    Sheet s;
    const struct {
        int line, cell;
        const char* key;
    } cases[] = {
        {0, 0, "Sheet.Type"},
        {1, 0, "Category.Ones"},
        {2, 0, "Sheet.Sum"},
        {3, 0, "Sheet.Bonus"},
        {4, 0, ""}, // the spacer
        {5, 0, "Category.Full house"},
        {6, 0, "Sheet.Sum"},   // a sum in any case, not the last line
        {7, 0, ""},            // no colon: not one of the program's labels
        {8, 0, ""},            // a colon alone
        {9, 0, "Sheet.Total"}, // the last line's "Sum:"
        {0, 1, ""},            // a player named "Sum:"
        {2, 1, ""},            // a score
        {10, 0, ""},           // no such line
    };
    for (const auto& c : cases)
        EXPECT_EQ(modSheetText::LabelKey(s.db, c.line, c.cell), QString::fromLatin1(c.key)) << c.line << "," << c.cell;
    // The keys name the labels; the sheet keeps them as they were.
    EXPECT_EQ(s.db.CellText(9, 0), "Sum:");
    EXPECT_EQ(s.db.FindCellInRow(0, clsDatabase::SumLabel(), 0, 0), 2);
}

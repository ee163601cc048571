/*
 * Turns the sheet's cells into text, reading them through CellText alone, and maps the labels in
 * cell 0 to language constants without changing the sheet.
 */
#include "model/modSheetText.h"

#include "model/clsDatabase.h"

namespace modSheetText {

QStringList SheetLines(const clsDatabase& Sheet)
{
    QStringList lines;
    lines.reserve(Sheet.LineCount());
    for (int i = 0; i < Sheet.LineCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < Sheet.CellCount(i); ++c)
            cells.append(Sheet.CellText(i, c));
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines;
}

QString LabelKey(const clsDatabase& Sheet, int LineIndex, int CellIndex)
{
    if (CellIndex != 0)
        return QString();
    const QString label = Sheet.CellText(LineIndex, 0);
    // A label needs a colon and at least one character before it, so a lone ":" names nothing.
    if (!label.endsWith(QLatin1Char(':')) || label.size() < 2)
        return QString();
    if (label.compare(clsDatabase::HeaderLabel(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sheet.Type");
    // Sum and total share one label, so only the position tells them apart.
    if (label.compare(clsDatabase::SumLabel(), Qt::CaseInsensitive) == 0)
        return LineIndex == Sheet.LineCount() - 1 ? QStringLiteral("Sheet.Total") : QStringLiteral("Sheet.Sum");
    if (label.compare(clsDatabase::BonusLabel(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sheet.Bonus");
    // Reached only when no fixed label matched; "Full house:" gives "Category.Full house".
    return QStringLiteral("Category.") + label.chopped(1).trimmed();
}

QString SheetText(const clsDatabase& Sheet)
{
    QString text;
    for (const QString& line : SheetLines(Sheet))
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace modSheetText

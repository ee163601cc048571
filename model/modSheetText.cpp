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

QString SheetText(const clsDatabase& Sheet)
{
    QString text;
    for (const QString& line : SheetLines(Sheet))
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace modSheetText

#pragma once
// The score sheet as plain text: one line per sheet line, its cells' texts
// joined by tabs, a spacer line (no cells) as an empty line. The simulator
// prints it and the golden tests compare it, so it is the one canonical form
// of a finished game.

#include <QString>
#include <QStringList>

class clsDatabase;

namespace modSheetText {

// Each sheet line followed by "\n".
QString SheetText(const clsDatabase& Sheet);

// The same, one entry per sheet line, without line ends.
QStringList SheetLines(const clsDatabase& Sheet);

// The language constant that names a label of the sheet on screen, empty
// for a cell that holds no label of the program's (the players' names, the
// scores, an empty cell). Labels are the texts of cell 0, the colon that
// ends them left out: "Sheet.Type" for the header's, "Sheet.Sum" for the
// upper sum's, "Sheet.Total" for the total's (the last line, labelled
// "Sum:" as well), "Sheet.Bonus" for the bonus's, and "Category." and the
// name for a category's ("Category.Full house"). The sheet itself keeps the
// English labels: scripts and the network find lines by them.
QString LabelKey(const clsDatabase& Sheet, int LineIndex, int CellIndex);

} // namespace modSheetText

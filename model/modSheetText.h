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

} // namespace modSheetText

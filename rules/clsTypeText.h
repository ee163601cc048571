#pragma once
// The text form of a game type, in which the game types we ship are written
// and which nelvo-gtf turns into game type files and back:
//
//     # A comment: a line that starts with "#".
//
//     [0] Ones
//         ' code lines are indented by four spaces (or one tab)
//         Value = Array.Source(1) * 1
//
//     [2] BonusCondition
//         Value = 63
//
// A header "[region] name" opens an entry; the name is the rest of the line
// after "]" and one blank. The code is the entry's code lines with their
// indent removed, joined by CR LF (as the editor stores typed code). Blank
// lines between code lines are empty code lines; blank lines after the last
// one are not code. Comments may stand anywhere and are never code.
//
// Entries that this plain form cannot hold exactly (bytes that are not
// UTF-8, control characters, lone CR or LF, code ending in a line break, a
// name ending in a blank) are written escaped: the header reads
// "[region]\ name", and the name and every code line use \\ \r \n \t \xHH.
// An escaped entry's code is its code lines concatenated as they stand, so
// line breaks must be written as escapes.
//
// Formatting then parsing gives back the same entries byte for byte.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "rules/clsTypeFile.h"

class clsTypeText {
public:
    // Raises vbs::Error 5 "line N: ..." on a line that is none of the above.
    static QList<GameTypeEntry> parse(const QByteArray& text);
    // The text form, with optional comment lines first.
    static QByteArray format(const QList<GameTypeEntry>& entries, const QStringList& comments = {});
};

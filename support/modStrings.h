#pragma once
// Free text procedures: splitting outside double quotes, and a reversible
// hexadecimal form that lets any bytes travel inside a protocol line.

#include <QString>
#include <QStringList>

namespace modStrings {

// Pieces of Text between delimiters that stand outside double quotes. The
// quotes stay in the pieces; a delimiter at the very end makes no trailing
// empty piece. Raises Overflow (6) for a text over 32,767 characters.
QStringList SplitText(const QString& Text, QChar Delimiter);

// 1-based position of the first Delimiter at or after Start outside double
// quotes, or 0.
int FindDelimiter(int Start, const QString& Text, QChar Delimiter);

// Two uppercase hex digits per character (codes 0 to 255).
QString HexEncode(const QString& Text);

// One character per pair of hex digits (either case). A pair that is not two
// hex digits gives its leading digit's value, or 0; a lone last digit is
// decoded by itself.
QString HexDecode(const QString& Text);

} // namespace modStrings

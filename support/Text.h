#pragma once
// Bytes and text. Inside the program all text is QString; files and network
// lines are written as UTF-8 and read as UTF-8, falling back to Latin-1 when
// the bytes are not valid UTF-8, so files from single-byte systems still read.
// "Byte texts" (file sections, socket data, hex) hold one character per byte.

#include <QByteArray>
#include <QString>

#include "vbscript/Error.h"

namespace nelvo {

// UTF-8 when the bytes are valid UTF-8, otherwise Latin-1.
QString decodeText(const QByteArray& bytes);
// UTF-8.
QByteArray encodeText(const QString& text);

// One character per byte (codes 0 to 255).
QString bytesToByteText(const QByteArray& bytes);
// Each character as one byte; a character above 255 has no byte and becomes "?".
QByteArray byteTextToBytes(const QString& text);
// True when every character fits in one byte.
bool isByteText(const QString& text);

// Raises the program's error type from Qt code.
[[noreturn]] void raise(int number, const QString& source, const QString& description = {});
// The engine's standard text of Number followed by what it is about:
// "Type mismatch: the vector's Source holds no array".
QString errorText(int number, const QString& detail);

} // namespace nelvo

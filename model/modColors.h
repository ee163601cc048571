#pragma once
// Colours as the program stores them: a 32-bit value, red in the lowest byte,
// then green, then blue (0x00BBGGRR). A value with the top bit set names a
// system colour by the index in its low bits, taken from the Qt palette.

#include <QColor>
#include <QtGlobal>

class QPalette;

namespace modColors {

constexpr qint32 SystemFlag = qint32(0x80000000u);

constexpr qint32 vbBlack = 0;
constexpr qint32 vbRed = 255;
constexpr qint32 vbYellow = 65535;
constexpr qint32 vbWhite = 16777215;
constexpr qint32 vbButtonFace = SystemFlag | 15;
constexpr qint32 vbButtonShadow = SystemFlag | 16;
constexpr qint32 vb3DLight = SystemFlag | 22;

constexpr qint32 rgb(int r, int g, int b) { return qint32((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF)); }

// The colour to paint with; system colours come from the given palette.
QColor toQColor(qint32 colour, const QPalette& palette);
// The same with the application's palette.
QColor toQColor(qint32 colour);

// The stored value of a plain colour (alpha dropped).
qint32 fromQColor(const QColor& colour);

} // namespace modColors

#include "model/modColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace modColors {

namespace {

// Windows system colour indexes and their nearest palette roles: the 3-D
// light colour sits between the face and the white highlight (Midlight), the
// button shadow is the darker edge (Dark), the dark shadow the darkest (Shadow).
QPalette::ColorRole roleOf(int index)
{
    switch (index) {
    case 5: return QPalette::Base;            // window background
    case 8: return QPalette::Text;            // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;         // button face
    case 16: return QPalette::Dark;           // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;          // 3-D highlight
    case 21: return QPalette::Shadow;         // 3-D dark shadow
    case 22: return QPalette::Midlight;       // 3-D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Button;
    }
}

} // namespace

QColor toQColor(qint32 colour, const QPalette& palette)
{
    const quint32 bits = quint32(colour);
    if (bits & 0x80000000u)
        return palette.color(QPalette::Active, roleOf(int(bits & 0xFFu)));
    return QColor(int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF));
}

QColor toQColor(qint32 colour)
{
    return toQColor(colour, QGuiApplication::palette());
}

qint32 fromQColor(const QColor& colour)
{
    return rgb(colour.red(), colour.green(), colour.blue());
}

} // namespace modColors

#include "support/modStrings.h"

#include "support/Text.h"

namespace modStrings {

namespace {
constexpr int MaxSplitLength = 32767; // positions are 16-bit signed

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
} // namespace

int FindDelimiter(int Start, const QString& Text, QChar Delimiter)
{
    bool inside = false;
    for (int p = qMax(Start, 1); p <= Text.size(); ++p) {
        const QChar c = Text.at(p - 1);
        if (c == QLatin1Char('"'))
            inside = !inside;
        if (!inside && c == Delimiter)
            return p;
    }
    return 0;
}

QStringList SplitText(const QString& Text, QChar Delimiter)
{
    if (Text.size() > MaxSplitLength)
        nelvo::raise(vbs::err::Overflow, QStringLiteral("modStrings.SplitText"));
    QStringList pieces;
    const int length = int(Text.size());
    int start = 1;
    while (start <= length) {
        int p = FindDelimiter(start, Text, Delimiter);
        if (p == 0)
            p = length + 1;
        pieces.append(Text.mid(start - 1, p - start));
        start = p + 1;
    }
    return pieces;
}

QString HexEncode(const QString& Text)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.resize(Text.size() * 2);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const unsigned code = Text.at(i).unicode() & 0xFF;
        out[2 * i] = QLatin1Char(digits[code >> 4]);
        out[2 * i + 1] = QLatin1Char(digits[code & 0xF]);
    }
    return out;
}

QString HexDecode(const QString& Text)
{
    QString out;
    out.reserve(Text.size() / 2 + 1);
    for (qsizetype i = 0; i < Text.size(); i += 2) {
        const int high = hexDigit(Text.at(i));
        const int low = i + 1 < Text.size() ? hexDigit(Text.at(i + 1)) : -1;
        int code = 0;
        if (high >= 0)
            code = low >= 0 ? high * 16 + low : high;
        out.append(QChar(char16_t(code)));
    }
    return out;
}

} // namespace modStrings

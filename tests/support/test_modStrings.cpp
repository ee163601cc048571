/*
 * Tests the splitting and searching of texts with quoted parts and the hex coding of characters.
 * Positions passed to and returned by FindDelimiter count from 1, and 0 means not found.
 */
#include <gtest/gtest.h>

#include "support/modStrings.h"
#include "vbscript/Error.h"

using namespace modStrings;

namespace {

struct SplitCase {
    const char* text;
    char delimiter;
    QStringList pieces;
};

} // namespace

TEST(SplitText, PiecesOutsideQuotes)
{
    // A delimiter at the very end closes the last piece and adds no empty one, so "a/" gives one
    // piece, while a leading or doubled delimiter does leave an empty piece. Quotes stay in the
    // pieces.
    const SplitCase cases[] = {
        {"", '/', {}},
        {"a", '/', {"a"}},
        {"/a", '/', {"", "a"}},
        {"a//b", '/', {"a", "", "b"}},
        {"a/", '/', {"a"}},
        {"/", '/', {""}},
        {"debug \"x y\" z", ' ', {"debug", "\"x y\"", "z"}},
        {"a,\"b,c\",d", ',', {"a", "\"b,c\"", "d"}},
        {"a,\"b,c,d", ',', {"a", "\"b,c,d"}}, // an unclosed quote keeps the rest whole
        {"\"\",x", ',', {"\"\"", "x"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitText(QString::fromLatin1(c.text), QLatin1Char(c.delimiter)), c.pieces) << c.text;
}

TEST(SplitText, LengthLimit)
{
    // 32767 is the largest signed 16-bit number; one character more raises the overflow error.
    EXPECT_EQ(SplitText(QString(32767, QLatin1Char('a')), QLatin1Char('/')).size(), 1);
    try {
        SplitText(QString(32768, QLatin1Char('a')), QLatin1Char('/'));
        FAIL() << "no overflow";
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), "Overflow");
    }
}

TEST(FindDelimiter, QuoteIsNeverASplitPoint)
{
    EXPECT_EQ(FindDelimiter(1, "ab,c", QLatin1Char(',')), 3);
    EXPECT_EQ(FindDelimiter(4, "ab,c", QLatin1Char(',')), 0);
    // The comma at position 3 lies inside the quotes, so the one at 6 is found.
    EXPECT_EQ(FindDelimiter(1, "\"a,b\",c", QLatin1Char(',')), 6);
    EXPECT_EQ(FindDelimiter(1, "a\"b", QLatin1Char('"')), 0);
    EXPECT_EQ(FindDelimiter(1, "aAa", QLatin1Char('A')), 2); // case counts
}

TEST(Hex, EncodeAndDecode)
{
    EXPECT_EQ(HexEncode("abc"), "616263");
    EXPECT_EQ(HexEncode(QString(QChar(10))), "0A");
    EXPECT_EQ(HexEncode(QString(QChar(255))), "FF");
    EXPECT_EQ(HexEncode(""), "");
    EXPECT_EQ(HexDecode("0a"), QString(QChar(10)));
    EXPECT_EQ(HexDecode("0A"), QString(QChar(10)));
    EXPECT_EQ(HexDecode(""), "");
}

TEST(Hex, RoundTripOfEveryByte)
{
    QString all;
    for (int c = 0; c < 256; ++c)
        all.append(QChar(char16_t(c)));
    // Line breaks and quotes come again in sequence, to show that they get no special treatment.
    all += "\r\n\"quoted\"";
    const QString hex = HexEncode(all);
    EXPECT_EQ(hex.size(), all.size() * 2);
    EXPECT_EQ(HexDecode(hex), all);
}

TEST(Hex, MalformedInputNeverFails)
{
    EXPECT_EQ(HexDecode("3Z"), QString(QChar(3)));  // leading digit's value
    EXPECT_EQ(HexDecode("Z3"), QString(QChar(0)));  // no leading digit
    EXPECT_EQ(HexDecode("414"), QString("A") + QChar(4)); // lone last digit by itself
    // A bad pair gives character 0 and still uses up two digits, so 41 after it decodes correctly
    // to A.
    EXPECT_EQ(HexDecode("zz41"), QString(QChar(0)) + "A");
}

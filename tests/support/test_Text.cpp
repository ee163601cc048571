/*
 * Checks the conversions between text and bytes and the raising of numbered errors, using literal
 * bytes with known results.
 */
#include <gtest/gtest.h>

#include "support/Text.h"

using namespace nelvo;

TEST(Text, Utf8WithLatin1Fallback)
{
    EXPECT_EQ(decodeText(QByteArray("plain")), "plain");
    EXPECT_EQ(decodeText(QByteArray("K\xc3\xa4se")), QString::fromUtf8("K\xc3\xa4se"));
    // A single-byte file: "Käse" in Latin-1 is not valid UTF-8.
    EXPECT_EQ(decodeText(QByteArray("K\xe4se")), QString::fromUtf8("K\xc3\xa4se"));
    EXPECT_EQ(encodeText(QString::fromUtf8("\xc3\xa9")), QByteArray("\xc3\xa9"));
}

TEST(Text, ByteTexts)
{
    // All 256 byte values go in once, so a byte that the conversion changed or merged with another
    // would show in the comparison.
    QByteArray all;
    for (int c = 0; c < 256; ++c)
        all.append(char(c));
    EXPECT_EQ(byteTextToBytes(bytesToByteText(all)), all);
    EXPECT_TRUE(isByteText(bytesToByteText(all)));
    // The euro sign is U+20AC, above 255, so one byte cannot hold it.
    EXPECT_FALSE(isByteText(QString::fromUtf8("\xe2\x82\xac")));
}

TEST(Text, RaiseCarriesNumberTextAndSource)
{
    try {
        raise(53, "clsFileSystem.LoadFile");
        FAIL();
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found");
        EXPECT_EQ(e.source(), "clsFileSystem.LoadFile");
    }
}

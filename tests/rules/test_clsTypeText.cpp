// The text form of game types: what authors write, and exact round trips.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include "rules/clsTypeText.h"
#include "vbscript/Error.h"

TEST(clsTypeText, ReadsWhatAuthorsWrite)
{
    const QByteArray text =
        "# Comment before the first entry\n"
        "\n"
        "[0] Ones\n"
        "    ' comment inside the code\n"
        "    Value = Array.Source(1)\n"
        "\n"
        "# a comment between entries is not code, nor are the blank lines around it\n"
        "\n"
        "[1] Small straight\n"
        "    For Face = 1 To 6\n"
        "\n"
        "        If Face > 2 Then X = 1\n"
        "\tNext\n"
        "[2] Initialize\n"
        "[-1]   spaced name ] with bracket\n"
        "[ 3 ]\n";
    // One blank after the bracket belongs to the header and the rest to the name, so three blanks
    // before "spaced" leave two. Four blanks or one tab of indent are taken off and deeper indent
    // stays. Blank lines between code lines are kept, those after the last one dropped. Lines are
    // joined with CR LF, with none at the end.
    const QList<GameTypeEntry> expected{
        {0, "Ones", "' comment inside the code\r\nValue = Array.Source(1)"},
        {1, "Small straight", "For Face = 1 To 6\r\n\r\n    If Face > 2 Then X = 1\r\nNext"},
        {2, "Initialize", ""},
        {-1, "  spaced name ] with bracket", ""},
        {3, "", ""},
    };
    EXPECT_EQ(clsTypeText::parse(text), expected);

    // CR LF line ends and a byte order mark in the text file read the same.
    QByteArray crlf = text;
    // The sample has no CR of its own, so this replacement cannot produce a doubled one.
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(clsTypeText::parse(crlf), expected);
    EXPECT_EQ(clsTypeText::parse("\xEF\xBB\xBF" + text), expected);
}

TEST(clsTypeText, FormatThenParseKeepsEveryByte)
{
    const QByteArray allBytes = testfiles::everyByte();
    // Several of these would change if written plainly, as parse drops blank lines at the end of
    // the code and joins lines with CR LF. A lone LF or a closing line break therefore has to be
    // escaped to come back exactly.
    const QList<GameTypeEntry> cases{
        {0, "Ones", "Value = Array.Source(1) * 1"},
        {1, "Empty code", ""},
        {1, "Blank lines inside", "A = 1\r\n\r\n\r\nValue = A"},
        {1, "Leading blank lines", "\r\n\r\nValue = 2"},
        {1, "Blank-only lines", "   \r\nValue = 2\r\n  "},
        {1, "Tabs and indents", "\tIf X Then\r\n        Value = 1\r\n\tEnd If"},
        {1, "Backslashes \\x41", "Value = \"\\r\\n\""},
        {1, "Trailing blank in code ", "Value = 1 "},
        {1, "Ends in a line break", "Value = 1\r\n"},
        {1, "Lone LF", "A = 1\nValue = A"},
        {1, "Lone CR", "A = 1\rValue = A"},
        {1, "Only a line break", "\r\n"},
        {1, "Control\x01" "character", "Value = \"\x07\""},
        {1, "Latin-1 \xe9t\xe9", "Value = \"\xe9\""},
        {1, "UTF-8 \xc3\xa9t\xc3\xa9", "Value = \"\xc3\xa9\""},
        {1, "Name ending in a blank ", "Value = 1"},
        {1, " Name starting with a blank", "Value = 1"},
        {1, "[bracketed] # not a comment", "# not a comment either"},
        {-7, allBytes, allBytes},
        {2147483647, "", "Value = 1"},
    };
    // One entry at a time first, so that a failure names its entry and prints the text that was
    // produced. The joint run afterwards checks that neighbouring entries do not run into each
    // other.
    for (const GameTypeEntry& e : cases) {
        SCOPED_TRACE(e.name.toStdString());
        const QByteArray text = clsTypeText::format({e});
        EXPECT_EQ(clsTypeText::parse(text), QList<GameTypeEntry>{e}) << text.toStdString();
    }
    // All of them in one file, with comments on top.
    EXPECT_EQ(clsTypeText::parse(clsTypeText::format(cases, {"first comment", "second"})), cases);
}

// A blank line follows the comments and separates the entries, and an entry without code is its
// header alone. A backslash after the closing bracket marks an escaped entry: there the lone LF is
// spelled \n, the byte ff becomes \xff, and the closing CR LF is written as \r\n.
TEST(clsTypeText, PlainEntriesStayReadable)
{
    const QByteArray text = clsTypeText::format({{0, "Ones", "' ones\r\nValue = Array.Source(1)"}, {2, "Initialize", ""}},
                                                {"Classic"});
    EXPECT_EQ(text, "# Classic\n"
                    "\n"
                    "[0] Ones\n"
                    "    ' ones\n"
                    "    Value = Array.Source(1)\n"
                    "\n"
                    "[2] Initialize\n");
    // Odd bytes make the entry escaped, line by line.
    EXPECT_EQ(clsTypeText::format({{1, "X", "A = 1\nB = \"\xff\"\r\n"}}),
              "[1]\\ X\n"
              "    A = 1\\n\n"
              "    B = \"\\xff\"\\r\\n\n");
}

TEST(clsTypeText, MalformedLinesNameTheirLine)
{
    struct Case {
        QByteArray text;
        const char* line;
    } cases[] = {
        {"Value = 1\n", "line 1:"},
        {"# c\n    Value = 1\n", "line 2:"},
        {"[0] A\n    x\nnot indented\n", "line 3:"},
        {"[x] A\n", "line 1:"},
        {"[] A\n", "line 1:"},
        {"[1 A\n", "line 1:"},
        {"[99999999999] A\n", "line 1:"},
        {"[0]\\ A\n    \\q\n", "line 2:"},
        {"[0]\\ A\n    \\x4\n", "line 2:"},
        {"[0]\\ A\\\n", "line 1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        try {
            clsTypeText::parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const vbs::Error& e) {
            EXPECT_EQ(e.description().rfind(c.line, 0), 0u) << e.description();
        }
    }
}

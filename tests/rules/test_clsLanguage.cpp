/*
 * Tests how a language pack is read, evaluated and applied to windows. Each test writes small pack
 * files into a temporary folder, loads them into a language object and checks the sections,
 * constants and problems that result. Sections whose name matches a window are run as script on
 * real Qt widgets, and the tests then read the widget texts back. Loading must come before
 * applying, and problems are compared with the path of the written file plus a line number, so the
 * layout of the pack texts matters. Several tests run pack code that calls back into the language
 * object executing it, and expect those calls to be refused.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "TestFiles.h"

#include "rules/clsLanguage.h"
#include "rules/clsScript.h"

#include "fixtures.h"

namespace {

// A folder of pack files for one test.
class Packs {
public:
    Packs() = default;
    // In the program's folder, where scripts may load packs from.
    struct InProgramFolder {};
    // QTemporaryDir replaces the XXXXXX with random characters, so each instance gets its own
    // folder even when tests run side by side in the same program folder.
    explicit Packs(InProgramFolder) : dir_(QCoreApplication::applicationDirPath() + QStringLiteral("/packs-XXXXXX")) {}

    // Returns the full path because tests use it twice: to load the pack, and as the prefix of the
    // expected problem texts, which read path, colon, line, colon.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        testfiles::writeAll(path, bytes);
        return path;
    }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    // The folder and its contents are deleted with this member, so a pack has to be loaded while
    // its Packs object is still in scope.
    QTemporaryDir dir_;
};

// Joins the problems one to a line. The tests stream it into assertions so that a failure shows
// what was really reported.
QString problemsText(const clsLanguage& lang)
{
    return lang.problems().join(QLatin1Char('\n'));
}

bool anyProblemContains(const clsLanguage& lang, const QString& piece)
{
    for (const QString& p : lang.problems())
        if (p.contains(piece))
            return true;
    return false;
}

// A small window with children named like real controls.
struct TestWindow {
    // The object names are what pack code uses to reach the controls: cmdThrow.Caption finds the
    // child named cmdThrow. The starting texts differ from those in the packs, so a test can tell
    // an untouched control from a changed one.
    TestWindow(const QString& name = QStringLiteral("frmTest"))
    {
        window.setObjectName(name);
        window.setWindowTitle(QStringLiteral("built-in"));
        cmdThrow = new QPushButton(QStringLiteral("Throw (3)"), &window);
        cmdThrow->setObjectName(QStringLiteral("cmdThrow"));
        lblName = new QLabel(QStringLiteral("&Name:"), &window);
        lblName->setObjectName(QStringLiteral("lblName"));
    }
    // Held by value and parent of both controls, so its destructor deletes them. The two pointers
    // below must not be deleted separately, nor used after this object is gone.
    QWidget window;
    QPushButton* cmdThrow;
    QLabel* lblName;
};

} // namespace

// Lines before the first header are dropped. Inside a section, comment lines vanish, leading
// spaces go, but a leading tab and empty lines stay. The last header has no line end and must
// still open a section.
TEST(clsLanguage, SectionsAndBodiesFollowTheLineFormat)
{
    Packs packs;
    const QString file = packs.write(QStringLiteral("a.lpk"),
                                     "; a comment above the first header\r\n"
                                     "Caption = \"ignored, no section yet\"\r\n"
                                     "   [frmMain]\r\n"
                                     "Caption = \"Nelvo\"\r\n"
                                     "  ; a comment inside a section\r\n"
                                     "\r\n"
                                     "   cmdThrow.Caption = \"Throw (3)\"\r\n"
                                     "\tlblTab.Caption = \"tab kept\"\r\n"
                                     "[frmPlayers] \r\n"
                                     "[frmChat] ; trailing note\r\n"
                                     "[]\r\n"
                                     "[frmDebug]");
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(file));
    const auto& s = lang.sections();
    ASSERT_EQ(s.size(), 5);
    EXPECT_EQ(s[0].name, QStringLiteral("frmMain"));
    EXPECT_EQ(s[0].body, QStringLiteral("Caption = \"Nelvo\"\r\n\r\ncmdThrow.Caption = \"Throw (3)\"\r\n"
                                        "\tlblTab.Caption = \"tab kept\"\r\n"));
    EXPECT_EQ(s[0].lines, (QList<int>{4, 6, 7, 8}));
    // What follows "[" up to the last character is the name, blanks and notes included.
    EXPECT_EQ(s[1].name, QStringLiteral("frmPlayers]"));
    EXPECT_EQ(s[2].name, QStringLiteral("frmChat] ; trailing not"));
    // "[]" still opens a section, with an empty name: taking away the bracket and the last
    // character leaves nothing.
    EXPECT_EQ(s[3].name, QString());
    EXPECT_EQ(s[4].name, QStringLiteral("frmDebug"));
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(s[i].body.isEmpty()) << i;
    // The header that does not end in "]" is reported with its line.
    EXPECT_TRUE(anyProblemContains(lang, file + QStringLiteral(":9:"))) << problemsText(lang).toStdString();
}

// Whatever ends the lines in the file, the body comes out with CR LF after each line, including a
// last line that had no end of its own.
TEST(clsLanguage, LineEnds)
{
    // The name identifies the failing row, the bytes are the raw file, and the body is the
    // expected text of its single section [w]. In "a\r\r\n" the first CR ends the line a and the
    // CR LF ends an empty line, hence "a\r\n\r\n".
    struct Case {
        const char* name;
        QByteArray bytes;
        QString body;
    };
    const Case cases[] = {
        {"CR LF", "[w]\r\na\r\nb\r\n", "a\r\nb\r\n"},
        {"lone CR", "[w]\ra\rb\r", "a\r\nb\r\n"},
        {"lone LF", "[w]\na\nb\n", "a\r\nb\r\n"},
        {"mixed", "[w]\ra\r\nb\nc", "a\r\nb\r\nc\r\n"},
        {"no final line end", "[w]\r\na", "a\r\n"},
        {"empty lines kept", "[w]\r\n\r\na\r\r\n", "\r\na\r\n\r\n"},
        {"CR CR LF is two ends", "[w]\r\na\r\r\nb", "a\r\n\r\nb\r\n"},
    };
    Packs packs;
    for (const Case& c : cases) {
        clsLanguage lang;
        // The same file name is written again for each row, but the language object is new, so
        // nothing from the previous row can influence the result.
        ASSERT_TRUE(lang.LoadLanguagePack(packs.write(QStringLiteral("p.lpk"), c.bytes))) << c.name;
        ASSERT_EQ(lang.sections().size(), 1) << c.name;
        EXPECT_EQ(lang.sections()[0].body, c.body) << c.name;
    }
}

// The letter ü is the two bytes C3 BC in UTF-8 and the single byte FC in Latin-1. A lone FC is not
// valid UTF-8, which is what makes the third file fall back to Latin-1. All three must give the
// same text.
TEST(clsLanguage, FilesReadAsUtf8OrLatin1)
{
    Packs packs;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", "[frmMain]\r\nCaption = \"W\xc3\xbcrfeln\"\r\n"},
        {"UTF-8 with byte order mark", "\xef\xbb\xbf[frmMain]\r\nCaption = \"W\xc3\xbcrfeln\"\r\n"},
        {"Latin-1", "[frmMain]\r\nCaption = \"W\xfcrfeln\"\r\n"},
    };
    for (const Case& c : cases) {
        clsLanguage lang;
        ASSERT_TRUE(lang.LoadLanguagePack(packs.write(QStringLiteral("p.lpk"), c.bytes))) << c.name;
        ASSERT_EQ(lang.sections().size(), 1) << c.name;
        // Guards the byte order mark: if it stayed in the text, the first line would not start
        // with "[" and the header would be missed.
        EXPECT_EQ(lang.sections()[0].name, QStringLiteral("frmMain")) << c.name;
        EXPECT_EQ(lang.sections()[0].body, QStringLiteral(u"Caption = \"Würfeln\"\r\n")) << c.name;
    }
}

// The key is everything before the first equals sign, with the blanks around it removed; the rest
// is a script expression. So "Equation" may hold another equals sign in its value, "Spaced Key"
// keeps its inner blank, and 1 + 2 is computed instead of being kept as text.
TEST(clsLanguage, ConstantsAreEvaluatedAndLookedUpInAnyCase)
{
    Packs packs;
    const QString file = packs.write(QStringLiteral("c.lpk"),
                                     "Above = \"before any header\"\r\n"
                                     "[Constants]\r\n"
                                     "Throw = \"Throw\"\r\n"
                                     "   Spaced Key   =   \"a\" & \"b\"\r\n"
                                     "Equation = \"1 = 1\"\r\n"
                                     "Number = 1 + 2\r\n"
                                     "Chars = Chr(65) & vbTab & \"B\"\r\n"
                                     "Lines = \"one\" & vbCrLf & \"two\"\r\n"
                                     "; Commented = \"no\"\r\n"
                                     "\r\n"
                                     "Quoted = \"say \"\"hi\"\"\"\r\n"
                                     "[frmMain]\r\n"
                                     "Caption = \"not a constant\"\r\n");
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(file));
    EXPECT_TRUE(lang.problems().isEmpty()) << problemsText(lang).toStdString();
    struct Case {
        const char* key;
        QString text;
    };
    const Case cases[] = {
        {"throw", "Throw"},     {"THROW", "Throw"},           {"Spaced Key", "ab"},
        {"Equation", "1 = 1"}, {"Number", "3"},               {"Chars", "A\tB"},
        {"Lines", "one\r\ntwo"}, {"Quoted", "say \"hi\""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(lang.HasConstant(QString::fromLatin1(c.key))) << c.key;
        EXPECT_EQ(lang.Constant(QString::fromLatin1(c.key)), c.text) << c.key;
    }
    // Values are kept as the engine gives them.
    EXPECT_TRUE(lang.ConstantValue(QStringLiteral("Number")).isNumeric());
    // Three lines that look like constants but are not: one stands above any header, one is
    // commented out, and one belongs to a window section.
    for (const char* absent : {"Above", "Commented", "Caption"})
        EXPECT_FALSE(lang.HasConstant(QString::fromLatin1(absent))) << absent;
    // Keys are listed in file order and in the spelling of the file, although lookup ignores case.
    EXPECT_EQ(lang.ConstantKeys(), (QStringList{"Throw", "Spaced Key", "Equation", "Number", "Chars", "Lines", "Quoted"}));
    // The constants section is in the list like any other.
    ASSERT_EQ(lang.sections().size(), 2);
    EXPECT_EQ(lang.sections()[0].name, QStringLiteral("Constants"));
    // Constant lines are consumed while loading and do not go into a body, so this section holds
    // no code to run later.
    EXPECT_TRUE(lang.sections()[0].body.isEmpty());
}

// Scripts reach the constants as a collection: Count, Item by key in any
// case or by 1-based position, For Each over the values; Constant(Key)
// still gives the text directly.
TEST(clsLanguage, ScriptsSeeTheConstantsAsACollection)
{
    Packs packs;
    const QString file = packs.write(QStringLiteral("c.lpk"),
                                     "[Constants]\r\n"
                                     "Throw = \"Throw\"\r\n"
                                     "PlayerWon = \"won\"\r\n"
                                     "Number = 1 + 2\r\n");
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(file));
    struct Case {
        const char* code;
        QVariant result;
    };
    // In these snippets Array names the object handed to Execute as its second argument, here the
    // language object, and what is left in Value becomes the result. A missing key is treated in
    // two ways: Constant("nokey") raises no error, while Item("nokey") raises error 5. Valid
    // positions here are 1 to 3. For the rounding row, 1.5 and 2.5 both give position 2 and 0.6
    // gives 1, hence "wonwonThrow".
    const Case cases[] = {
        {"Value = Array.Constant.Count", 3},
        {"Value = Array.Constant(\"PLAYERWON\")", QStringLiteral("won")},
        {"Value = Array.Constant.Item(\"throw\")", QStringLiteral("Throw")},
        {"Set c = Array.Constant: Value = c(2) & c(3)", QStringLiteral("won3")},
        {"For Each v In Array.Constant: Value = Value & v & \";\": Next", QStringLiteral("Throw;won;3;")},
        {"On Error Resume Next: x = Array.Constant(\"nokey\"): Value = Err.Number", 0},
        {"On Error Resume Next: x = Array.Constant.Item(\"nokey\"): Value = Err.Number", 5},
        {"On Error Resume Next: x = Array.Constant.Item(4): Value = Err.Number", 5},
        // A text is always a key, even one that reads as a number; anything
        // else is a position, rounded with ties to even.
        {"On Error Resume Next: x = Array.Constant.Item(\"2\"): Value = Err.Number", 5},
        {"On Error Resume Next: x = Array.Constant.Item(\" throw\"): Value = Err.Number", 5},
        {"Value = Array.Constant.Item(1.5) & Array.Constant.Item(2.5) & Array.Constant.Item(CCur(0.6))", QStringLiteral("wonwonThrow")},
        {"Value = Array.Constant.Item(CDate(2))", QStringLiteral("won")}, // a date is its serial number
        {"On Error Resume Next: x = Array.Constant.Item(True): Value = Err.Number", 5}, // -1
        {"On Error Resume Next: x = Array.Constant.Item(Empty): Value = Err.Number", 5}, // 0
        {"On Error Resume Next: x = Array.Constant.Item(Null): Value = Err.Number", 5},
        {"On Error Resume Next: x = Array.Constant.Item(Array.Constant): Value = Err.Number", 5},
        {"On Error Resume Next: x = Array.Constant.Item(1E+20): Value = Err.Number", 5},
    };
    for (const Case& c : cases) {
        const QVariant got = lang.script().Execute(QString::fromLatin1(c.code), QVariant::fromValue<QObject*>(&lang));
        // Errors trapped by On Error Resume Next do not count as the last error of the run, so a
        // number other than 0 here means that the snippet itself failed, for instance by not
        // compiling.
        EXPECT_EQ(lang.script().lastError().number, 0) << c.code << ": " << lang.script().lastErrorText().toStdString();
        // Compared as text, so the exact numeric type the engine returns for 3 or 5 does not
        // matter.
        EXPECT_EQ(got.toString(), c.result.toString()) << c.code;
    }
}

// One bad line must not stop the loading: each is reported with its own line number, and reading
// goes on with the next. The numbers beside the pack lines are the ones the loop below expects.
TEST(clsLanguage, MalformedConstantsAreReportedAndSkipped)
{
    Packs packs;
    const QString file = packs.write(QStringLiteral("bad.lpk"),
                                     "[constants]\r\n"              // 1
                                     "First = \"first\"\r\n"        // 2
                                     "NoEqualsSign\r\n"             // 3
                                     "= \"no key\"\r\n"             // 4
                                     "Unclosed = \"abc\r\n"         // 5
                                     "Division = 1 / 0\r\n"         // 6
                                     "Empty =\r\n"                  // 7
                                     "first = \"second\"\r\n"       // 8
                                     "Last = \"still read\"\r\n");  // 9
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(file));
    for (int line : {3, 4, 5, 6, 7, 8})
        EXPECT_TRUE(anyProblemContains(lang, file + QStringLiteral(":%1:").arg(line)))
            << "line " << line << "\n" << problemsText(lang).toStdString();
    EXPECT_FALSE(anyProblemContains(lang, file + QStringLiteral(":9:")));
    // A repeated key takes the later definition; the failed ones define nothing.
    EXPECT_EQ(lang.Constant(QStringLiteral("First")), QStringLiteral("second"));
    EXPECT_EQ(lang.Constant(QStringLiteral("Last")), QStringLiteral("still read"));
    for (const char* key : {"NoEqualsSign", "Unclosed", "Division", "Empty"})
        EXPECT_FALSE(lang.HasConstant(QString::fromLatin1(key))) << key;
}

// No pack is loaded here. Constant falls back to the key, so that a gap in a translation shows up
// as readable text, and it also records a problem. ConstantValue gives an empty value instead,
// which lets a caller tell a missing constant from a real one.
TEST(clsLanguage, MissingConstantShowsItsKey)
{
    clsLanguage lang;
    EXPECT_EQ(lang.Constant(QStringLiteral("PlayerWon")), QStringLiteral("PlayerWon"));
    EXPECT_TRUE(anyProblemContains(lang, QStringLiteral("PlayerWon")));
    EXPECT_TRUE(lang.ConstantValue(QStringLiteral("PlayerWon")).isEmpty());

    // The global pointer is cleared first, because LanguageText must work without a language
    // object too and then return the key itself.
    AppLanguage = nullptr;
    EXPECT_EQ(LanguageText(QStringLiteral("Throw")), QStringLiteral("Throw"));
}

// Loading a second pack replaces the section list but merges the constants. A key missing from the
// new pack therefore keeps its text from the earlier one.
TEST(clsLanguage, ReloadReplacesSectionsAndKeepsConstants)
{
    Packs packs;
    const QString first = packs.write(QStringLiteral("English.lpk"),
                                      "[Constants]\r\nThrow = \"Throw\"\r\nOnlyHere = \"kept\"\r\n[frmMain]\r\nCaption = \"A\"\r\n");
    const QString second = packs.write(QStringLiteral("German.lpk"),
                                       "[Constants]\r\nthrow = \"W\xc3\xbcrfeln\"\r\n[frmChat]\r\nCaption = \"B\"\r\n");
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(first));
    ASSERT_TRUE(lang.LoadLanguagePack(second));
    // Overriding a constant from an earlier pack is not a problem, even in another case; only a
    // repeat inside the same pack is reported.
    EXPECT_TRUE(lang.problems().isEmpty()) << problemsText(lang).toStdString();
    EXPECT_EQ(lang.Constant(QStringLiteral("Throw")), QStringLiteral(u"Würfeln"));
    EXPECT_EQ(lang.Constant(QStringLiteral("OnlyHere")), QStringLiteral("kept"));
    // The two are [Constants] and [frmChat]; the [frmMain] section of the first pack is gone.
    ASSERT_EQ(lang.sections().size(), 2);
    EXPECT_EQ(lang.sections()[1].name, QStringLiteral("frmChat"));

    // A pack that cannot be read leaves no sections and says so.
    EXPECT_FALSE(lang.LoadLanguagePack(packs.path() + QStringLiteral("/Missing.lpk")));
    EXPECT_TRUE(lang.sections().isEmpty());
    EXPECT_TRUE(anyProblemContains(lang, QStringLiteral("Missing.lpk")));
    EXPECT_EQ(lang.Constant(QStringLiteral("OnlyHere")), QStringLiteral("kept"));

    lang.LoadLanguagePack(first);
    // Clearing drops the sections only. The constants outlive it, just as they outlive a reload.
    lang.ClearLanguagePack();
    EXPECT_TRUE(lang.sections().isEmpty());
    EXPECT_TRUE(lang.HasConstant(QStringLiteral("Throw")));
}

// The section is found by the window's object name, ignoring case, and the first match wins:
// [FRMTEST] is applied to frmTest and the later [frmTest] is not run. A bare Caption sets the
// window title, while a control's name in front sets the text of that control.
TEST(clsLanguage, SectionRunsOnItsWindow)
{
    Packs packs;
    const QString file = packs.write(QStringLiteral("w.lpk"),
                                     "[FRMTEST]\r\n"
                                     "Caption = \"Window\"\r\n"
                                     "; cmdThrow.Caption = \"never run\"\r\n"
                                     "\r\n"
                                     "cmdThrow.Caption = \"W\xc3\xbcrfeln (3)\"\r\n"
                                     "   lblName.Caption = \"&Nom :\"\r\n"
                                     "[frmTest]\r\n"
                                     "Caption = \"second section of the same name\"\r\n"
                                     "[frmOther]\r\n"
                                     "Caption = \"other window\"\r\n");
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(file));
    TestWindow w;
    lang.SetLanguageInForm(&w.window);
    EXPECT_TRUE(lang.problems().isEmpty()) << problemsText(lang).toStdString();
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(w.cmdThrow->text(), QStringLiteral(u"Würfeln (3)"));
    EXPECT_EQ(w.lblName->text(), QStringLiteral("&Nom :"));

    // No section for the window, no window, a window without a name: nothing happens.
    TestWindow unnamed{QString()};
    // This window has a name, but the pack has no section for it, which counts as normal and is
    // not reported as a problem.
    TestWindow stranger(QStringLiteral("frmStranger"));
    lang.SetLanguageInForm(&unnamed.window);
    lang.SetLanguageInForm(&stranger.window);
    lang.SetLanguageInForm(nullptr);
    EXPECT_EQ(unnamed.window.windowTitle(), QStringLiteral("built-in"));
    EXPECT_EQ(stranger.window.windowTitle(), QStringLiteral("built-in"));
    EXPECT_TRUE(lang.problems().isEmpty()) << problemsText(lang).toStdString();
}

TEST(clsLanguage, FailingSectionStopsAtTheFailingLineAndNamesIt)
{
    Packs packs;
    const QString file = packs.write(QStringLiteral("fail.lpk"),
                                     "[Constants]\r\n"                        // 1
                                     "Throw = \"Throw\"\r\n"                  // 2
                                     "[frmTest]\r\n"                          // 3
                                     "Caption = \"Window\"\r\n"               // 4
                                     "; a comment\r\n"                        // 5
                                     "cmdThrow.Caption = \"Thrown\"\r\n"      // 6
                                     "\r\n"                                   // 7
                                     "cmdMissing.Caption = \"no such\"\r\n"   // 8
                                     "lblName.Caption = \"not reached\"\r\n"  // 9
                                     "[frmSyntax]\r\n"                        // 10
                                     "Caption = \"Window\"\r\n"               // 11
                                     "cmdThrow.Caption = = \"x\"\r\n");       // 12
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(file));

    QStringList warnings;
    // Qt takes a plain function pointer as message handler, so the lambda below cannot capture the
    // local list and reaches it through this static pointer.
    static QStringList* sink = nullptr;
    sink = &warnings;
    // The handler stays installed across both window runs. Only EXPECT checks may stand between
    // here and the place where it is restored: a failing ASSERT would leave the test at once, with
    // the handler still pointing at a destroyed list.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtWarningMsg && sink)
            sink->append(msg);
    });

    TestWindow w;
    lang.SetLanguageInForm(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(w.cmdThrow->text(), QStringLiteral("Thrown"));
    EXPECT_EQ(w.lblName->text(), QStringLiteral("&Name:"));
    EXPECT_TRUE(anyProblemContains(lang, file + QStringLiteral(":8:"))) << problemsText(lang).toStdString();

    // A section the engine cannot compile changes nothing.
    TestWindow s(QStringLiteral("frmSyntax"));
    lang.SetLanguageInForm(&s.window);
    // The syntax error is on the second line of the section, yet the valid first line has no
    // effect either, because the whole section is compiled before any of it runs.
    EXPECT_EQ(s.window.windowTitle(), QStringLiteral("built-in"));
    EXPECT_EQ(s.cmdThrow->text(), QStringLiteral("Throw (3)"));
    EXPECT_TRUE(anyProblemContains(lang, QStringLiteral("[frmSyntax]"))) << problemsText(lang).toStdString();

    // The old handler goes back in before the list goes out of scope, and the pointer is cleared
    // so that it cannot outlive the list.
    qInstallMessageHandler(previous);
    sink = nullptr;
    // The reports go to standard error as well.
    for (const QString& p : lang.problems())
        EXPECT_TRUE(warnings.contains(p)) << p.toStdString();
    // The pack's script host still works for the next window.
    TestWindow again;
    lang.SetLanguageInForm(&again.window);
    EXPECT_EQ(again.cmdThrow->text(), QStringLiteral("Thrown"));
}

// A pack's own code cannot clear, reload or apply the pack while it runs:
// that would free the section or constant under way, or reset the engine
// under it (and a section that applies itself would never end). The call fails with 70 and the run goes on or stops
// as for any other error.
TEST(clsLanguage, PackCodeCannotClearOrReloadThePackItRunsFrom)
{
    // The folder must be one that scripts may load from. Elsewhere the load could be turned down
    // because of its place, and the test would not show that it is refused because the pack is
    // running.
    Packs packs{Packs::InProgramFolder{}};
    const QString other = packs.write(QStringLiteral("other.lpk"), "[frmOther]\r\nCaption = \"other\"\r\n");
    // The path goes into the script as a quoted text, encoded as UTF-8 because the pack file is
    // read that way.
    const QByteArray load = "Game.Language.LoadLanguagePack \"" + other.toUtf8() + "\"";
    const struct {
        const char* name;
        QByteArray body;      // of [frmMain], from the pack's line 2
        QString where;        // the line the problem names
        QString error;
    } cases[] = {
        {"clear, then fail", "Caption = 1 : Game.Language.ClearLanguagePack\r\nCaption = 1 / 0\r\n", ":2:", "error 70: Permission denied"},
        {"load, then fail", "Caption = 1 : " + load + "\r\nCaption = 1 / 0\r\n", ":2:", "error 70: Permission denied"},
        {"apply again", "Caption = 1 : Game.Language.SetLanguageInForm Array\r\nCaption = 1 / 0\r\n", ":2:", "error 70: Permission denied"},
        {"clear, refusal handled",
         "Caption = 1 : On Error Resume Next : Game.Language.ClearLanguagePack\r\nCaption = 1 : On Error Goto 0\r\nCaption = 1 / 0\r\n",
         ":4:", "error 11: Division by zero"},
        {"load, refusal handled", "Caption = 1 : On Error Resume Next : " + load + "\r\nCaption = 1 : On Error Goto 0\r\nCaption = 1 / 0\r\n",
         ":4:", "error 11: Division by zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner for each row, so that the problem list starts empty and the count of exactly
        // one below is meaningful.
        rulestest::PackOwner owner;
        clsLanguage& lang = owner.language;
        const QString file = packs.write(QStringLiteral("main.lpk"), "[frmMain]\r\n" + c.body + "[frmChat]\r\nCaption = 2\r\n");
        ASSERT_TRUE(lang.LoadLanguagePack(file));
        TestWindow w(QStringLiteral("frmMain"));
        lang.SetLanguageInForm(&w.window);

        EXPECT_EQ(w.window.windowTitle(), QStringLiteral("1"));
        // One problem in each row: the script either stops at the refused call or handles that
        // error itself, and a handled refusal leaves no report.
        ASSERT_EQ(lang.problems().size(), 1) << problemsText(lang).toStdString();
        EXPECT_EQ(lang.problems()[0].toStdString(), (file + c.where + QStringLiteral(" section [frmMain]: ") + c.error).toStdString());
        // (No copy of the sections is kept here: it would keep the freed ones alive.)
        ASSERT_EQ(lang.sections().size(), 2);
        EXPECT_EQ(lang.sections()[0].name, QStringLiteral("frmMain"));
        // The body is unchanged after the run, so the refused call did not clear or replace the
        // sections before failing.
        EXPECT_EQ(lang.sections()[0].body, QString::fromUtf8(c.body));
        // Outside a run the pack's owner clears and loads as before.
        ASSERT_TRUE(lang.LoadLanguagePack(other));
        // The other pack has one section where the first had two, so the size proves that the load
        // really happened once no pack code was running.
        EXPECT_EQ(lang.sections().size(), 1);
    }
}

// The same for the constants, which the engine evaluates while the pack loads
// (and which reach the game once a window section has run on the engine).
TEST(clsLanguage, ConstantsCannotClearOrReloadThePackTheyLoadWith)
{
    Packs packs{Packs::InProgramFolder{}};
    rulestest::PackOwner owner;
    clsLanguage& lang = owner.language;
    // This pack is applied first because the constants of the next one need Game. The title "True"
    // proves that the name can be reached; otherwise B, C and D would fail for that reason and not
    // with error 70.
    ASSERT_TRUE(lang.LoadLanguagePack(packs.write(QStringLiteral("first.lpk"), "[frmFirst]\r\nCaption = Game.Language.Parent Is Game\r\n")));
    TestWindow first(QStringLiteral("frmFirst"));
    lang.SetLanguageInForm(&first.window);
    ASSERT_EQ(first.window.windowTitle(), QStringLiteral("True")) << problemsText(lang).toStdString();

    // The path is worked out before the file exists, because the pack's own text has to contain
    // it: constant C tries to load the very file being read.
    const QString file = packs.filePath(QStringLiteral("self.lpk"));
    packs.write(QStringLiteral("self.lpk"),
                "[Constants]\r\n"                                                            // 1
                "A = \"a\"\r\n"                                                              // 2
                "B = Game.Language.ClearLanguagePack\r\n"                                    // 3
                "C = Game.Language.LoadLanguagePack(\"" + file.toUtf8() + "\")\r\n"           // 4
                "D = Game.Language.SetLanguageInForm(Nothing)\r\n"                         // 5
                "E = \"e\"\r\n"                                                              // 6
                "[frmMain]\r\n"                                                              // 7
                "Caption = \"applied\"\r\n");                                                 // 8
    ASSERT_TRUE(lang.LoadLanguagePack(file));
    // B, C and D define nothing because their expressions failed, while E on the following line is
    // still evaluated.
    EXPECT_EQ(lang.ConstantKeys(), (QStringList{"A", "E"}));
    ASSERT_EQ(lang.problems().size(), 3) << problemsText(lang).toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lang.problems()[i].startsWith(file + ":" + QString::number(i + 3) + ":")) << problemsText(lang).toStdString();
    for (const QString& p : lang.problems())
        EXPECT_TRUE(p.endsWith(QStringLiteral("error 70: Permission denied"))) << p.toStdString();
    // Both [Constants] and [frmMain] are there, so the section list being built survived the
    // refused clear and reload.
    ASSERT_EQ(lang.sections().size(), 2);
    TestWindow w(QStringLiteral("frmMain"));
    lang.SetLanguageInForm(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("applied")) << problemsText(lang).toStdString();
    EXPECT_EQ(lang.Constant(QStringLiteral("E")), QStringLiteral("e"));
}

// The result has two kinds of "nothing". An invalid value means that the folder is missing or
// holds no ordinary file at all; a valid but empty list means that there are files, but none
// matches the pattern.
TEST(clsLanguage, EnumLanguagePacks)
{
    clsLanguage lang;
    Packs empty;
    EXPECT_FALSE(lang.EnumLanguagePacks(empty.path(), QStringLiteral("*.lpk")).isValid());
    EXPECT_FALSE(lang.EnumLanguagePacks(empty.path() + QStringLiteral("/nowhere"), QStringLiteral("*.lpk")).isValid());

    // Only a folder and a hidden file: still no ordinary file.
    Packs odd;
    // The folder's name matches the pattern on purpose, so only its being a folder can keep it
    // out.
    QDir(odd.path()).mkdir(QStringLiteral("sub.lpk"));
    odd.write(QStringLiteral(".hidden.lpk"), "[x]\r\n");
    EXPECT_FALSE(lang.EnumLanguagePacks(odd.path(), QStringLiteral("*.lpk")).isValid());

    Packs other;
    other.write(QStringLiteral("game.gtf"), "");
    const QVariant none = lang.EnumLanguagePacks(other.path(), QStringLiteral("*.lpk"));
    // Checked separately because an invalid QVariant also converts to an empty list, so the next
    // line alone could not tell the two results apart.
    ASSERT_TRUE(none.isValid());
    EXPECT_TRUE(none.toStringList().isEmpty());

    Packs some;
    for (const char* name : {"Spanish.lpk", "English.lpk", "German.lpk", "notes.txt", "Upper.LPK"})
        some.write(QString::fromLatin1(name), "");
    // The names come back sorted and without the folder, and a slash at the end of the path does
    // no harm. Matching respects case: Upper.LPK is not found by *.lpk.
    EXPECT_EQ(lang.EnumLanguagePacks(some.path() + QStringLiteral("/"), QStringLiteral("*.lpk")).toStringList(),
              (QStringList{"English.lpk", "German.lpk", "Spanish.lpk"}));
}

TEST(clsLanguage, CloneIsEmptyAndParentIsTheOwner)
{
    // Declared before the language object, so it is destroyed after it and the parent pointer
    // stays valid throughout.
    QObject game;
    clsLanguage lang(&game);
    EXPECT_EQ(lang.Parent(), &game);
    Packs packs;
    lang.LoadLanguagePack(packs.write(QStringLiteral("p.lpk"), "[Constants]\r\nA = \"a\"\r\n[frmMain]\r\nCaption = \"x\"\r\n"));
    // The clone has no parent that would delete it, so the caller owns it and holds it in a
    // unique_ptr.
    std::unique_ptr<QObject> clone(lang.Clone());
    auto* copy = qobject_cast<clsLanguage*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), nullptr);
    // Cloning gives a fresh object of the same class and copies neither the sections nor the
    // constants of the loaded pack.
    EXPECT_TRUE(copy->sections().isEmpty());
    EXPECT_TRUE(copy->ConstantKeys().isEmpty());
    EXPECT_TRUE(lang.HasConstant(QStringLiteral("a")));
}

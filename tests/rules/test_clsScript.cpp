// The script host: the steps of Execute and how it reports errors.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWidget>

#include <functional>

#include "TestErrors.h"
#include "fixtures.h"
#include "rules/clsBridge.h"
#include "rules/clsScript.h"

using rulestest::describe;
using rulestest::GameStub;
using testerrors::errorNumber;
using vbs::Value;

namespace {

class Named : public QObject {
    Q_OBJECT
public:
    explicit Named(const QString& tag) : tag_(tag) {}
    Q_INVOKABLE QString Tag() const { return tag_; }

private:
    QString tag_;
};

} // namespace

TEST(clsScript, RunsTheCodeAsFunctionValueOfArray)
{
    clsScript script;
    EXPECT_EQ(describe(script.Execute("Value = Array * 2", Value::long_(21))), "Long 42");
    EXPECT_EQ(describe(script.Execute("x = Array", Value::long_(1))), "Empty"); // nothing assigned
    EXPECT_EQ(describe(script.Execute("", Value())), "Empty");
    EXPECT_EQ(describe(script.Execute("Value = TypeName(Array)", rulestest::str(u""))), "String \"String\"");
    // The result comes back unchanged, whatever it is.
    EXPECT_EQ(describe(script.Execute("Value = Split(\"1 a\")", Value())), "Array(0 To 1) String \"1\" String \"a\"");
    EXPECT_EQ(describe(script.Execute("Value = Null", Value())), "Null");
    EXPECT_EQ(script.lastError().number, 0);
    EXPECT_EQ(script.lastErrorText(), "");
}

TEST(clsScript, EveryRunStartsFromAReset)
{
    clsScript script;
    script.Execute("ExecuteGlobal \"Dim Kept : Kept = 5\"\r\nValue = Kept", Value());
    EXPECT_EQ(describe(script.Execute("Value = IsEmpty(Kept)", Value())), "Boolean True");
    // A procedure defined by earlier code is gone too.
    script.Execute("ExecuteGlobal \"Function F() : F = 1 : End Function\"", Value());
    script.Execute("Value = F()", Value());
    EXPECT_NE(script.lastError().number, 0);
}

TEST(clsScript, RunsRestricted)
{
    clsScript script;
    // Even an engine set up loosely by someone else is restricted again.
    script.ScriptEngine().UseSafeSubset = false;
    script.ScriptEngine().AllowUI = true;
    script.Execute("Set o = CreateObject(\"Scripting.FileSystemObject\")", Value());
    EXPECT_EQ(script.lastError().number, 429);
    script.Execute("MsgBox \"hello\"", Value());
    EXPECT_EQ(script.lastError().number, 70);
    EXPECT_TRUE(script.ScriptEngine().UseSafeSubset);
    EXPECT_FALSE(script.ScriptEngine().AllowUI);
}

TEST(clsScript, GameFormAndNet)
{
    Named game("game"), net("net");
    QWidget form;
    form.setObjectName("frmMain");
    clsScript script;
    script.setHostObjects(&game, &form, &net);
    EXPECT_EQ(describe(script.Execute("Value = Game.Tag & \" \" & Form.Name & \" \" & net.tag", Value())),
              "String \"game frmMain net\"");

    // Objects that were never given, or are gone, are script errors.
    clsScript bare;
    EXPECT_EQ(describe(bare.Execute("Value = Game.Tag", Value())), "Empty");
    EXPECT_NE(bare.lastError().number, 0);
    {
        auto* gone = new Named("gone");
        bare.setHostObjects(gone, nullptr, nullptr);
        delete gone;
    }
    EXPECT_EQ(describe(bare.Execute("Value = Game.Tag", Value())), "Empty");
    EXPECT_EQ(bare.lastError().number, 424);
}

TEST(clsScript, ErrorsNameTheLineOfTheCallersCode)
{
    clsScript script;
    QSignalSpy failed(&script, &clsScript::ScriptFailed);
    struct Case {
        const char* code;
        int number;
        int line;
    } cases[] = {
        {"Value = 1 / 0", 11, 1},
        {"A = 1\r\nB = 2\r\nValue = A / 0", 11, 3},
        {"A = 1\r\nValue = \"x\" * 2\r\nB = 3", 13, 2},
        {"A = 1\r\nIf A Then\r\nValue = (", 0, 3}, // a syntax error: before anything runs
        {"Err.Raise 1001, \"here\", \"own error\"", 1001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        failed.clear();
        EXPECT_EQ(describe(script.Execute(c.code, Value())), "Empty");
        if (c.number)
            EXPECT_EQ(script.lastError().number, c.number);
        else
            EXPECT_GE(script.lastError().number, 1000);
        EXPECT_EQ(script.lastError().line, c.line);
        ASSERT_EQ(failed.count(), 1);
        const QString message = failed.takeFirst().at(0).toString();
        EXPECT_EQ(message, script.lastErrorText());
        EXPECT_TRUE(message.startsWith(QStringLiteral("line %1: error %2: ").arg(c.line).arg(script.lastError().number)))
            << message.toStdString();
    }
    // The next good run clears the error.
    script.Execute("Value = 1", Value());
    EXPECT_EQ(script.lastError().number, 0);
    EXPECT_EQ(failed.count(), 0);
}

TEST(clsScript, EndlessCodeEndsWithAnError)
{
    clsScript script;
    script.ScriptEngine().limits.maxTime = std::chrono::milliseconds(200);
    EXPECT_EQ(describe(script.Execute("Do\r\nLoop", Value())), "Empty");
    EXPECT_EQ(script.lastError().number, vbs::err::ScriptTooLong);
    EXPECT_EQ(describe(script.Execute("Value = 2", Value())), "Integer 2");
}

TEST(clsScript, CodeMayRunCodeOnTheSameHost)
{
    GameStub game; // its host reaches it as Game
    const Value v = game.script.Execute(
        "A = 40\r\n"
        "B = Game.Script.Execute(\"Value = Array + 1\", A)\r\n"
        "Value = A + B", Value());
    EXPECT_EQ(game.script.lastErrorText(), "");
    EXPECT_EQ(describe(v), "Integer 81");

    // A nested run that fails is the outer code's business: the outer run
    // that goes on to succeed leaves no error behind.
    const Value w = game.script.Execute("B = Game.Script.Execute(\"Value = 1 / 0\", 1)\r\nValue = IsEmpty(B)", Value());
    EXPECT_EQ(game.script.lastError().number, 0) << game.script.lastErrorText().toStdString();
    EXPECT_EQ(describe(w), "Boolean True");
}

TEST(clsScript, EachCodeRunsAsGivenWhenCodesAlternateAndNest)
{
    GameStub game;
    EXPECT_EQ(describe(game.script.Execute("Value = Array * 2", Value::integer(3))), "Integer 6");
    EXPECT_EQ(describe(game.script.Execute("Value = Array + 2", Value::integer(3))), "Integer 5");
    EXPECT_EQ(describe(game.script.Execute("Value = Array * 2", Value::integer(4))), "Integer 8");
    // A nested Execute leaves the outer code's text alone: its error is
    // reported at its own line.
    game.script.Execute("B = Game.Script.Execute(\"Value = Array\", 7)\r\nValue = B / 0", Value());
    EXPECT_EQ(game.script.lastError().number, vbs::err::DivisionByZero);
    EXPECT_EQ(game.script.lastError().line, 2);
    EXPECT_EQ(game.script.lastError().text, u"Value = B / 0");
    EXPECT_EQ(describe(game.script.Execute("Value = Array * 2", Value::integer(5))), "Integer 10");
}

// The wrapped form of a text is found again by its QString: a text changed
// in place, even in a buffer that QString does not own, is new code.
TEST(clsScript, CodeChangedInPlaceRunsAsChanged)
{
    clsScript script;
    QString code = QStringLiteral("Value = Array * 2");
    EXPECT_EQ(describe(script.Execute(code, Value::integer(3))), "Integer 6");
    code[14] = u'+';
    EXPECT_EQ(describe(script.Execute(code, Value::integer(3))), "Integer 5");

    char16_t buffer[] = u"Value = Array * 3";
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 17);
    EXPECT_EQ(describe(script.Execute(raw, Value::integer(3))), "Integer 9");
    buffer[14] = u'-';
    EXPECT_EQ(describe(script.Execute(raw, Value::integer(3))), "Integer 0");
}

TEST(clsScript, QVariantFormTakesObjects)
{
    Named tagged("t");
    clsScript script;
    EXPECT_EQ(script.Execute(QStringLiteral("Value = Array.Tag"), QVariant::fromValue<QObject*>(&tagged)), QVariant("t"));
    EXPECT_EQ(script.Execute(QStringLiteral("Value = Array + 1"), QVariant(1)), QVariant(2));
    EXPECT_FALSE(script.Execute(QStringLiteral("Value = 1 / 0"), QVariant()).isValid());
}

TEST(clsScript, HooksForWhatComesLater)
{
    clsScript script;
    EXPECT_EQ(describe(script.Execute("Value = Array.ScriptForms Is Nothing And Array.ScriptPlugins Is Nothing",
                                      clsBridge::wrapValue(&script))),
              "Boolean True");
    Named forms("forms");
    int quits = 0;
    clsScript::setHooks({[&] { return static_cast<QObject*>(&forms); }, nullptr, [&] { ++quits; }});
    EXPECT_EQ(script.ScriptForms(), &forms);
    EXPECT_EQ(script.ScriptPlugins(), nullptr);
    // Ending the program is the player's: scripts are refused, our code is not.
    script.Execute("Array.Quit", clsBridge::wrapValue(&script));
    EXPECT_EQ(script.lastError().number, 70);
    EXPECT_EQ(quits, 0);
    script.Quit();
    EXPECT_EQ(quits, 1);
    clsScript::setHooks({});
    EXPECT_EQ(script.ScriptForms(), nullptr);
}

namespace {

// A window as scripts see it: a button on it and a frame with a label inside.
struct Window {
    QWidget form;
    QPushButton* cmdThrow = new QPushButton("Throw", &form);
    QGroupBox* fraBox = new QGroupBox(&form);
    QLabel* lblInfo = new QLabel(fraBox);
    Window()
    {
        form.setObjectName("frmTest");
        cmdThrow->setObjectName("cmdThrow");
        fraBox->setObjectName("fraBox");
        lblInfo->setObjectName("lblInfo");
    }
    QVariant param() { return QVariant::fromValue<QObject*>(&form); }
    int objects() const { return int(form.findChildren<QWidget*>().size()); }
};

} // namespace

// Each class id makes its widget on the window; the script then reaches it
// by name, as it reaches the window's own controls, and through the object
// AddControl returned.
TEST(clsScript, AddControlMakesEachKindOfControlOnTheWindow)
{
    const struct {
        const char* classId;
        const char* className;
        const char* member; // set to "New" (or 1 / True for a Value) and read back
        const char* literal;
        const char* readBack;
        std::function<QString(QWidget*)> shown;
    } cases[] = {
        {"VB.CommandButton", "QPushButton", "Caption", "\"New\"", "New",
         [](QWidget* w) { return static_cast<QPushButton*>(w)->text(); }},
        {"vb.label", "QLabel", "Caption", "\"New\"", "New", [](QWidget* w) { return static_cast<QLabel*>(w)->text(); }},
        {"VB.TEXTBOX", "QLineEdit", "Text", "\"New\"", "New",
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
        {"VB.CheckBox", "QCheckBox", "Value", "1", "1",
         [](QWidget* w) { return static_cast<QCheckBox*>(w)->checkState() == Qt::Checked ? "1" : "not checked"; }},
        {"VB.CheckBox", "QCheckBox", "Caption", "\"New\"", "New",
         [](QWidget* w) { return static_cast<QCheckBox*>(w)->text(); }},
        {"VB.OptionButton", "QRadioButton", "Value", "True", "True",
         [](QWidget* w) { return static_cast<QRadioButton*>(w)->isChecked() ? "True" : "False"; }},
        {"VB.Frame", "QGroupBox", "Caption", "\"New\"", "New",
         [](QWidget* w) { return static_cast<QGroupBox*>(w)->title(); }},
        {"VB.PictureBox", "QLabel", "ToolTipText", "\"New\"", "New", [](QWidget* w) { return w->toolTip(); }},
        {"VB.Image", "QLabel", "ToolTipText", "\"New\"", "New", [](QWidget* w) { return w->toolTip(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.classId) + "." + c.member);
        GameStub game;
        Window window;
        const QString code = QStringLiteral(
                                 "Set c = Game.Script.AddControl(\"%1\", \"ctlNew\", Array)\r\n"
                                 "Array.ctlNew.%2 = %3\r\n"
                                 "c.Left = 5: c.Top = 6: c.Width = 70: c.Height = 20\r\n"
                                 "Array.CTLNEW.Enabled = False\r\n"
                                 "Value = (c Is Array.ctlNew) & \"|\" & TypeName(c) & \"|\" & Array.ctlNew.%2 & \"|\" & "
                                 "c.Visible & \"|\" & c.Enabled & \"|\" & c.Left & \",\" & c.Top & \",\" & c.Width & \",\" & c.Height")
                                 .arg(c.classId, c.member, c.literal);
        const QVariant v = game.script.Execute(code, window.param());
        EXPECT_EQ(game.script.lastErrorText(), "");
        EXPECT_EQ(v.toString(),
                  QStringLiteral("True|%1|%2|True|False|5,6,70,20").arg(c.className, c.readBack));

        auto* control = window.form.findChild<QWidget*>("ctlNew");
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), &window.form);
        EXPECT_STREQ(control->metaObject()->className(), c.className);
        EXPECT_FALSE(control->isHidden());
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(control->geometry(), QRect(5, 6, 70, 20));
        EXPECT_EQ(c.shown(control), c.readBack);
    }
}

TEST(clsScript, AddControlOnAFrameIsPartOfItsWindow)
{
    GameStub game;
    Window window;
    window.form.show();
    game.script.Execute(QStringLiteral("Game.Script.AddControl \"VB.CommandButton\", \"cmdNew\", Array.fraBox\r\n"
                                       "Array.cmdNew.Caption = \"Go\"\r\n"
                                       "Value = Array.fraBox.cmdNew.Caption"),
                        window.param());
    EXPECT_EQ(game.script.lastErrorText(), "");
    auto* button = window.form.findChild<QPushButton*>("cmdNew");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), window.fraBox);
    EXPECT_EQ(button->text(), "Go");
    EXPECT_TRUE(button->isVisible()); // on a window already shown, it shows at once
    EXPECT_GT(button->width(), 0);

    // Names are taken across the whole window, not only within the frame.
    EXPECT_EQ(errorNumber([&] { game.script.AddControl("VB.Label", "CMDTHROW", window.fraBox); }), 727);
    EXPECT_EQ(errorNumber([&] { game.script.AddControl("VB.Label", "cmdnew", &window.form); }), 727);
}

// A refused call raises its error and leaves the window as it was.
TEST(clsScript, AddControlRefusesWhatItCannotMake)
{
    const struct {
        const char* code;
        int number;
    } cases[] = {
        {"Game.Script.AddControl \"VB.Label\", \"cmdThrow\", Array", 727},      // a control of the window
        {"Game.Script.AddControl \"VB.Label\", \"LBLINFO\", Array", 727},       // one inside its frame, in any case
        {"Game.Script.AddControl \"VB.Label\", \"fraBox\", Array", 727},
        {"Game.Script.AddControl \"VB.Label\", \"lblNew\", Array\r\n"
         "Game.Script.AddControl \"VB.TextBox\", \"lblNew\", Array",
         727}, // the second of one name
        {"Game.Script.AddControl \"VB.ListBox\", \"lstNew\", Array", 429},
        {"Game.Script.AddControl \"CommandButton\", \"cmdNew\", Array", 429},
        {"Game.Script.AddControl \"\", \"cmdNew\", Array", 429},
        {"Game.Script.AddControl \"VB.Label\", \"lblNew\", Game", 438},         // no window
        {"Game.Script.AddControl \"VB.Label\", \"lblNew\", Nothing", 91},
        {"Game.Script.AddControl \"VB.Label\", \"lblNew\", \"frmTest\"", 424},
        {"Game.Script.AddControl \"VB.Label\", \"1lbl\", Array", 5},
        {"Game.Script.AddControl \"VB.Label\", \"lbl New\", Array", 5},
        {"Game.Script.AddControl \"VB.Label\", \"\", Array", 5},
        {"Game.Script.AddControl \"VB.Label\", String(41, \"a\"), Array", 5},
        {"Game.Script.AddControl \"VB.Label\", \"Caption\", Array", 5},        // names a property of the window
        {"Game.Script.AddControl \"VB.Label\", \"setFocus\", Array", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        GameStub game;
        Window window;
        const int before = window.objects();
        const bool twice = QString(c.code).contains("\r\n");
        game.script.Execute(QString(c.code), window.param());
        EXPECT_EQ(game.script.lastError().number, c.number) << game.script.lastErrorText().toStdString();
        EXPECT_EQ(window.objects(), before + (twice ? 1 : 0));
    }

    // The texts say what is wrong.
    GameStub game;
    Window window;
    std::string why;
    EXPECT_EQ(errorNumber([&] { game.script.AddControl("VB.Label", "cmdThrow", &window.form); }, &why), 727);
    EXPECT_EQ(why, "There is already a control with the name 'cmdThrow'");
    EXPECT_EQ(errorNumber([&] { game.script.AddControl("VB.Label", "lblNew", &game); }, &why), 438);
    EXPECT_EQ(why, "Object doesn't support this property or method: "
                   "a rulestest::GameStub holds no controls; AddControl needs a window as its Parent");
    EXPECT_EQ(errorNumber([&] { game.script.AddControl("VB.Timer", "tmrNew", &window.form); }, &why), 429);
    EXPECT_EQ(why, "ActiveX component can't create object: 'VB.Timer' is no control class");
}

// A game type that loops over AddControl gets an error, not a window of
// thousands of widgets.
TEST(clsScript, AddControlStopsAtTheLimitOfAWindow)
{
    GameStub game;
    Window window;
    const int before = window.objects();
    game.script.Execute(QStringLiteral("For i = 1 To 300\r\n"
                                       "  Game.Script.AddControl \"VB.Label\", \"lbl\" & i, Array\r\n"
                                       "Next"),
                        window.param());
    EXPECT_EQ(game.script.lastError().number, 7);
    EXPECT_EQ(window.objects(), before + 254);
    // The window's own controls do not count.
    EXPECT_NE(window.form.findChild<QLabel*>("lbl254"), nullptr);
}

// The control belongs to its window: it goes when the window goes, and a
// script still holding it gets an error, not a crash.
TEST(clsScript, AddedControlGoesWithItsWindow)
{
    GameStub game;
    auto* window = new Window;
    const Value control = game.script.Execute(
        QStringLiteral("Set Value = Game.Script.AddControl(\"VB.TextBox\", \"txtNew\", Array)"),
        clsBridge::wrapValue(&window->form));
    EXPECT_EQ(game.script.lastErrorText(), "");
    QPointer<QObject> widget = clsBridge::unwrap(control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parent(), &window->form);
    // The next run's reset drops the script's state, not the control.
    game.script.Execute(QStringLiteral("Value = 1"), Value());
    EXPECT_NE(widget, nullptr);

    delete window;
    EXPECT_EQ(widget, nullptr);
    game.script.Execute(QStringLiteral("Array.Text = \"x\""), control);
    EXPECT_EQ(game.script.lastError().number, 424);
    game.script.Execute(QStringLiteral("Value = Array.Text"), control);
    EXPECT_EQ(game.script.lastError().number, 424);
}

#include "test_clsScript.moc"

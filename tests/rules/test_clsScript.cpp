// The script host: the steps of Execute and how it reports errors.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include "fixtures.h"
#include "rules/clsBridge.h"
#include "rules/clsScript.h"

using rulestest::describe;
using rulestest::GameStub;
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
    QObject parent;
    int quits = 0;
    QString created;
    clsScript::setHooks({[&](const QString& cls, const QString& name, QObject* p) {
                             created = cls + "/" + name + (p == &parent ? "/parent" : "");
                             return static_cast<QObject*>(&forms);
                         },
                         [&] { return static_cast<QObject*>(&forms); }, nullptr, [&] { ++quits; }});
    EXPECT_EQ(script.ScriptForms(), &forms);
    EXPECT_EQ(script.ScriptPlugins(), nullptr);
    EXPECT_EQ(script.AddControl("VB.CommandButton", "cmdNew", &parent), &forms);
    EXPECT_EQ(created, "VB.CommandButton/cmdNew/parent");
    script.Execute("Array.Quit", clsBridge::wrapValue(&script));
    EXPECT_EQ(quits, 1);
    clsScript::setHooks({});
    EXPECT_EQ(script.ScriptForms(), nullptr);
}

#include "test_clsScript.moc"

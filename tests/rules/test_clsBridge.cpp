// The bridge from scripts to QObjects: member lookup, arguments, results,
// widgets and their named controls, destroyed objects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include "TestErrors.h"
#include "fixtures.h"
#include "rules/clsBridge.h"
#include "rules/clsScript.h"
#include "vbscript/Symbol.h"

using rulestest::describe;
using testerrors::errorNumber;
using vbs::Invoke;
using vbs::Value;

namespace {

class Sample : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Number READ Number WRITE setNumber)
    Q_PROPERTY(QString Label READ Label)
public:
    explicit Sample(QObject* parent = nullptr) : QObject(parent) {}
    int Number() const { return number_; }
    void setNumber(int n) { number_ = n; }
    QString Label() const { return QStringLiteral("read only"); }

    // A per-item property with its index first, and the current item without one.
    Q_INVOKABLE QString PlayerName(int index) const { return index >= 0 && index < names_.size() ? names_[index] : QString(); }
    Q_INVOKABLE QString PlayerName() const { return names_.value(current_); }
    Q_INVOKABLE void setPlayerName(int index, const QString& value)
    {
        if (index >= 0 && index < names_.size())
            names_[index] = value;
    }

    Q_INVOKABLE int Add(int a, int b = 10, int c = 100) const { return a + b + c; }
    Q_INVOKABLE QString Describe(int) const { return QStringLiteral("number"); }
    Q_INVOKABLE QString Describe(const QString&) const { return QStringLiteral("text"); }
    Q_INVOKABLE short Small() const { return 7; }
    Q_INVOKABLE double Half(double x) const { return x / 2; }
    Q_INVOKABLE bool Flag(bool b) const { return !b; }
    Q_INVOKABLE QStringList Names() const { return names_; }
    Q_INVOKABLE int Sum(const QVariantList& list) const
    {
        int s = 0;
        for (const QVariant& v : list)
            s += v.toInt();
        return s;
    }
    Q_INVOKABLE QVariant Echo(const QVariant& v) const { return v; }
    Q_INVOKABLE vbs::Value Raw(const vbs::Value& v) const { return v; }

    Q_INVOKABLE Sample* Child()
    {
        if (!child_) {
            child_ = new Sample(this);
            child_->number_ = number_ + 1;
        }
        return child_;
    }
    Q_INVOKABLE QObject* MakeOwned() const
    {
        auto* s = new Sample();
        s->number_ = 99;
        made = s;
        return clsBridge::giveToScript(s);
    }
    Q_INVOKABLE bool IsMe(QObject* other) const { return other == this; }
    Q_INVOKABLE void Fail(int number) { throw vbs::Error(number, "custom failure", "Sample.Fail"); }
    Q_INVOKABLE void setSecret(int) {} // a member scripts can write but not read
    // Reference parameters: what the member leaves there goes back to the script.
    Q_INVOKABLE int Fill(double& x, QString& text, int keep)
    {
        x = x <= 0 ? 2.5 : x * 2;
        text += QStringLiteral("!");
        return keep;
    }
    Q_INVOKABLE void Look(double& x) const { (void)x; }

    mutable QPointer<QObject> made;

public slots:
    void Reset() { number_ = 0; }

signals:
    void Changed();

private:
    Q_INVOKABLE void Hidden() {}

    int number_ = 5;
    int current_ = 1;
    QStringList names_{"Ann", "Bo", "Cy"};
    Sample* child_ = nullptr;
};

// Another class with members of the same names, to show lookups are per class.
class Other : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString Describe(int) const { return QStringLiteral("other"); }
};

// Used as a value, the object gives its Text.
class WithDefault : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Text")
    Q_CLASSINFO("Enumerate", "Items")
public:
    Q_INVOKABLE QString Text() const { return QStringLiteral("default"); }
    Q_INVOKABLE QVariantList Items() const { return {1, 2, 3}; }
};

// A keyed collection, and an object that hands it out from a method without
// arguments: Holder.Plugins("x") indexes what Plugins gives.
class Keyed : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
public:
    Q_INVOKABLE QString Item(const QString& key) const { return QStringLiteral("item ") + key; }
};

class Holder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QObject* Plugins() { return &keyed_; }
    Q_INVOKABLE QVariantList Totals() const { return {10, 20, 30}; }

private:
    Keyed keyed_;
};

// A class that serves Twice directly too, and counts the calls that took that way.
class Direct : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int Twice(int x) const { return 2 * x; }
    static inline int directCalls = 0;
};
class DirectChild : public Direct {
    Q_OBJECT
};
const bool directTwice = [] {
    clsBridge::addDirectMember(&Direct::staticMetaObject, "Twice",
                               [](QObject* o, Invoke kind, std::span<Value> args, Value& result) {
                                   if (kind == Invoke::Let || args.size() != 1)
                                       return false;
                                   ++Direct::directCalls;
                                   result = Value::long_(static_cast<Direct*>(o)->Twice(clsBridge::parameter<int>(args[0])));
                                   return true;
                               });
    return true;
}();

Value call(const vbs::ObjectRef& o, const char* member, Invoke kind, std::vector<Value> args = {})
{
    return o->invoke(vbs::intern(std::string_view(member)), kind, args);
}
Value get(const vbs::ObjectRef& o, const char* member, std::vector<Value> args = {})
{
    return call(o, member, Invoke::Get, std::move(args));
}
void let(const vbs::ObjectRef& o, const char* member, std::vector<Value> args)
{
    call(o, member, Invoke::Let, std::move(args));
}

// A script object that is not one of our QObjects.
class ScriptOnly : public vbs::Object {
public:
    std::u16string typeName() const override { return u"ScriptOnly"; }
    Value invoke(vbs::Symbol, Invoke, std::span<Value>) override { return Value::long_(1); }
};

Value L(int32_t v) { return Value::long_(v); }
Value S(const char16_t* s) { return Value::string(std::u16string(s)); }

} // namespace

TEST(clsBridge, PropertiesWithAndWithoutIndex)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    EXPECT_EQ(describe(get(o, "Number")), "Long 5");
    let(o, "number", {L(8)}); // any case
    EXPECT_EQ(sample.Number(), 8);

    EXPECT_EQ(describe(get(o, "PlayerName", {L(0)})), "String \"Ann\"");
    EXPECT_EQ(describe(get(o, "PLAYERNAME")), "String \"Bo\"");
    let(o, "PlayerName", {L(2), S(u"Dee")});
    EXPECT_EQ(sample.PlayerName(2), "Dee");
    EXPECT_EQ(describe(get(o, "PlayerName", {L(7)})), "String \"\"");

    std::string why;
    EXPECT_EQ(errorNumber([&] { let(o, "Label", {S(u"x")}); }, &why), 450);
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
}

TEST(clsBridge, OptionalArgumentsAndOverloads)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    EXPECT_EQ(describe(get(o, "Add", {L(1)})), "Long 111");
    EXPECT_EQ(describe(get(o, "Add", {L(1), L(2)})), "Long 103");
    EXPECT_EQ(describe(get(o, "Add", {L(1), L(2), L(3)})), "Long 6");
    EXPECT_EQ(errorNumber([&] { get(o, "Add"); }), 450);
    EXPECT_EQ(errorNumber([&] { get(o, "Add", {L(1), L(2), L(3), L(4)}); }), 450);

    EXPECT_EQ(describe(get(o, "Describe", {L(3)})), "String \"number\"");
    EXPECT_EQ(describe(get(o, "Describe", {S(u"3")})), "String \"text\"");
    Other other;
    EXPECT_EQ(describe(get(clsBridge::wrap(&other), "Describe", {L(3)})), "String \"other\"");
}

TEST(clsBridge, ArgumentsConvertAsScriptsConvert)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    struct Case {
        const char* member;
        Value arg;
        const char* result;
    } cases[] = {
        {"Add", Value::double_(2.5), "Long 112"}, // CLng: ties to even
        {"Add", Value::double_(3.5), "Long 114"},
        {"Add", S(u"7"), "Long 117"},
        {"Add", Value(), "Long 110"},
        {"Half", Value::integer(3), "Double 1.5"},
        {"Flag", Value::long_(0), "Boolean True"},
        {"Flag", Value::boolean(true), "Boolean False"},
        {"Sum", Value::array({L(1), Value::double_(2), S(u"3")}), "Long 6"},
        {"Echo", Value::null(), "Null"},
        {"Echo", Value::currency(12345), "Currency 1.2345"},
        {"Echo", Value::integer(-3), "Integer -3"},
        {"Echo", Value::byte(200), "Byte 200"},
        {"Echo", S(u"x"), "String \"x\""},
        {"Echo", Value::array({L(1), S(u"a")}), "Array(0 To 1) Long 1 String \"a\""},
        {"Raw", rulestest::diceOf({2, 2, 3}), "Array(1 To 6) Empty Double 2 Double 1 Empty Empty Empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + describe(c.arg));
        EXPECT_EQ(describe(get(o, c.member, {c.arg})), c.result);
    }
    EXPECT_EQ(describe(get(o, "Small")), "Integer 7");
    EXPECT_EQ(describe(get(o, "Names")), "Array(0 To 2) String \"Ann\" String \"Bo\" String \"Cy\"");
    EXPECT_EQ(errorNumber([&] { get(o, "Add", {S(u"seven")}); }), 13);
    EXPECT_EQ(errorNumber([&] { get(o, "Sum", {L(1)}); }), 13);
    EXPECT_EQ(errorNumber([&] { get(o, "IsMe", {L(1)}); }), 424);
}

TEST(clsBridge, ObjectsInAndOut)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    const Value child = get(o, "Child");
    ASSERT_TRUE(child.isObject());
    EXPECT_EQ(child.asObject()->typeName(), u"Sample");
    EXPECT_EQ(describe(get(child.asObject(), "Number")), "Long 6");
    // Two wrappers of one object are the same object to Is.
    EXPECT_EQ(get(o, "Child").asObject()->identity(), child.asObject()->identity());
    EXPECT_EQ(describe(get(o, "IsMe", {clsBridge::wrapValue(&sample)})), "Boolean True");
    EXPECT_EQ(describe(get(o, "IsMe", {Value::nothing()})), "Boolean False");
    EXPECT_EQ(clsBridge::unwrap(child), sample.Child());

    // An object made for the script lives as long as the script holds it.
    Value owned = get(o, "MakeOwned");
    ASSERT_TRUE(sample.made);
    Value second = owned;
    owned = Value();
    ASSERT_TRUE(sample.made);
    EXPECT_EQ(describe(get(second.asObject(), "Number")), "Long 99");
    second = Value();
    EXPECT_FALSE(sample.made);
}

TEST(clsBridge, UnreachableMembersAreNotSupported)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    for (const char* member : {"deleteLater", "objectName", "Changed", "Hidden", "Missing"}) {
        SCOPED_TRACE(member);
        std::string why;
        EXPECT_EQ(errorNumber([&] { get(o, member); }, &why), 438);
        EXPECT_NE(why.find(member), std::string::npos) << why;
        EXPECT_FALSE(o->hasMember(vbs::intern(std::string_view(member))));
    }
    EXPECT_TRUE(o->hasMember(vbs::intern(std::string_view("playername"))));
    EXPECT_EQ(errorNumber([&] { o->invoke(vbs::Symbol{}, Invoke::Get, {}); }), 438); // no default member
    std::vector<Value> items;
    EXPECT_FALSE(o->enumerate(items));
}

TEST(clsBridge, DefaultMemberAndEnumeration)
{
    WithDefault object;
    auto o = clsBridge::wrap(&object);
    EXPECT_EQ(describe(o->invoke(vbs::Symbol{}, Invoke::Get, {})), "String \"default\"");
    std::vector<Value> items;
    ASSERT_TRUE(o->enumerate(items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(describe(items[2]), "Long 3");
}

TEST(clsBridge, ArgumentsOfAMemberWithoutThemIndexItsValue)
{
    Holder object;
    auto o = clsBridge::wrap(&object);
    EXPECT_EQ(describe(get(o, "Plugins", {S(u"Stats")})), "String \"item Stats\"");
    EXPECT_EQ(describe(get(o, "Totals", {L(1)})), "Long 20");
    EXPECT_EQ(errorNumber([&] { get(o, "Totals", {L(3)}); }), 9);
}

TEST(clsBridge, ErrorsOfMembersPassThroughUnchanged)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    try {
        call(o, "Fail", Invoke::Call, {L(1234)});
        ADD_FAILURE() << "no error";
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.number(), 1234);
        EXPECT_EQ(e.description(), "custom failure");
        EXPECT_EQ(e.source(), "Sample.Fail");
    }
}

// The numbers and texts scripts see in Err when the bridge refuses a call.
TEST(clsBridge, RefusedCallsGiveTheStandardTextsWithWhatTheyAreAbout)
{
    Sample sample;
    auto o = clsBridge::wrap(&sample);
    Holder holder;
    auto h = clsBridge::wrap(&holder);
    QWidget window;
    auto w = clsBridge::wrap(&window);
    auto gone = clsBridge::wrap(new Sample());
    delete static_cast<clsBridge*>(gone.get())->object();
    const Value scriptOnly = Value::object(std::make_shared<ScriptOnly>());

    const struct {
        const char* what;
        std::function<void()> call;
        int number;
        const char* description;
    } cases[] = {
        {"unknown member", [&] { get(o, "Missing"); }, 438, "Object doesn't support this property or method: 'Missing'"},
        {"unknown control", [&] { get(w, "cmdMissing"); }, 438,
         "Object doesn't support this property or method: 'cmdMissing'"},
        {"no default member", [&] { o->invoke(vbs::Symbol{}, Invoke::Get, {}); }, 438,
         "Object doesn't support this property or method: the Sample object has no default member"},
        {"read-only property", [&] { let(o, "Label", {S(u"x")}); }, 450,
         "Wrong number of arguments or invalid property assignment: 'Label' is read-only"},
        {"write-only member", [&] { get(o, "Secret"); }, 450,
         "Wrong number of arguments or invalid property assignment: 'Secret' can only be written"},
        {"argument count", [&] { get(o, "Add"); }, 450,
         "Wrong number of arguments or invalid property assignment: 'Add' with 0 argument(s)"},
        {"argument count of a write", [&] { let(o, "PlayerName", {L(1), L(2), S(u"x")}); }, 450,
         "Wrong number of arguments or invalid property assignment: 'PlayerName' with 2 argument(s)"},
        {"window name", [&] { let(w, "Name", {S(u"x")}); }, 450, "The property 'Name' is read-only"},
        {"object expected", [&] { get(o, "IsMe", {L(1)}); }, 424, "Object required"},
        {"destroyed object", [&] { get(gone, "Number"); }, 424, "Object required: the Sample object no longer exists"},
        {"foreign object", [&] { get(o, "IsMe", {scriptOnly}); }, 13, "Type mismatch: not an object of the program"},
        {"array expected", [&] { get(o, "Sum", {L(1)}); }, 13, "Type mismatch: an array expected"},
        {"Nothing as a value", [&] { get(o, "Half", {Value::nothing()}); }, 91, "Object variable not set"},
        {"index past the end", [&] { get(h, "Totals", {L(3)}); }, 9, "Subscript out of range"},
        {"Qt type without a Variant", [] { clsBridge::toValue(QVariant(QPoint(1, 2))); }, 458,
         "Variable uses an Automation type not supported in VBScript: QPoint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(errorNumber(c.call, &why), c.number);
        EXPECT_EQ(why, c.description);
    }
}

TEST(clsBridge, DestroyedObjectIsAnErrorNotACrash)
{
    auto* sample = new Sample();
    auto o = clsBridge::wrap(sample);
    delete sample;
    std::string why;
    EXPECT_EQ(errorNumber([&] { get(o, "Number"); }, &why), 424);
    EXPECT_NE(why.find("Sample"), std::string::npos) << why;
    EXPECT_EQ(errorNumber([&] { let(o, "Number", {L(1)}); }), 424);
    EXPECT_EQ(clsBridge::unwrap(Value::object(o)), nullptr);
    EXPECT_FALSE(o->hasMember(vbs::intern(std::string_view("Number"))));
}

TEST(clsBridge, OnlyReferenceSeesEveryOtherHolder)
{
    Sample sample;
    Value v = clsBridge::wrapValue(&sample);
    EXPECT_TRUE(clsBridge::onlyReference(v));
    {
        const Value copy = v;
        EXPECT_FALSE(clsBridge::onlyReference(v));
    }
    {
        const QPointer<QObject> watcher(&sample);
        EXPECT_FALSE(clsBridge::onlyReference(v));
    }
    {
        const Value second = clsBridge::wrapValue(&sample);
        EXPECT_FALSE(clsBridge::onlyReference(v));
    }
    EXPECT_TRUE(clsBridge::onlyReference(v));
    EXPECT_FALSE(clsBridge::onlyReference(Value::long_(1)));
    EXPECT_FALSE(clsBridge::onlyReference(Value::object(nullptr)));
    auto* gone = new Sample();
    const Value dead = clsBridge::wrapValue(gone);
    delete gone;
    EXPECT_FALSE(clsBridge::onlyReference(dead));
}

TEST(clsBridge, ConversionsBetweenQVariantAndValue)
{
    struct Case {
        QVariant variant;
        const char* value;
    } cases[] = {
        {QVariant(), "Empty"},
        {QVariant(42), "Long 42"},
        {QVariant::fromValue(short(-4)), "Integer -4"},
        {QVariant(2.5), "Double 2.5"},
        {QVariant(true), "Boolean True"},
        {QVariant::fromValue(uchar(7)), "Byte 7"},
        {QVariant(QStringLiteral("t")), "String \"t\""},
        {QVariant(QStringList{"a", "b"}), "Array(0 To 1) String \"a\" String \"b\""},
        {QVariant(QVariantList{1, QVariant(), "x"}), "Array(0 To 2) Long 1 Empty String \"x\""},
        {QVariant::fromValue(nullptr), "Null"},
        {QVariant(qint64(5)), "Long 5"},
        {QVariant(qint64(1) << 40), "Double 1099511627776"},
        {QVariant(QDate(2000, 1, 1)), "Date 36526"},
        {QVariant::fromValue<QObject*>(nullptr), "Nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Value v = clsBridge::toValue(c.variant);
        EXPECT_EQ(describe(v), c.value);
        // And back: the same value again.
        EXPECT_EQ(describe(clsBridge::toValue(clsBridge::toVariant(v))), c.value);
    }
    // Values without a Qt counterpart travel unchanged.
    for (const Value& v : {Value::currency(5), Value::date(1.5), Value::error(448), rulestest::diceOf({6})}) {
        SCOPED_TRACE(describe(v));
        EXPECT_EQ(describe(clsBridge::toValue(clsBridge::toVariant(v))), describe(v));
    }
    EXPECT_EQ(clsBridge::toVariant(Value::long_(3)).metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(clsBridge::toVariant(Value::integer(3)).metaType(), QMetaType::fromType<short>());
}

TEST(clsBridge, WindowsExposeTheirNamedControls)
{
    QWidget window;
    window.setObjectName("frmTest");
    window.setWindowTitle("Old");
    auto* frame = new QGroupBox("Frame", &window);
    frame->setObjectName("fraBox");
    auto* button = new QPushButton("Old", frame); // nested in a frame
    button->setObjectName("cmdThrow");
    auto* label = new QLabel("Old", &window);
    label->setObjectName("lblInfo");
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("txtName");

    auto w = clsBridge::wrap(&window);
    let(w, "Caption", {S(u"Nelvo")});
    EXPECT_EQ(window.windowTitle(), "Nelvo");
    EXPECT_EQ(describe(get(w, "Name")), "String \"frmTest\"");

    auto control = [&](const char* name) { return get(w, name).asObject(); };
    let(control("CMDTHROW"), "Caption", {S(u"Throw")});
    EXPECT_EQ(button->text(), "Throw");
    let(control("fraBox"), "Caption", {S(u"Players")});
    EXPECT_EQ(frame->title(), "Players");
    let(control("lblInfo"), "Caption", {S(u"Info")});
    EXPECT_EQ(label->text(), "Info");
    let(control("txtName"), "Text", {S(u"Ann")});
    EXPECT_EQ(edit->text(), "Ann");
    EXPECT_EQ(describe(get(control("txtName"), "Text")), "String \"Ann\"");

    auto b = control("cmdThrow");
    let(b, "Left", {L(10)});
    let(b, "Top", {L(20)});
    let(b, "Width", {L(70)});
    let(b, "Height", {L(25)});
    EXPECT_EQ(button->geometry(), QRect(10, 20, 70, 25));
    EXPECT_EQ(describe(get(b, "Width")), "Long 70");
    let(b, "Enabled", {Value::boolean(false)});
    EXPECT_FALSE(button->isEnabled());
    let(b, "Visible", {Value::boolean(false)});
    EXPECT_EQ(describe(get(b, "Visible")), "Boolean False");
    let(b, "ToolTipText", {S(u"Tip")});
    EXPECT_EQ(button->toolTip(), "Tip");

    EXPECT_EQ(errorNumber([&] { let(w, "Name", {S(u"x")}); }), 450);
    EXPECT_EQ(errorNumber([&] { get(w, "cmdMissing"); }), 438);
}

// Caption and Text reach the text each kind of control shows.
TEST(clsBridge, CaptionAndTextOfEachKindOfControl)
{
    QWidget window;
    auto* button = new QPushButton(&window);
    auto* label = new QLabel(&window);
    auto* frame = new QGroupBox(&window);
    auto* line = new QLineEdit(&window);
    auto* rich = new QTextEdit(&window);
    auto* plain = new QPlainTextEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->addItems({"One", "Two"});

    const struct {
        QWidget* widget;
        const char* member;
        std::function<QString()> shown;
    } cases[] = {
        {&window, "Caption", [&] { return window.windowTitle(); }},
        {button, "Caption", [&] { return button->text(); }},
        {button, "Text", [&] { return button->text(); }},
        {label, "Caption", [&] { return label->text(); }},
        {label, "Text", [&] { return label->text(); }},
        {frame, "Caption", [&] { return frame->title(); }},
        {line, "Text", [&] { return line->text(); }},
        {plain, "Text", [&] { return plain->toPlainText(); }},
        {combo, "Text", [&] { return combo->currentText(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.widget->metaObject()->className()) + "." + c.member);
        auto o = clsBridge::wrap(c.widget);
        let(o, c.member, {S(u"Two")});
        EXPECT_EQ(c.shown(), "Two");
        EXPECT_EQ(describe(get(o, c.member)), "String \"Two\"");
    }
    // QTextEdit's own setText slot comes before the window properties: Text
    // can be written through it, but not read.
    auto r = clsBridge::wrap(rich);
    let(r, "Text", {S(u"Two")});
    EXPECT_EQ(rich->toPlainText(), "Two");
    EXPECT_EQ(errorNumber([&] { get(r, "Text"); }), 450);

    // A plain widget or frame has a Caption but no Text.
    for (QWidget* w : {&window, static_cast<QWidget*>(frame)}) {
        EXPECT_EQ(errorNumber([&] { get(clsBridge::wrap(w), "Text"); }), 438);
        EXPECT_EQ(errorNumber([&] { let(clsBridge::wrap(w), "Text", {S(u"x")}); }), 438);
    }
}

// Visible says whether the control was hidden, not whether it is on screen:
// the controls of a window not shown yet are visible.
TEST(clsBridge, VisibleIsWhetherTheControlWasHidden)
{
    QWidget window;
    auto* button = new QPushButton(&window);
    auto b = clsBridge::wrap(button);
    ASSERT_FALSE(button->isVisible());
    EXPECT_EQ(describe(get(b, "Visible")), "Boolean True");
    let(b, "Visible", {Value::boolean(false)});
    EXPECT_EQ(describe(get(b, "Visible")), "Boolean False");
    let(b, "Visible", {Value::boolean(true)});
    EXPECT_EQ(describe(get(b, "Visible")), "Boolean True");
}

// Value of a check box is 0, 1 or 2 (grayed), as in VB; of an option button
// True or False. Other controls have no Value, so the name stays free.
TEST(clsBridge, ValueOfCheckBoxesAndOptionButtons)
{
    QWidget window;
    auto* check = new QCheckBox(&window);
    auto c = clsBridge::wrap(check);
    EXPECT_EQ(describe(get(c, "Value")), "Integer 0");
    for (const auto& [value, state] : {std::pair{1, Qt::Checked}, {2, Qt::PartiallyChecked}, {0, Qt::Unchecked}}) {
        SCOPED_TRACE(value);
        let(c, "Value", {L(value)});
        EXPECT_EQ(check->checkState(), state);
        EXPECT_EQ(describe(get(c, "Value")), "Integer " + std::to_string(value));
    }
    std::string why;
    for (const Value& bad : {L(3), Value::boolean(true)}) { // True is -1
        SCOPED_TRACE(describe(bad));
        EXPECT_EQ(errorNumber([&] { let(c, "Value", {bad}); }, &why), 380);
        EXPECT_EQ(check->checkState(), Qt::Unchecked);
    }
    EXPECT_EQ(why, "Invalid property value: a check box's Value is 0, 1 or 2, not -1");

    // Option buttons of one window exclude each other; a script may still
    // clear the checked one.
    auto* first = new QRadioButton(&window);
    auto* second = new QRadioButton(&window);
    auto a = clsBridge::wrap(first), b = clsBridge::wrap(second);
    let(a, "Value", {Value::boolean(true)});
    let(b, "Value", {Value::boolean(true)});
    EXPECT_EQ(describe(get(a, "Value")), "Boolean False");
    EXPECT_EQ(describe(get(b, "Value")), "Boolean True");
    let(b, "Value", {Value::boolean(false)});
    EXPECT_FALSE(second->isChecked());
    EXPECT_TRUE(second->autoExclusive());
    let(a, "Value", {Value::boolean(true)});
    let(b, "Value", {Value::boolean(true)});
    EXPECT_FALSE(first->isChecked());

    // A button has no Value; a control named Value is reached by its name.
    auto* button = new QPushButton(&window);
    EXPECT_EQ(errorNumber([&] { get(clsBridge::wrap(button), "Value"); }), 438);
    auto* named = new QLabel("named", &window);
    named->setObjectName("Value");
    EXPECT_EQ(describe(get(get(clsBridge::wrap(&window), "Value").asObject(), "Caption")), "String \"named\"");
}

TEST(clsBridge, ScriptsReachObjectsThroughTheEngine)
{
    Sample sample;
    clsScript script;
    script.setHostObjects(&sample, nullptr, nullptr);
    const Value v = script.Execute(
        "Game.PlayerName(0) = \"Eve\"\r\n"
        "Game.Number = Game.Add(1, 2)\r\n"
        "Set c = Game.Child\r\n"
        "Value = Game.PlayerName(0) & \" \" & Game.Number & \" \" & c.Number & \" \" & TypeName(c)",
        Value());
    EXPECT_EQ(script.lastErrorText(), "");
    EXPECT_EQ(describe(v), "String \"Eve 103 104 Sample\"");

    // An error of the member reaches the script as Err.
    const Value e = script.Execute("On Error Resume Next\r\nGame.Fail 77\r\nValue = Err.Number & \" \" & Err.Description",
                                   Value());
    EXPECT_EQ(describe(e), "String \"77 custom failure\"");

    QWidget window;
    auto* button = new QPushButton(&window);
    button->setObjectName("cmdThrow");
    script.Execute(QStringLiteral("Array.cmdThrow.Caption = \"Throw\""), QVariant::fromValue<QObject*>(&window));
    EXPECT_EQ(script.lastErrorText(), "");
    EXPECT_EQ(button->text(), "Throw");
}

// A member's reference parameter acts as ByRef: a plain variable passed to it
// takes what the member leaves there; a value in parentheses, a literal or
// an expression is passed as a copy. A member that writes nothing leaves the
// variable as it is.
TEST(clsBridge, ReferenceParametersWriteBackToVariables)
{
    Sample sample;
    clsScript script;
    script.setHostObjects(&sample, nullptr, nullptr);
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"x = 0 : t = \"a\" : k = 7 : r = Game.Fill(x, t, k) : Value = x & \" \" & t & \" \" & k & \" \" & r",
         "String \"2.5 a! 7 7\""},
        {"x = 4 : t = \"\" : Game.Fill x, t, 1 : Value = x & t", "String \"8!\""},
        {"x = 4 : t = \"\" : Call Game.Fill(x, (t), 1) : Value = x & t", "String \"8\""},
        {"Dim x : Game.Fill (x), \"lit\", 1 : Value = IsEmpty(x)", "Boolean True"},
        {"Game.Fill 1 + 2, \"\", 3 : Value = 1", "Integer 1"},
        {"Game.Fill Array, \"\", 0 : Value = Array", "Double 6"}, // a parameter of the code
        {"x = 3 : Game.Look x : Value = x", "Integer 3"},
        {"s = \"3\" : Game.Look s : Value = s", "String \"3\""},
    };
    for (const auto& c : cases) {
        const Value v = script.Execute(QString::fromLatin1(c.code), Value::integer(3));
        EXPECT_EQ(script.lastErrorText(), "") << c.code;
        EXPECT_EQ(describe(v), c.expected) << c.code;
    }
}

// A member a class serves directly: found in any letter case, its argument
// converted as for any member; the calls it does not take, and objects of
// a subclass, go through the meta-object system.
TEST(clsBridge, DirectMembersServeOnlyTheCallsTheyTake)
{
    Direct direct;
    DirectChild child;
    auto d = clsBridge::wrap(&direct);
    auto c = clsBridge::wrap(&child);
    Direct::directCalls = 0;
    EXPECT_EQ(describe(get(d, "twice", {S(u"21")})), "Long 42");
    EXPECT_EQ(describe(call(d, "TWICE", Invoke::Call, {Value::double_(2.5)})), "Long 4");
    EXPECT_EQ(Direct::directCalls, 2);
    EXPECT_EQ(errorNumber([&] { get(d, "Twice", {S(u"x")}); }), 13);
    EXPECT_EQ(errorNumber([&] { get(d, "Twice", {}); }), 450);
    EXPECT_EQ(errorNumber([&] { let(d, "Twice", {L(1)}); }), 450);
    EXPECT_EQ(describe(get(c, "Twice", {L(5)})), "Long 10");
    EXPECT_EQ(Direct::directCalls, 3); // the failed conversion only
}

#include "test_clsBridge.moc"

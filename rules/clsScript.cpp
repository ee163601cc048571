#include "rules/clsScript.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "rules/clsBridge.h"
#include "support/ScriptCaps.h"
#include "support/Text.h"

namespace {

clsScript::Hooks& hooks()
{
    static clsScript::Hooks h;
    return h;
}

const std::u16string WrapperHead = u"Function Value(Array)\r\n";
const std::u16string WrapperTail = u"\r\nEnd Function";

// The controls scripts may add: VB's intrinsic controls that our windows'
// properties (Caption, Text, Value, position, Visible, Enabled) describe.
// Lists, combo boxes and timers need methods and events that scripts
// cannot reach here, so they are not offered.
struct ControlClass {
    const char* classId;
    QWidget* (*make)(QWidget* parent);
};

QLabel* pictureBox(QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken); // a picture box has a border, an image none
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return box;
}

const ControlClass ControlClasses[] = {
    {"VB.CommandButton", [](QWidget* p) -> QWidget* { return new QPushButton(p); }},
    {"VB.Label", [](QWidget* p) -> QWidget* { return new QLabel(p); }},
    {"VB.TextBox", [](QWidget* p) -> QWidget* { return new QLineEdit(p); }},
    {"VB.CheckBox", [](QWidget* p) -> QWidget* { return new QCheckBox(p); }},
    {"VB.OptionButton", [](QWidget* p) -> QWidget* { return new QRadioButton(p); }},
    {"VB.Frame", [](QWidget* p) -> QWidget* { return new QGroupBox(p); }},
    {"VB.PictureBox", [](QWidget* p) -> QWidget* { return pictureBox(p); }},
    {"VB.Image", [](QWidget* p) -> QWidget* { return new QLabel(p); }},
};

// Marks the controls that scripts added, so a window can be held to a limit.
const char* const AddedByScript = "_nelvo_added_by_script";
// A game type looping over AddControl must not fill the memory with widgets
// that outlive its run.
constexpr int MaxAddedControls = nelvo::caps::AddedControls;
constexpr int ControlNameTaken = 727; // VB's "There is already a control with the name"

// VB's rule for names: a letter, then letters, digits and "_", at most 40.
bool isControlName(const QString& name)
{
    auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (name.isEmpty() || name.size() > 40 || !letter(name[0]))
        return false;
    for (QChar c : name)
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    return true;
}

bool holdsName(const QWidget* window, const QString& name)
{
    const QList<QObject*> all = window->findChildren<QObject*>();
    return std::any_of(all.begin(), all.end(),
                       [&](const QObject* o) { return o->objectName().compare(name, Qt::CaseInsensitive) == 0; });
}

int addedControls(const QWidget* window)
{
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    return int(std::count_if(all.begin(), all.end(), [](const QWidget* w) { return w->property(AddedByScript).toBool(); }));
}

} // namespace

clsScript::clsScript(QObject* parent) : QObject(parent) {}

clsScript::~clsScript() = default;

void clsScript::setHostObjects(QObject* game, QObject* form, QObject* net)
{
    // The same objects keep their wrappers: the engine then finds its kept
    // setup unchanged (a dice vector's host gets the game's objects anew for
    // every vector).
    const auto hold = [](QPointer<QObject>& held, vbs::ObjectRef& ref, QObject* object) {
        if (!object || held.data() != object || !ref)
            ref = clsBridge::wrap(object);
        held = object;
    };
    hold(game_, gameRef_, game);
    hold(form_, formRef_, form);
    hold(net_, netRef_, net);
}

void clsScript::prepare(vbs::Engine& engine)
{
    using namespace std::string_view_literals;
    // The names never change: one key for them, and the engine compares
    // no more than the objects on every run.
    static const uint64_t namesKey = vbs::Engine::NewNamesKey();
    const vbs::Engine::NamedObject objects[] = {{u"Game"sv, gameRef_}, {u"Form"sv, formRef_}, {u"Net"sv, netRef_}};
    engine.ResetWith(namesKey, objects);
    engine.UseSafeSubset = true;
    engine.AllowUI = false;
}

void clsScript::AddHostObjects(vbs::Engine& engine) const
{
    using namespace std::string_view_literals;
    engine.AddObject(u"Game"sv, gameRef_);
    engine.AddObject(u"Form"sv, formRef_);
    engine.AddObject(u"Net"sv, netRef_);
}

vbs::Value clsScript::Execute(const QString& Scode, const vbs::Value& Paramenter)
{
    using namespace std::string_view_literals;
    // Code run from inside a run of this host (a script calling
    // Game.Script.Execute) gets an engine of its own: resetting the busy one
    // would pull the code from under the running script.
    std::unique_ptr<vbs::Engine> nested;
    vbs::Engine* engine = &engine_;
    if (running_ > 0) {
        nested = std::make_unique<vbs::Engine>();
        engine = nested.get();
    }
    struct Running {
        int& depth;
        explicit Running(int& d) : depth(d) { ++depth; }
        ~Running() { --depth; }
    } running(running_);

    if (lastError_.number != 0 || lastError_.line != 0 || lastError_.column != 0 || !lastError_.description.empty() ||
        !lastError_.source.empty() || !lastError_.text.empty())
        lastError_ = {};
    try {
        prepare(*engine);
        const auto wrap = [&](std::u16string& code) {
            code.clear();
            code.reserve(WrapperHead.size() + size_t(Scode.size()) + WrapperTail.size());
            code.append(WrapperHead).append(Scode.toStdU16String()).append(WrapperTail);
        };
        // A nested Execute wraps its code on its own: the outer one may
        // still read what it gave AddCode.
        std::u16string nestedCode;
        const std::u16string* code = &nestedCode;
        const size_t* hash = nullptr;
        if (nested) {
            wrap(nestedCode);
        } else {
            // The same text finds its wrapped form again; the same shared
            // QString data needs no comparison of the texts.
            // Texts a run apart may sit at addresses a few bytes apart: the
            // address is mixed before it picks the set.
            const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(Scode.constData())) * 0x9E3779B97F4A7C15ull;
            Wrapped(&set)[2] = wrapped_[(mixed >> 32) % std::size(wrapped_)];
            const auto holds = [&](Wrapped& w) {
                if (w.code.empty())
                    return false;
                if (w.scode.data_ptr().isSharedWith(Scode.data_ptr()) && w.scode.constData() == Scode.constData() &&
                    w.scode.size() == Scode.size())
                    return true;
                if (w.scode != Scode)
                    return false;
                // The caller's own copy of the text, most often passed again
                // (a condition for every element), then needs no comparison.
                if (Scode.data_ptr().isMutable())
                    w.scode = Scode;
                return true;
            };
            bool same = holds(set[0]);
            if (!same && holds(set[1])) {
                std::swap(set[0], set[1]);
                same = true;
            }
            if (!same)
                std::swap(set[0], set[1]); // the older one makes room
            Wrapped& w = set[0];
            if (!same) {
                wrap(w.code);
                // A copy of its own where Scode does not own its text (a
                // literal, raw data that its owner may change).
                w.scode = Scode.data_ptr().isMutable() ? Scode : QString(Scode.constData(), Scode.size());
            }
            if (!same)
                w.hash = std::hash<std::u16string_view>{}(w.code);
            code = &w.code;
            hash = &w.hash;
        }
        if (hash)
            engine->AddCode(*code, *hash);
        else
            engine->AddCode(*code);
        vbs::Value result = engine->Call(u"Value"sv, std::span<const vbs::Value>(&Paramenter, 1));
        // A nested Execute that failed inside this run left its error here;
        // this run succeeded all the same.
        lastError_ = {};
        return result;
    } catch (const vbs::Error& e) {
        lastError_ = engine->Error();
        if (lastError_.number == 0) {
            lastError_.number = e.number();
            lastError_.description = vbs::fromUtf8(e.description());
            lastError_.source = vbs::fromUtf8(e.source());
            lastError_.line = e.line;
            lastError_.column = e.column;
        }
    } catch (const std::bad_alloc&) {
        lastError_ = {};
        lastError_.number = vbs::err::OutOfMemory;
        lastError_.description = vbs::fromUtf8(vbs::errorText(vbs::err::OutOfMemory));
    } catch (const std::exception& e) {
        lastError_ = {};
        lastError_.number = 51;
        lastError_.description = vbs::fromUtf8(std::string("Internal error: ") + e.what());
    }
    // The wrapper's first line is not the caller's.
    lastError_.line = lastError_.line > 1 ? lastError_.line - 1 : 0;
    emit ScriptFailed(lastErrorText());
    return {};
}

QVariant clsScript::Execute(const QString& Scode, const QVariant& Paramenter)
{
    vbs::Value parameter;
    try {
        parameter = clsBridge::toValue(Paramenter);
    } catch (const vbs::Error& e) {
        reportFailure(e.number(), QString::fromStdString(e.description()), QStringLiteral("clsScript.Execute"));
        return {};
    }
    const vbs::Value result = Execute(Scode, parameter);
    return clsBridge::toVariant(result);
}

QString clsScript::lastErrorText() const
{
    if (lastError_.number == 0)
        return {};
    QString text = QStringLiteral("error %1: %2").arg(lastError_.number).arg(QString::fromStdU16String(lastError_.description));
    return lastError_.line > 0 ? QStringLiteral("line %1: %2").arg(lastError_.line).arg(text) : text;
}

void clsScript::reportFailure(int number, const QString& description, const QString& source)
{
    lastError_ = {};
    lastError_.number = number;
    lastError_.description = description.isEmpty() ? vbs::fromUtf8(vbs::errorText(number)) : description.toStdU16String();
    lastError_.source = source.toStdU16String();
    emit ScriptFailed(lastErrorText());
}

void clsScript::setHooks(Hooks h)
{
    hooks() = std::move(h);
}

// Checks everything before it creates anything, so a refused call leaves
// the window as it was. The parent is checked first, as VB reaches Parent's
// control collection before it looks at the class or the name.
QObject* clsScript::AddControl(const QString& Class, const QString& Name, QObject* Parent)
{
    const QString source = QStringLiteral("clsScript.AddControl");
    if (!Parent)
        nelvo::raise(vbs::err::ObjectNotSet, source,
                     nelvo::errorText(vbs::err::ObjectNotSet, QStringLiteral("AddControl needs a window as its Parent")));
    auto* parent = qobject_cast<QWidget*>(Parent);
    if (!parent)
        nelvo::raise(vbs::err::NoSuchMember, source,
                     nelvo::errorText(vbs::err::NoSuchMember,
                                      QStringLiteral("a %1 holds no controls; AddControl needs a window as its Parent")
                                          .arg(QString::fromLatin1(Parent->metaObject()->className()))));

    const auto kind = std::find_if(std::begin(ControlClasses), std::end(ControlClasses), [&](const ControlClass& c) {
        return Class.compare(QLatin1String(c.classId), Qt::CaseInsensitive) == 0;
    });
    if (kind == std::end(ControlClasses))
        nelvo::raise(vbs::err::CannotCreateObject, source,
                     nelvo::errorText(vbs::err::CannotCreateObject, QStringLiteral("'%1' is no control class").arg(Class)));

    if (!isControlName(Name))
        nelvo::raise(vbs::err::InvalidCall, source,
                     nelvo::errorText(vbs::err::InvalidCall, QStringLiteral("'%1' is no valid control name").arg(Name)));
    QWidget* window = parent->window();
    if (holdsName(window, Name))
        nelvo::raise(ControlNameTaken, source, QStringLiteral("There is already a control with the name '%1'").arg(Name));
    // A name the window or the parent answers to itself (Caption, Show)
    // would hide the control from scripts.
    const vbs::Symbol symbol = vbs::intern(Name.toStdU16String());
    if (clsBridge(window).hasMember(symbol) || clsBridge(parent).hasMember(symbol))
        nelvo::raise(vbs::err::InvalidCall, source,
                     nelvo::errorText(vbs::err::InvalidCall,
                                      QStringLiteral("'%1' is a member of the window, not free for a control").arg(Name)));
    if (addedControls(window) >= MaxAddedControls)
        nelvo::raise(vbs::err::OutOfMemory, source,
                     nelvo::errorText(vbs::err::OutOfMemory,
                                      QStringLiteral("a window takes at most %1 controls from scripts").arg(MaxAddedControls)));

    QWidget* control = kind->make(parent);
    control->setObjectName(Name);
    control->setProperty(AddedByScript, true);
    // Placed at the parent's top left, as VB places it; big enough to be seen.
    control->resize(control->sizeHint().expandedTo(QSize(80, 24)));
    control->show();
    return control;
}

QObject* clsScript::ScriptForms()
{
    return hooks().forms ? hooks().forms() : nullptr;
}

QObject* clsScript::ScriptPlugins()
{
    return hooks().plugins ? hooks().plugins() : nullptr;
}

void clsScript::Quit()
{
    if (hooks().quit)
        hooks().quit();
}

#include "rules/clsBridge.h"

#include "rules/ScriptPolicy.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "support/Text.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"
#include "vbscript/Symbol.h"

using vbs::Invoke;
using vbs::Symbol;
using vbs::Value;

namespace {

const char* const ScriptOwned = "_nelvo_script_owned";
constexpr int InvalidPropertyValue = 380; // VB's number for a property value out of its range

QString qstr(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string u16(const QString& s) { return s.toStdU16String(); }

[[noreturn]] void fail(int number, const std::string& detail)
{
    throw vbs::Error(number, vbs::errorText(number, detail));
}

std::string latin1(const char* name) { return QString::fromLatin1(name).toStdString(); }
std::string quoted(Symbol member) { return "'" + vbs::toUtf8(vbs::symbolName(member)) + "'"; }

// ---------------------------------------------------------------------------
// Member lookup, cached per (class, name).

struct MethodInfo {
    int index = -1;
    QMetaType result;
    std::vector<QMetaType> params;
    std::vector<bool> byRef; // a non-const reference: what the method leaves there goes back to the script
};

// The usual properties of a window or control that Qt names differently.
enum class Alias { None, Caption, Text, Value, Enabled, Visible, Left, Top, Width, Height, ToolTipText, Name };

struct MemberInfo {
    std::vector<MethodInfo> getters; // methods of the member's name
    std::vector<MethodInfo> setters; // methods named "set" + the name
    int property = -1;
    Alias alias = Alias::None;
    clsBridge::DirectMember direct = nullptr;
    // What the policy table refuses scripts (rules/ScriptPolicy.h): a read
    // or call, a write. The class named in the refusal.
    bool refusedRead = false, refusedWrite = false;
    const char* refusedBy = nullptr;
    // A member of Qt's own classes or a window property: a text it is given
    // stays in the control, within caps::ControlText.
    bool controlText = false;
    bool found() const { return !getters.empty() || !setters.empty() || property >= 0 || alias != Alias::None; }
};

struct Key {
    const QMetaObject* meta;
    uint32_t symbol;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const noexcept { return std::hash<const void*>()(k.meta) ^ (size_t(k.symbol) * 0x9E3779B97F4A7C15ull); }
};

Alias aliasOf(const std::u16string& folded)
{
    static const std::unordered_map<std::u16string, Alias> aliases{
        {u"caption", Alias::Caption}, {u"text", Alias::Text},   {u"enabled", Alias::Enabled},
        {u"visible", Alias::Visible}, {u"left", Alias::Left},   {u"top", Alias::Top},
        {u"width", Alias::Width},     {u"height", Alias::Height}, {u"tooltiptext", Alias::ToolTipText},
        {u"name", Alias::Name},        {u"value", Alias::Value},
    };
    auto it = aliases.find(folded);
    return it == aliases.end() ? Alias::None : it->second;
}

std::u16string foldedName(const QByteArray& name)
{
    return vbs::foldCase(u16(QString::fromLatin1(name)));
}

MethodInfo methodInfo(const QMetaMethod& m)
{
    MethodInfo info;
    info.index = m.methodIndex();
    info.result = m.returnMetaType();
    for (int i = 0; i < m.parameterCount(); ++i) {
        // Qt gives a reference parameter ("double&") no type of its own.
        QMetaType type = m.parameterMetaType(i);
        const QByteArray name = m.parameterTypeName(i);
        const bool byRef = !type.isValid() && name.endsWith('&');
        if (byRef)
            type = QMetaType::fromName(name.chopped(1));
        info.params.push_back(type);
        info.byRef.push_back(byRef);
    }
    return info;
}

// Fills info from the methods and properties in [methodFrom, methodTo) and
// [propertyFrom, propertyTo); true when any matched.
bool scan(const QMetaObject* meta, const std::u16string& folded, int methodFrom, int methodTo, int propertyFrom,
          int propertyTo, MemberInfo& info)
{
    const std::u16string setter = u"set" + folded;
    for (int i = methodFrom; i < methodTo; ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.access() != QMetaMethod::Public)
            continue;
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        const std::u16string name = foldedName(m.name());
        if (name == folded)
            info.getters.push_back(methodInfo(m));
        else if (name == setter)
            info.setters.push_back(methodInfo(m));
    }
    for (int i = propertyFrom; i < propertyTo && info.property < 0; ++i)
        if (foldedName(meta->property(i).name()) == folded)
            info.property = i;
    return info.found();
}

// Marks what the policy table refuses; the most restrictive entry of the
// methods and the property that share the name holds.
void applyPolicy(const QMetaObject* meta, MemberInfo& info)
{
    auto refuse = [&](bool& flag, const QMetaObject* declaring) {
        flag = true;
        if (!info.refusedBy)
            info.refusedBy = declaring ? declaring->className() : meta->className();
    };
    auto qt = [](const QMetaObject* declaring) { return declaring && nelvo::isQtClass(declaring); };
    info.controlText = info.alias != Alias::None;
    auto checkMethods = [&](const std::vector<MethodInfo>& methods, bool& flag) {
        for (const MethodInfo& m : methods) {
            const QMetaObject* declaring = nelvo::declaringMethodClass(meta, m.index);
            info.controlText = info.controlText || qt(declaring);
            if (nelvo::methodPermit(declaring, meta->method(m.index).name()) == nelvo::Permit::Refused)
                refuse(flag, declaring);
        }
    };
    checkMethods(info.getters, info.refusedRead);
    checkMethods(info.setters, info.refusedWrite);
    if (info.property >= 0) {
        const QMetaObject* declaring = nelvo::declaringPropertyClass(meta, info.property);
        const QByteArray name = meta->property(info.property).name();
        info.controlText = info.controlText || qt(declaring);
        if (nelvo::propertyPermit(declaring, name, false) == nelvo::Permit::Refused)
            refuse(info.refusedRead, declaring);
        if (meta->property(info.property).isWritable()
            && nelvo::propertyPermit(declaring, name, true) == nelvo::Permit::Refused)
            refuse(info.refusedWrite, declaring);
    }
}

std::unordered_map<Key, clsBridge::DirectMember, KeyHash>& directMembers()
{
    static std::unordered_map<Key, clsBridge::DirectMember, KeyHash> map;
    return map;
}

const MemberInfo& lookup(const QMetaObject* meta, Symbol member)
{
    static std::unordered_map<Key, MemberInfo, KeyHash> cache;
    const Key key{meta, member.id};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    // QObject's own members (deleteLater, objectName...) stay out of reach.
    // For widgets the members of our classes and of Qt's control classes
    // come first, then the usual window properties, then QWidget's own.
    const std::u16string& folded = vbs::symbolFolded(member);
    const QMetaObject& object = QObject::staticMetaObject;
    const bool widget = meta->inherits(&QWidget::staticMetaObject);
    const QMetaObject& base = widget ? QWidget::staticMetaObject : object;
    MemberInfo info;
    if (!scan(meta, folded, base.methodCount(), meta->methodCount(), base.propertyCount(), meta->propertyCount(), info)
        && widget) {
        info.alias = aliasOf(folded);
        // Only the controls with a checked state have a Value; on others the
        // name stays free for a named control.
        if (info.alias == Alias::Value && !meta->inherits(&QCheckBox::staticMetaObject)
            && !meta->inherits(&QRadioButton::staticMetaObject))
            info.alias = Alias::None;
        if (info.alias == Alias::None)
            scan(meta, folded, object.methodCount(), base.methodCount(), object.propertyCount(), base.propertyCount(),
                 info);
    }
    if (info.found()) {
        applyPolicy(meta, info);
        const auto direct = directMembers().find(key);
        if (direct != directMembers().end())
            info.direct = direct->second;
    }
    return cache.emplace(key, std::move(info)).first->second;
}

// A child (at any depth) whose objectName is the name, nearest first.
QObject* findNamedChild(QObject* root, const QString& name)
{
    std::deque<QObject*> queue(root->children().begin(), root->children().end());
    while (!queue.empty()) {
        QObject* o = queue.front();
        queue.pop_front();
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
        for (QObject* c : o->children())
            queue.push_back(c);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Widget aliases.

Value aliasGet(QWidget* w, Alias alias, Symbol member)
{
    switch (alias) {
    case Alias::Caption:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return Value::string(u16(b->text()));
        if (auto* l = qobject_cast<QLabel*>(w)) return Value::string(u16(l->text()));
        if (auto* g = qobject_cast<QGroupBox*>(w)) return Value::string(u16(g->title()));
        return Value::string(u16(w->windowTitle()));
    case Alias::Text:
        if (auto* e = qobject_cast<QLineEdit*>(w)) return Value::string(u16(e->text()));
        if (auto* e = qobject_cast<QTextEdit*>(w)) return Value::string(u16(e->toPlainText()));
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return Value::string(u16(e->toPlainText()));
        if (auto* c = qobject_cast<QComboBox*>(w)) return Value::string(u16(c->currentText()));
        if (auto* l = qobject_cast<QLabel*>(w)) return Value::string(u16(l->text()));
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return Value::string(u16(b->text()));
        break;
    case Alias::Value:
        // A check box's Value is 0 unchecked, 1 checked, 2 grayed; an option button's True or False.
        if (auto* c = qobject_cast<QCheckBox*>(w))
            return Value::integer(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
        if (auto* r = qobject_cast<QRadioButton*>(w)) return Value::boolean(r->isChecked());
        break;
    case Alias::Enabled: return Value::boolean(w->isEnabled());
    case Alias::Visible: return Value::boolean(!w->isHidden());
    case Alias::Left: return Value::long_(w->x());
    case Alias::Top: return Value::long_(w->y());
    case Alias::Width: return Value::long_(w->width());
    case Alias::Height: return Value::long_(w->height());
    case Alias::ToolTipText: return Value::string(u16(w->toolTip()));
    case Alias::Name: return Value::string(u16(w->objectName()));
    case Alias::None: break;
    }
    vbs::raiseNoSuchMember(member);
}

// A script's size or position for a window (caps::WindowSize, WindowPosition).
int32_t pixels(const Value& v, int32_t lowest, int32_t highest, Symbol member)
{
    const int32_t value = vbs::toLong(v);
    if (value < lowest || value > highest)
        throw vbs::Error(InvalidPropertyValue, "Invalid property value: " + quoted(member) + " is "
                                                   + std::to_string(lowest) + " to " + std::to_string(highest)
                                                   + ", not " + std::to_string(value));
    return value;
}

void setCheckValue(QCheckBox* box, int32_t value)
{
    if (value < 0 || value > 2)
        throw vbs::Error(InvalidPropertyValue, "Invalid property value: a check box's Value is 0, 1 or 2, not "
                                                   + std::to_string(value));
    if (value == 2)
        box->setTristate(true);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// An option button of a group can be cleared by a script, as in VB; Qt
// refuses to uncheck the checked button of an exclusive group.
void setOptionValue(QRadioButton* option, bool value)
{
    const bool exclusive = option->autoExclusive();
    if (!value)
        option->setAutoExclusive(false);
    option->setChecked(value);
    option->setAutoExclusive(exclusive);
}

void aliasLet(QWidget* w, Alias alias, const Value& v, Symbol member)
{
    auto text = [&] { return qstr(vbs::toString(v)); };
    switch (alias) {
    case Alias::Caption:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text());
        if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(text());
        return w->setWindowTitle(text());
    case Alias::Text:
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(text());
        if (auto* e = qobject_cast<QTextEdit*>(w)) return e->setPlainText(text());
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->setPlainText(text());
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->setCurrentText(text());
        if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text());
        break;
    case Alias::Value:
        if (auto* c = qobject_cast<QCheckBox*>(w)) return setCheckValue(c, vbs::toLong(v));
        if (auto* r = qobject_cast<QRadioButton*>(w)) return setOptionValue(r, vbs::toBoolean(v));
        break;
    case Alias::Enabled: return w->setEnabled(vbs::toBoolean(v));
    case Alias::Visible: return w->setVisible(vbs::toBoolean(v));
    case Alias::Left: return w->move(pixels(v, -nelvo::caps::WindowPosition, nelvo::caps::WindowPosition, member), w->y());
    case Alias::Top: return w->move(w->x(), pixels(v, -nelvo::caps::WindowPosition, nelvo::caps::WindowPosition, member));
    case Alias::Width: return w->resize(pixels(v, 0, nelvo::caps::WindowSize, member), w->height());
    case Alias::Height: return w->resize(w->width(), pixels(v, 0, nelvo::caps::WindowSize, member));
    case Alias::ToolTipText: return w->setToolTip(text());
    case Alias::Name:
        throw vbs::Error(vbs::err::WrongArgumentCount, "The property " + quoted(member) + " is read-only");
    case Alias::None: break;
    }
    vbs::raiseNoSuchMember(member);
}

// A text a script gives a control is shown as text: as rich text it would
// load the images it names, from any file. A label takes it as plain text;
// a tooltip or What's This text, which has no such setting, escaped.
void keepPlain(QObject* object, Symbol member, std::span<Value> args)
{
    bool rich = false;
    for (const Value& arg : args)
        rich = rich || (arg.isString() && Qt::mightBeRichText(qstr(arg.asString())));
    if (!rich)
        return;
    if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setTextFormat(Qt::PlainText);
        return;
    }
    const std::u16string& name = vbs::symbolFolded(member);
    if (name != u"tooltiptext" && name != u"tooltip" && name != u"settooltip" && name != u"whatsthis"
        && name != u"setwhatsthis")
        return;
    for (Value& arg : args)
        if (arg.isString())
            arg = Value::string(
                u16(QStringLiteral("<p style='white-space:pre'>") + qstr(arg.asString()).toHtmlEscaped() + "</p>"));
}

// ---------------------------------------------------------------------------
// Calls.

bool isQObjectPointer(QMetaType t) { return t.flags().testFlag(QMetaType::PointerToQObject); }
bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// How well a script value fits a parameter type: 0 not at all, 3 exactly.
int fit(const Value& v, QMetaType t)
{
    if (t == QMetaType::fromType<Value>() || t == QMetaType::fromType<QVariant>())
        return 2;
    if (isQObjectPointer(t))
        return v.isObject() ? 3 : 0;
    if (v.isObject())
        return 1; // through its default member
    const int id = t.id();
    if (isNumberType(id))
        return v.isNumeric() || v.isEmpty() ? 3 : v.isString() ? 1 : 0;
    if (id == QMetaType::QString)
        return v.isString() ? 3 : v.isArray() ? 0 : 1;
    if (id == QMetaType::QStringList || id == QMetaType::QVariantList)
        return v.isArray() ? 3 : 0;
    return 1;
}

// The candidate taking as many arguments as given whose types fit best; when
// none fits, the first of that count, whose conversion then raises the error.
const MethodInfo* choose(const std::vector<MethodInfo>& candidates, std::span<const Value> args)
{
    const MethodInfo* best = nullptr;
    const MethodInfo* first = nullptr;
    int bestScore = -1;
    for (const MethodInfo& m : candidates) {
        if (m.params.size() != args.size())
            continue;
        if (!first)
            first = &m;
        int score = 0;
        for (size_t i = 0; i < args.size() && score >= 0; ++i) {
            const int f = fit(args[i], m.params[i]);
            score = f == 0 ? -1 : score + f;
        }
        if (score > bestScore) {
            best = &m;
            bestScore = score;
        }
    }
    return best ? best : first;
}

// A method's reference parameters write back into args, which the engine
// then stores in the script's variables.
Value call(QObject* object, const MethodInfo& m, std::span<Value> args)
{
    constexpr size_t Inline = 8;
    std::array<QVariant, Inline> inlineStore;
    std::vector<QVariant> heapStore;
    QVariant* store = inlineStore.data();
    if (args.size() > Inline) {
        heapStore.resize(args.size());
        store = heapStore.data();
    }
    std::array<void*, Inline + 1> inlineArgv;
    std::vector<void*> heapArgv;
    void** argv = inlineArgv.data();
    if (args.size() > Inline) {
        heapArgv.resize(args.size() + 1);
        argv = heapArgv.data();
    }

    const bool variantResult = m.result == QMetaType::fromType<QVariant>();
    const bool voidResult = m.result.id() == QMetaType::Void || !m.result.isValid();
    QVariant result = variantResult || voidResult ? QVariant() : QVariant(m.result);
    argv[0] = voidResult ? nullptr : variantResult ? static_cast<void*>(&result) : result.data();
    for (size_t i = 0; i < args.size(); ++i) {
        store[i] = clsBridge::toParameter(args[i], m.params[i]);
        argv[i + 1] = m.params[i] == QMetaType::fromType<QVariant>() ? static_cast<void*>(&store[i]) : store[i].data();
    }
    // What was passed to a reference parameter, to tell whether the member wrote there.
    std::vector<std::pair<size_t, QVariant>> passed;
    for (size_t i = 0; i < args.size(); ++i)
        if (m.byRef[i])
            passed.emplace_back(i, store[i]);
    QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, m.index, argv);
    // A parameter the member left alone keeps the script's value, of its own type.
    for (const auto& [i, before] : passed)
        if (store[i] != before)
            args[i] = clsBridge::toValue(store[i]);
    return voidResult ? Value() : clsBridge::toValue(result);
}

// The value of an object through its default member, for places that need a plain value.
Value plainValue(const Value& v)
{
    if (!v.isObject())
        return v;
    if (v.isNothing())
        throw vbs::Error(vbs::err::ObjectNotSet);
    return v.asObject()->invoke(Symbol{}, Invoke::Get, {});
}

double dateSerial(const QDate& d) { return QDate(1899, 12, 30).daysTo(d); }
double timeFraction(const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; }

// Ownership of script-owned objects: one token per object, shared by its wrappers.
std::unordered_map<QObject*, std::weak_ptr<void>>& owners()
{
    static std::unordered_map<QObject*, std::weak_ptr<void>> map;
    return map;
}

std::shared_ptr<void> ownershipOf(QObject* object)
{
    auto& map = owners();
    auto it = map.find(object);
    if (it != map.end())
        if (auto token = it->second.lock())
            return token;
    auto charge = std::make_shared<vbs::MemoryCharge>();
    try {
        charge->set(nelvo::caps::ScriptObject); // a clone costs its run
    } catch (...) {
        if (!object->parent())
            delete object; // nobody else will: it was made for this script
        throw;
    }
    std::shared_ptr<void> token(object, [guard = QPointer<QObject>(object), object, charge](void*) {
        auto& m = owners();
        auto found = m.find(object);
        if (found != m.end() && found->second.expired())
            m.erase(found);
        if (guard && !guard->parent())
            delete guard.data();
    });
    map[object] = token;
    return token;
}

// A class's name as scripts see it (TypeName), made once per class.
const std::u16string& classNameOf(const QMetaObject* meta)
{
    static std::unordered_map<const QMetaObject*, std::u16string> names;
    auto it = names.find(meta);
    if (it == names.end())
        it = names.emplace(meta, u16(QString::fromLatin1(meta->className()))).first;
    return it->second;
}

// ---------------------------------------------------------------------------
// The parts of a call: which member, then a read or a write of it.

// The member Q_CLASSINFO("DefaultMember") names, for a script that takes the
// object as a value.
Symbol defaultMember(const QMetaObject* meta, const std::u16string& className)
{
    const int info = meta->indexOfClassInfo("DefaultMember");
    if (info < 0)
        fail(vbs::err::NoSuchMember, "the " + vbs::toUtf8(className) + " object has no default member");
    return vbs::intern(std::string_view(meta->classInfo(info).value()));
}

// A name that is no member: a named control of a window, or another named
// child. Without arguments a read gives the child; otherwise the call goes to
// the child's default member.
Value invokeNamedChild(QObject* object, Symbol member, Invoke kind, std::span<Value> args)
{
    QObject* child = findNamedChild(object, qstr(vbs::symbolName(member)));
    if (!child)
        vbs::raiseNoSuchMember(member);
    if (args.empty() && kind != Invoke::Let && kind != Invoke::Set)
        return clsBridge::wrapValue(child);
    return clsBridge(child).invoke(Symbol{}, kind, args);
}

[[noreturn]] void failArgumentCount(Symbol member, std::ptrdiff_t given)
{
    fail(vbs::err::WrongArgumentCount, quoted(member) + " with " + std::to_string(given) + " argument(s)");
}

// The element of an array at the given subscripts, one per dimension;
// nothing when the number of subscripts is not the array's.
std::optional<Value> elementOf(const vbs::ArrayData& a, std::span<Value> subscripts)
{
    if (a.dims.size() != subscripts.size())
        return std::nullopt;
    size_t offset = 0, stride = 1;
    for (size_t d = 0; d < subscripts.size(); ++d) {
        const int32_t i = vbs::toLong(plainValue(subscripts[d]));
        if (i < a.dims[d].lower || i > a.dims[d].upper())
            throw vbs::Error(vbs::err::SubscriptOutOfRange);
        offset += size_t(i - a.dims[d].lower) * stride;
        stride *= size_t(a.dims[d].count);
    }
    return a.elems[offset];
}

// P(i) on a property, or on a method without arguments, whose value is an
// object or an array: the object's default member with the arguments, or
// the array's element (Plugins("x"), Totals(1)). Nothing when the member has
// no such value.
std::optional<Value> indexMemberValue(QObject* object, const MemberInfo& m, Invoke kind, std::span<Value> args)
{
    const QMetaObject* meta = object->metaObject();
    Value whole;
    if (m.property >= 0 && meta->property(m.property).isReadable()) {
        whole = clsBridge::toValue(meta->property(m.property).read(object));
    } else if (!args.empty()) {
        const MethodInfo* plain = choose(m.getters, {});
        if (!plain)
            return std::nullopt;
        whole = call(object, *plain, {});
    } else {
        return std::nullopt;
    }
    if (whole.isObject() && whole.asObject())
        return whole.asObject()->invoke(Symbol{}, kind, args);
    if (whole.isArray())
        return elementOf(whole.asArray(), args);
    return std::nullopt;
}

// A read or a call: the property, a method of the member's name taking the
// arguments, a window property, or an index into the member's value.
Value getMember(QObject* object, const MemberInfo& m, Symbol member, Invoke kind, std::span<Value> args)
{
    const QMetaObject* meta = object->metaObject();
    if (args.empty() && m.property >= 0 && meta->property(m.property).isReadable())
        return clsBridge::toValue(meta->property(m.property).read(object));
    if (const MethodInfo* method = choose(m.getters, args))
        return call(object, *method, args);
    if (args.empty() && m.alias != Alias::None)
        return aliasGet(static_cast<QWidget*>(object), m.alias, member);
    if (std::optional<Value> item = indexMemberValue(object, m, kind, args))
        return *item;
    if (m.getters.empty() && m.property < 0 && m.alias == Alias::None)
        fail(vbs::err::WrongArgumentCount, quoted(member) + " can only be written");
    failArgumentCount(member, std::ptrdiff_t(args.size()));
}

// A write, the value last among the arguments: the property, a setter
// taking the arguments, or a window property.
Value letMember(QObject* object, const MemberInfo& m, Symbol member, std::span<Value> args)
{
    const QMetaObject* meta = object->metaObject();
    if (args.size() == 1 && m.property >= 0 && meta->property(m.property).isWritable()) {
        const QMetaProperty p = meta->property(m.property);
        if (!p.write(object, clsBridge::toParameter(args[0], p.metaType())))
            fail(vbs::err::TypeMismatch, "cannot set " + quoted(member));
        return {};
    }
    if (const MethodInfo* method = choose(m.setters, args))
        return call(object, *method, args);
    if (args.size() == 1 && m.alias != Alias::None) {
        aliasLet(static_cast<QWidget*>(object), m.alias, args[0], member);
        return {};
    }
    const bool indexed = args.size() > 1;
    if (!indexed && m.setters.empty() && (m.property >= 0 || !m.getters.empty()))
        fail(vbs::err::WrongArgumentCount, quoted(member) + " is read-only");
    failArgumentCount(member, std::ptrdiff_t(args.size()) - 1);
}

} // namespace

// ---------------------------------------------------------------------------

void clsBridge::addDirectMember(const QMetaObject* meta, std::string_view name, DirectMember member)
{
    directMembers()[Key{meta, vbs::intern(name).id}] = member;
}

vbs::Value clsBridge::wrapValue(QObject* object)
{
    return Value::object(wrap(object));
}

vbs::ObjectRef clsBridge::wrap(QObject* object)
{
    if (!object)
        return nullptr;
    return std::make_shared<clsBridge>(object);
}

QObject* clsBridge::unwrap(const vbs::Value& value)
{
    if (!value.isObject() || !value.asObject())
        return nullptr;
    auto* bridge = dynamic_cast<clsBridge*>(value.asObject().get());
    return bridge ? bridge->object() : nullptr;
}

QObject* clsBridge::giveToScript(QObject* object)
{
    if (object)
        object->setProperty(ScriptOwned, true);
    return object;
}

bool clsBridge::onlyReference(const vbs::Value& value)
{
    if (!value.isObject() || value.asObject().use_count() != 1)
        return false;
    auto* bridge = dynamic_cast<clsBridge*>(value.asObject().get());
    QObject* object = bridge ? bridge->object() : nullptr;
    if (!object || bridge->ownership_)
        return false;
    // Qt counts the weak references of a QObject in one block: the object
    // itself, every QPointer and QWeakPointer, and the reference taken here.
    QtSharedPointer::ExternalRefCountData* d = QtSharedPointer::ExternalRefCountData::getAndRef(object);
    const int weak = d->weakref.loadRelaxed();
    d->weakref.deref(); // the object still holds one
    return weak == 3;
}

clsBridge::clsBridge(QObject* object)
    : object_(object), identity_(object), className_(&classNameOf(object->metaObject()))
{
    // Most objects have no dynamic properties at all, which is quick to tell.
    if (!object->dynamicPropertyNames().isEmpty() && object->property(ScriptOwned).toBool())
        ownership_ = ownershipOf(object);
}

clsBridge::~clsBridge() = default;

std::u16string clsBridge::typeName() const
{
    return *className_;
}

QObject* clsBridge::alive() const
{
    if (!object_)
        fail(vbs::err::ObjectRequired, "the " + vbs::toUtf8(*className_) + " object no longer exists");
    return object_.data();
}

vbs::Value clsBridge::invoke(vbs::Symbol member, vbs::Invoke kind, std::span<vbs::Value> args)
{
    const nelvo::ScriptCallScope scriptCall; // confines the file paths our objects take from scripts
    QObject* object = alive();
    try {
        if (!member)
            member = defaultMember(object->metaObject(), *className_);
        const MemberInfo& m = lookup(object->metaObject(), member);
        if (!m.found())
            return invokeNamedChild(object, member, kind, args);
        const bool write = kind == Invoke::Let || kind == Invoke::Set;
        if (write ? m.refusedWrite : m.refusedRead)
            fail(vbs::err::PermissionDenied,
                 quoted(member) + " of " + std::string(m.refusedBy) + " is not open to scripts");
        if (m.controlText) {
            for (const Value& arg : args)
                if (arg.isString())
                    nelvo::checkScriptCap(qsizetype(arg.asString().size()), nelvo::caps::ControlText,
                                          "characters in a control's text", qstr(*className_));
            keepPlain(object, member, args);
        }
        if (m.direct) {
            Value result;
            if (m.direct(object, kind, args, result))
                return result;
        }
        if (write)
            return letMember(object, m, member, args);
        return getMember(object, m, member, kind, args);
    } catch (const vbs::Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw vbs::Error(vbs::err::OutOfMemory);
    } catch (const std::exception& e) {
        fail(vbs::err::InternalError, e.what());
    }
}

bool clsBridge::hasMember(vbs::Symbol member) const
{
    QObject* object = object_.data();
    if (!object)
        return false;
    if (!member)
        return object->metaObject()->indexOfClassInfo("DefaultMember") >= 0;
    return lookup(object->metaObject(), member).found()
           || findNamedChild(object, qstr(vbs::symbolName(member))) != nullptr;
}

bool clsBridge::enumerate(std::vector<vbs::Value>& out)
{
    QObject* object = alive();
    const QMetaObject* meta = object->metaObject();
    const int info = meta->indexOfClassInfo("Enumerate");
    if (info < 0)
        return false;
    const Value items = invoke(vbs::intern(std::string_view(meta->classInfo(info).value())), Invoke::Get, {});
    if (!items.isArray())
        return false;
    out = items.asArray().elems;
    return true;
}

// ---------------------------------------------------------------------------
// Conversions.

vbs::Value clsBridge::toValue(const QVariant& v)
{
    if (!v.isValid())
        return {};
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<Value>())
        return *static_cast<const Value*>(v.constData());
    if (isQObjectPointer(t))
        return wrapValue(*static_cast<QObject* const*>(v.constData()));
    auto integral = [](qint64 i) { return i >= INT32_MIN && i <= INT32_MAX ? Value::long_(int32_t(i)) : Value::double_(double(i)); };
    switch (t.id()) {
    case QMetaType::Bool: return Value::boolean(v.toBool());
    case QMetaType::Int: return Value::long_(v.toInt());
    case QMetaType::Short: return Value::integer(*static_cast<const short*>(v.constData()));
    case QMetaType::Char: return Value::integer(*static_cast<const char*>(v.constData()));
    case QMetaType::SChar: return Value::integer(*static_cast<const signed char*>(v.constData()));
    case QMetaType::UChar: return Value::byte(*static_cast<const uchar*>(v.constData()));
    case QMetaType::UShort: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong:
        return integral(v.toLongLong());
    case QMetaType::ULong: case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        return u <= qulonglong(INT32_MAX) ? Value::long_(int32_t(u)) : Value::double_(double(u));
    }
    case QMetaType::Double: return Value::double_(v.toDouble());
    case QMetaType::Float: return Value::single(v.toFloat());
    case QMetaType::QString: return Value::string(u16(v.toString()));
    case QMetaType::QChar: return Value::string(u16(QString(v.toChar())));
    case QMetaType::QByteArray: return Value::string(u16(nelvo::bytesToByteText(v.toByteArray())));
    case QMetaType::Nullptr: return Value::null();
    case QMetaType::QDate: return Value::date(dateSerial(v.toDate()));
    case QMetaType::QTime: return Value::date(timeFraction(v.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return Value::date(dateSerial(dt.date()) + timeFraction(dt.time()));
    }
    case QMetaType::QStringList: {
        std::vector<Value> elems;
        for (const QString& s : v.toStringList())
            elems.push_back(Value::string(u16(s)));
        return Value::array(std::move(elems));
    }
    case QMetaType::QVariantList: {
        std::vector<Value> elems;
        for (const QVariant& e : v.toList())
            elems.push_back(toValue(e));
        return Value::array(std::move(elems));
    }
    default:
        break;
    }
    fail(vbs::err::UnsupportedAutomationType, latin1(t.name()));
}

QVariant clsBridge::toVariant(const vbs::Value& v)
{
    switch (v.type()) {
    case vbs::Type::Empty: return {};
    case vbs::Type::Null: return QVariant::fromValue(nullptr);
    case vbs::Type::Boolean: return QVariant(v.asBoolean());
    case vbs::Type::Byte: return QVariant::fromValue(uchar(v.asInt64()));
    case vbs::Type::Integer: return QVariant::fromValue(short(v.asInt64()));
    case vbs::Type::Long: return QVariant(int(v.asInt64()));
    case vbs::Type::Single: return QVariant(float(v.asDouble()));
    case vbs::Type::Double: return QVariant(v.asDouble());
    case vbs::Type::String: return QVariant(qstr(v.asString()));
    case vbs::Type::Object:
        if (v.isNothing())
            return QVariant::fromValue<QObject*>(nullptr);
        if (auto* bridge = dynamic_cast<clsBridge*>(v.asObject().get()))
            return QVariant::fromValue(bridge->object());
        break;
    case vbs::Type::Array: {
        const vbs::ArrayData& a = v.asArray();
        if (a.dims.size() == 1 && a.dims[0].lower == 0) {
            QVariantList list;
            list.reserve(qsizetype(a.elems.size()));
            for (const Value& e : a.elems)
                list.append(toVariant(e));
            return list;
        }
        break;
    }
    default:
        break;
    }
    return QVariant::fromValue(v);
}

QVariant clsBridge::toParameter(const vbs::Value& value, QMetaType type)
{
    if (type == QMetaType::fromType<Value>())
        return QVariant::fromValue(value);
    if (type == QMetaType::fromType<QVariant>())
        return toVariant(value);
    if (isQObjectPointer(type)) {
        if (!value.isObject())
            throw vbs::Error(vbs::err::ObjectRequired);
        QObject* o = unwrap(value);
        if (!o && !value.isNothing())
            fail(vbs::err::TypeMismatch, "not an object of the program");
        if (o && type.metaObject() && !o->metaObject()->inherits(type.metaObject()))
            fail(vbs::err::TypeMismatch,
                 latin1(type.metaObject()->className()) + " expected, " + latin1(o->metaObject()->className()) + " given");
        QVariant r(type);
        *static_cast<QObject**>(r.data()) = o;
        return r;
    }
    const Value v = plainValue(value);
    switch (type.id()) {
    case QMetaType::Bool: return QVariant(vbs::toBoolean(v));
    case QMetaType::Int: return QVariant(int(vbs::toLong(v)));
    case QMetaType::Short: return QVariant::fromValue(short(vbs::toInteger(v)));
    case QMetaType::UChar: return QVariant::fromValue(uchar(vbs::toByte(v)));
    case QMetaType::Double: return QVariant(vbs::toDouble(v));
    case QMetaType::Float: return QVariant(vbs::toSingle(v));
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong: {
        const double d = vbs::roundHalfEven(vbs::toDouble(v));
        const bool isUnsigned = type.id() == QMetaType::UInt || type.id() == QMetaType::ULongLong || type.id() == QMetaType::ULong;
        if (!std::isfinite(d) || (isUnsigned && d < 0) || std::fabs(d) > 9.0e18 || (type.id() == QMetaType::UInt && d > 4294967295.0))
            throw vbs::Error(vbs::err::Overflow);
        QVariant r = QVariant::fromValue(qint64(d));
        r.convert(type);
        return r;
    }
    case QMetaType::QString: return QVariant(qstr(vbs::toString(v)));
    case QMetaType::QChar: {
        const std::u16string s = vbs::toString(v);
        return QVariant(s.empty() ? QChar() : QChar(s[0]));
    }
    case QMetaType::QByteArray: return QVariant(nelvo::byteTextToBytes(qstr(vbs::toString(v))));
    case QMetaType::QStringList: {
        if (!v.isArray())
            fail(vbs::err::TypeMismatch, "an array expected");
        QStringList list;
        for (const Value& e : v.asArray().elems)
            list.append(qstr(vbs::toString(plainValue(e))));
        return list;
    }
    case QMetaType::QVariantList: {
        if (!v.isArray())
            fail(vbs::err::TypeMismatch, "an array expected");
        QVariantList list;
        for (const Value& e : v.asArray().elems)
            list.append(toVariant(e));
        return list;
    }
    default:
        break;
    }
    QVariant r = toVariant(v);
    if (r.metaType() != type && !r.convert(type))
        fail(vbs::err::TypeMismatch, "cannot pass this value as " + latin1(type.name()));
    return r;
}

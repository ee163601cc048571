#pragma once
// The bridge between scripts and our QObjects. One vbs::Object implementation
// serves every QObject through Qt's meta-object system:
//
// - A member name is looked up without regard to case among the public
//   Q_INVOKABLE methods, slots and Q_PROPERTYs of the object's class (not
//   QObject's own, so no script reaches deleteLater), then among the usual
//   window properties (Caption, Text, Enabled, Visible, Left, Top, Width,
//   Height, ToolTipText, Name; Value for check boxes and option buttons) for
//   widgets, then among the object's children by objectName (a window's
//   named controls).
// - A read obj.Name(args) calls the method Name(args) or reads the property;
//   a write obj.Name(args) = v calls setName(args, v) or writes the property.
//   Among overloads and default-argument variants the one taking as many
//   arguments as given is called; ties go to the best matching types.
// - Methods returning a QObject give a bridged object. Values convert as
//   toValue / toVariant say; a parameter or result of type vbs::Value passes
//   unchanged (arrays keep their bounds).
// - The object is held through a QPointer: a call on a destroyed object is
//   error 424, never a crash. vbs::Error thrown by a member passes through.
//
// Q_CLASSINFO("DefaultMember", "Item") names the member used when a script
// takes the object as a value; Q_CLASSINFO("Enumerate", "Items") a method
// whose array result For Each walks.

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "vbscript/Object.h"
#include "vbscript/Value.h"

Q_DECLARE_METATYPE(vbs::Value)

class clsBridge final : public vbs::Object {
public:
    // Nothing for a null object.
    static vbs::Value wrapValue(QObject* object);
    // A bridged object; null for a null object.
    static vbs::ObjectRef wrap(QObject* object);
    // The QObject behind a bridged object value (null for Nothing or another object).
    static QObject* unwrap(const vbs::Value& value);

    // Marks an object that a member creates for a script (a clone): it is
    // deleted when the last script reference to it goes, unless it has got a
    // parent by then.
    static QObject* giveToScript(QObject* object);

    // True when value is the one reference to its object that exists: no
    // other script value shares the wrapper and no other QPointer watches
    // the QObject (a member that kept it).
    static bool onlyReference(const vbs::Value& value);

    // Qt -> script: invalid -> Empty, int -> Long, short -> Integer, double ->
    // Double, float -> Single, bool -> Boolean, uchar -> Byte, QString ->
    // String, QVariantList / QStringList -> zero-based array, QObject* ->
    // bridged object or Nothing, std::nullptr_t -> Null, QDateTime -> Date.
    static vbs::Value toValue(const QVariant& variant);
    // Script -> Qt, the reverse; values without a Qt counterpart (Null,
    // Currency, Date, Error, script objects, arrays not based at 0) travel as
    // a QVariant holding the vbs::Value, which toValue gives back unchanged.
    static QVariant toVariant(const vbs::Value& value);
    // A script value as a parameter of the given type (VBScript's conversion
    // rules: CLng, CDbl, CStr...); raises 13 when it cannot be one.
    static QVariant toParameter(const vbs::Value& value, QMetaType type);

    // A member that a class serves without the meta-object call, for the
    // members scripts call most. It must do exactly what the meta-object call
    // would with these arguments (the same conversions, results and errors)
    // and returns false for a call it does not take (another number of
    // arguments, a write), which then goes the usual way. Only objects of
    // exactly that class use it; a subclass may overload the member.
    using DirectMember = bool (*)(QObject* object, vbs::Invoke kind, std::span<vbs::Value> args, vbs::Value& result);
    static void addDirectMember(const QMetaObject* meta, std::string_view name, DirectMember member);
    // A script value as a parameter of type T, converted as for a meta-object call.
    template <class T>
    static T parameter(const vbs::Value& value)
    {
        if constexpr (std::is_same_v<T, QString>)
            if (value.isString()) // what the conversion below gives, without a QVariant
                return QString::fromStdU16String(value.asString());
        return qvariant_cast<T>(toParameter(value, QMetaType::fromType<T>()));
    }

    explicit clsBridge(QObject* object);
    ~clsBridge() override;

    QObject* object() const { return object_.data(); }

    std::u16string typeName() const override;
    vbs::Value invoke(vbs::Symbol member, vbs::Invoke kind, std::span<vbs::Value> args) override;
    bool hasMember(vbs::Symbol member) const override;
    bool enumerate(std::vector<vbs::Value>& out) override;
    const void* identity() const override { return identity_; }

private:
    QObject* alive() const; // raises 424 when the object is gone

    QPointer<QObject> object_;
    const void* identity_;
    const std::u16string* className_; // one per class, kept for the error once the object is gone
    std::shared_ptr<void> ownership_; // shared by the wrappers of a script-owned object
};

#pragma once
// Small stand-ins shared by the rules tests.

#include <QObject>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <sstream>
#include <string>

#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "rules/clsScriptProvider.h"
#include "rules/clsType.h"
#include "rules/clsVector.h"
#include "vbscript/Error.h"
#include "vbscript/Value.h"

namespace rulestest {

// The dice array of a throw; 0 is a blank die.
inline vbs::Value diceOf(std::initializer_list<int> dice)
{
    return clsVector::DiceArray(DiceCounts::Of(dice));
}

// Stands in for the game object: it offers a script host, counts the runs
// of code that calls Bump, raises an error on request, keeps what a script
// hands it, and scores an entry of its game type from inside a run.
class GameStub : public QObject, public clsScriptProvider {
    Q_OBJECT
public:
    GameStub() { script.setHostObjects(this, nullptr, nullptr); }
    Q_INVOKABLE clsScript* Script() override { return &script; }
    Q_INVOKABLE void Bump() { ++bumps; }
    Q_INVOKABLE QString Title() const { return QStringLiteral("stub"); }
    Q_INVOKABLE void Fail(int number) { throw vbs::Error(number, "custom failure", "GameStub.Fail"); }
    Q_INVOKABLE void Keep(const vbs::Value& value) { kept = value; }
    Q_INVOKABLE void KeepObject(QObject* object) { keptObject = object; }
    Q_INVOKABLE int Score(const QString& name) { return types->CalulateValue(QVariant(name), diceOf({6, 6})); }

    clsScript script;
    int bumps = 0;
    vbs::Value kept;
    QPointer<QObject> keptObject;
    clsType* types = nullptr;
};

// Stands in for the game as the Parent of a language pack, so the pack's
// own scripts reach the pack as Game.Language.
class PackOwner : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QObject* Language() { return &language; }

    clsLanguage language{this};
};

// "Double 17", "Integer 2", "String \"a\"", "Empty": the type and the value, for exact checks.
inline std::string describe(const vbs::Value& v)
{
    std::ostringstream out;
    out.precision(15);
    switch (v.type()) {
    case vbs::Type::Empty: return "Empty";
    case vbs::Type::Null: return "Null";
    case vbs::Type::String: return "String \"" + v.toUtf8() + '"';
    case vbs::Type::Boolean: return v.asBoolean() ? "Boolean True" : "Boolean False";
    case vbs::Type::Byte: out << "Byte " << v.asInt64(); break;
    case vbs::Type::Integer: out << "Integer " << v.asInt64(); break;
    case vbs::Type::Long: out << "Long " << v.asInt64(); break;
    case vbs::Type::Single: out << "Single " << v.asDouble(); break;
    case vbs::Type::Double: out << "Double " << v.asDouble(); break;
    case vbs::Type::Date: out << "Date " << v.asDouble(); break;
    case vbs::Type::Currency: out << "Currency " << double(v.asInt64()) / 10000.0; break;
    case vbs::Type::Error: out << "Error " << v.asInt64(); break;
    case vbs::Type::Object: return v.isNothing() ? "Nothing" : "Object";
    case vbs::Type::Array: {
        out << "Array(";
        const vbs::ArrayData& a = v.asArray();
        for (size_t d = 0; d < a.dims.size(); ++d)
            out << (d ? ", " : "") << a.dims[d].lower << " To " << a.dims[d].upper();
        out << ")";
        for (const vbs::Value& e : a.elems)
            out << " " << describe(e);
        break;
    }
    default: out << "Type " << int(v.type()); break;
    }
    return out.str();
}

inline vbs::Value str(const char16_t* s) { return vbs::Value::string(std::u16string(s)); }

} // namespace rulestest

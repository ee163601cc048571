#include "rules/clsVector.h"

#include <memory>
#include <utility>
#include <vector>

#include "rules/clsScript.h"
#include "rules/modVariantMath.h"
#include "support/Text.h"
#include "support/modKeys.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"

using vbs::Value;
namespace vm = modVariantMath;

namespace {

[[noreturn]] void fail(int number, const char* operation, const QString& description = {})
{
    throw vbs::Error(number, description.toStdString(), std::string("clsVector.") + operation);
}

Value plain(const Value& v)
{
    return v.isObject() && !v.isNothing() ? v.asObject()->invoke(vbs::Symbol{}, vbs::Invoke::Get, {}) : v;
}

// Every value computed makes a vector and drops it again; the script hosts
// of dropped vectors wait here for the next ones instead of being made anew
// (every run starts from a reset, so a host keeps nothing from its last
// vector). Never destroyed, so no engine outlives what it needs at exit.
std::vector<std::unique_ptr<clsScript>>& spareHosts()
{
    static auto* spare = new std::vector<std::unique_ptr<clsScript>>();
    return *spare;
}
constexpr size_t MaxSpareHosts = 8;

// Vectors of finished leases with their wrappers, never destroyed for the
// same reason.
struct SpareVector {
    std::unique_ptr<clsVector> vector;
    Value wrapped;
};
std::vector<SpareVector>& spareVectors()
{
    static auto* spare = new std::vector<SpareVector>();
    return *spare;
}
constexpr size_t MaxSpareVectors = 4; // runs inside runs take one each

// Every index is a position: a number as it is, anything else by the number
// Val reads from its text. INT32_MAX stands for a position beyond any array.
constexpr modKeys::Rule PositionKeys{
    .base = 0,
    .texts = modKeys::Texts::Val,
    .empty = modKeys::Reading::Text,
    .null = modKeys::Reading::Text,
    .boolean = modKeys::Reading::Text,
    .number = modKeys::Reading::Number,
    .date = modKeys::Reading::Text,
    .object = modKeys::Reading::Text,
    .limit = INT32_MAX - 1,
    .outside = INT32_MAX,
};

// The members scoring code calls on every preview, served without the
// meta-object call; other calls of them (a write, other arguments) go the
// usual way.
bool reads(vbs::Invoke kind) { return kind == vbs::Invoke::Get || kind == vbs::Invoke::Call; }
clsVector* self(QObject* object) { return static_cast<clsVector*>(object); }

const bool directMembersAdded = [] {
    const QMetaObject* meta = &clsVector::staticMetaObject;
    clsBridge::addDirectMember(meta, "Source", [](QObject* o, vbs::Invoke kind, std::span<Value> args, Value& result) {
        if (!reads(kind) || args.size() > 1)
            return false;
        result = args.empty() ? self(o)->Source() : self(o)->Source(args[0]);
        return true;
    });
    clsBridge::addDirectMember(meta, "Summarize", [](QObject* o, vbs::Invoke kind, std::span<Value> args, Value& result) {
        if (!reads(kind) || !args.empty())
            return false;
        result = self(o)->Summarize();
        return true;
    });
    clsBridge::addDirectMember(meta, "Multiply", [](QObject* o, vbs::Invoke kind, std::span<Value> args, Value& result) {
        if (!reads(kind) || !args.empty())
            return false;
        result = self(o)->Multiply();
        return true;
    });
    clsBridge::addDirectMember(meta, "Count", [](QObject* o, vbs::Invoke kind, std::span<Value> args, Value& result) {
        if (!reads(kind) || !args.empty())
            return false;
        result = Value::long_(self(o)->Count());
        return true;
    });
    clsBridge::addDirectMember(meta, "Condition", [](QObject* o, vbs::Invoke kind, std::span<Value> args, Value& result) {
        if (!reads(kind) || args.size() != 1)
            return false;
        result = self(o)->Condition(clsBridge::parameter<QString>(args[0]));
        return true;
    });
    return true;
}();

} // namespace

clsVector::clsVector(QObject* parent) : QObject(parent) {}

clsVector::~clsVector()
{
    if (script_ && spareHosts().size() < MaxSpareHosts) {
        // The host keeps its Game, Form and Net (held weakly): the next
        // vector most often brings the same ones.
        script_->disconnect();
        spareHosts().push_back(std::move(script_));
    }
}

vbs::Value clsVector::DiceArray(const DiceCounts& counts)
{
    auto a = std::make_shared<vbs::ArrayData>();
    a->dims.push_back(vbs::Dimension{1, 6});
    for (int f = 1; f <= 6; ++f)
        a->elems.push_back(counts[f] > 0 ? Value::double_(counts[f]) : Value());
    return Value::array(std::move(a));
}

clsVector::Range clsVector::range(const char* operation) const
{
    if (!source_.isArray())
        fail(vbs::err::TypeMismatch, operation, nelvo::errorText(vbs::err::TypeMismatch, QStringLiteral("the vector's Source holds no array")));
    const vbs::ArrayData& a = source_.asArray();
    if (a.dims.empty())
        return {};
    if (a.dims.size() > 1)
        fail(vbs::err::InvalidCall, operation,
             QStringLiteral("The vector's Source holds an array of %1 dimensions; it takes one").arg(a.dims.size()));
    return {a.dims[0].lower, a.dims[0].upper()};
}

int32_t clsVector::position(const Value& Index) const
{
    // A whole number (a loop's counter) is the position itself, as the
    // general reading below gives it.
    if (Index.type() == vbs::Type::Integer || Index.type() == vbs::Type::Long) {
        const int64_t i = Index.asInt64();
        return i >= -int64_t(PositionKeys.limit) && i <= PositionKeys.limit ? int32_t(i) : PositionKeys.outside;
    }
    return modKeys::read(plain(Index), PositionKeys).index;
}

const Value& clsVector::element(int32_t p) const
{
    const Range r = range("Source");
    if (p < r.lower || p > r.upper)
        fail(vbs::err::SubscriptOutOfRange, "Source",
             nelvo::errorText(vbs::err::SubscriptOutOfRange, QStringLiteral("position %1 of an array of %2 to %3").arg(p).arg(r.lower).arg(r.upper)));
    return source_.asArray().elems[size_t(p - r.lower)];
}

Value& clsVector::element(int32_t p)
{
    const Range r = static_cast<const clsVector*>(this)->range("Source");
    (void)static_cast<const clsVector*>(this)->element(p); // the bounds check
    return source_.mutableArray().elems[size_t(p - r.lower)];
}

vbs::Value clsVector::Source() const
{
    return source_;
}

vbs::Value clsVector::Source(const vbs::Value& Index) const
{
    return element(position(Index));
}

void clsVector::setSource(const vbs::Value& value)
{
    source_ = value;
}

void clsVector::setSource(const vbs::Value& Index, const vbs::Value& value)
{
    element(position(Index)) = value;
}

int clsVector::Bounds(bool LowerBound) const
{
    if (source_.isArray() && source_.asArray().dims.empty())
        fail(vbs::err::SubscriptOutOfRange, "Bounds", nelvo::errorText(vbs::err::SubscriptOutOfRange, QStringLiteral("the array is empty")));
    const Range r = range("Bounds");
    return LowerBound ? r.lower : r.upper;
}

int clsVector::Count() const
{
    if (!source_.isArray() || source_.asArray().dims.size() != 1)
        return -1;
    const Range r = range("Count");
    return r.upper - r.lower + 1;
}

vbs::Value clsVector::Summarize() const
{
    const Range r = range("Summarize");
    Value sum;
    if (r.upper < r.lower)
        return sum;
    const std::vector<Value>& elems = source_.asArray().elems;
    for (int32_t i = r.lower; i <= r.upper; ++i)
        sum = vm::add(sum, vm::multiply(elems[size_t(i - r.lower)], Value::long_(i)));
    return sum;
}

vbs::Value clsVector::Multiply() const
{
    const Range r = range("Multiply");
    Value product = Value::integer(1);
    for (int32_t i = r.lower; i <= r.upper; ++i) {
        const Value& e = element(i);
        const auto sign = vm::compareWithZero(e);
        if (sign && *sign != 0)
            product = vm::multiply(product, vm::multiply(e, Value::long_(i)));
    }
    return product;
}

vbs::Value clsVector::Divide() const
{
    // Each step that fails is skipped; the walk goes on.
    Range r;
    try {
        r = range("Divide");
    } catch (const vbs::Error&) {
        return {};
    }
    if (r.upper < r.lower)
        return {};
    Value result = element(r.lower);
    for (int32_t i = r.lower + 1; i <= r.upper; ++i) {
        try {
            const Value& e = element(i);
            const auto sign = vm::compareWithZero(e);
            if (sign && *sign != 0)
                result = vm::divide(result, vm::multiply(e, Value::long_(i)));
        } catch (const vbs::Error&) {
        }
    }
    return result;
}

short clsVector::Lowest(bool Inverse) const
{
    const Range r = range(Inverse ? "Highest" : "Lowest");
    int32_t result = -1;
    for (int32_t i = r.lower; i <= r.upper; ++i) {
        const Value& e = element(i);
        if (vm::compareWithZero(e) != 1)
            continue;
        if (result == -1) {
            result = i;
            continue;
        }
        // Only a strictly smaller (larger) element replaces the one found.
        const auto c = vm::compare(e, element(result));
        if (c && ((!Inverse && *c < 0) || (Inverse && *c > 0)))
            result = i;
    }
    if (result < INT16_MIN || result > INT16_MAX)
        fail(vbs::err::Overflow, Inverse ? "Highest" : "Lowest");
    return short(result);
}

short clsVector::Highest() const
{
    return Lowest(true);
}

void clsVector::setHostObjects(QObject* game, QObject* form, QObject* net)
{
    game_ = game;
    form_ = form;
    net_ = net;
    if (script_)
        script_->setHostObjects(game, form, net);
}

clsVector::Lease::Lease(const Value& source, QObject* game, QObject* form, QObject* net)
{
    auto& spare = spareVectors();
    if (spare.empty()) {
        vector_ = std::make_unique<clsVector>();
        wrapped_ = clsBridge::wrapValue(vector_.get());
    } else {
        vector_ = std::move(spare.back().vector);
        wrapped_ = std::move(spare.back().wrapped);
        spare.pop_back();
    }
    vector_->setSource(source);
    vector_->setHostObjects(game, form, net);
}

clsVector::Lease::~Lease()
{
    auto& spare = spareVectors();
    const clsVector& v = *vector_;
    if (spare.size() < MaxSpareVectors && clsBridge::onlyReference(wrapped_) && !v.parent() && v.children().isEmpty() &&
        v.objectName().isEmpty() && v.dynamicPropertyNames().isEmpty()) {
        // Back to what a new vector is; the host objects come with the next lease.
        vector_->source_ = Value();
        vector_->searchDirection_ = 1;
        spare.push_back(SpareVector{std::move(vector_), std::move(wrapped_)});
        return;
    }
    wrapped_ = Value(); // a script that kept the vector finds it gone, as with any vector
    vector_.reset();
}

clsScript& clsVector::script()
{
    if (!script_) {
        auto& spare = spareHosts();
        if (spare.empty()) {
            script_ = std::make_unique<clsScript>();
        } else {
            script_ = std::move(spare.back());
            spare.pop_back();
        }
        script_->setHostObjects(game_, form_, net_);
    }
    return *script_;
}

// Runs a condition on one element and gives its verdict as the code left it.
// A failing condition fails the operation that runs it.
static Value runCondition(clsScript& script, const QString& sCondition, const Value& element, const char* operation)
{
    Value verdict = script.Execute(sCondition, element);
    const vbs::LastError& e = script.lastError();
    if (e.number != 0) {
        QString where = QStringLiteral("in the condition \"%1\"").arg(sCondition);
        if (e.line > 0)
            where += QStringLiteral(", line %1").arg(e.line);
        fail(e.number, operation, QStringLiteral("%1 (%2)").arg(QString::fromStdU16String(e.description), where));
    }
    return verdict;
}

bool clsVector::verdict(const QString& sCondition, const Value& element, const char* operation)
{
    const Value v = plain(runCondition(script(), sCondition, element, operation));
    return !v.isEmpty() && !v.isNull() && vbs::toBoolean(v);
}

vbs::Value clsVector::Condition(const QString& sCondition)
{
    const Range r = range("Condition");
    int32_t count = 0;
    for (int32_t i = r.lower; i <= r.upper; ++i) {
        const Value e = std::as_const(*this).element(i); // a copy: the condition may run long
        if (verdict(sCondition, e, "Condition"))
            ++count;
    }
    if (count == 0)
        return {};
    return count <= INT16_MAX ? Value::integer(int16_t(count)) : Value::long_(count);
}

vbs::Value clsVector::Correspond(const QString& sCondition, int Operator)
{
    static const vm::Logic ops[] = {vm::Logic::And, vm::Logic::Or, vm::Logic::Xor, vm::Logic::Eqv, vm::Logic::Imp};
    const Range r = range("Correspond");
    Value result;
    for (int32_t i = r.lower; i <= r.upper; ++i) {
        const Value e = std::as_const(*this).element(i);
        const Value v = runCondition(script(), sCondition, e, "Correspond");
        if (i == r.lower)
            result = v;
        else if (Operator >= 0 && Operator <= 4)
            result = vm::logical(ops[Operator], result, v);
    }
    return result;
}

void clsVector::Keep(int StartIndex, int EndIndex)
{
    const Range r = range("Keep");
    auto kept = std::make_shared<vbs::ArrayData>();
    if (StartIndex <= EndIndex) {
        if (StartIndex < r.lower || EndIndex > r.upper)
            fail(vbs::err::SubscriptOutOfRange, "Keep",
                 nelvo::errorText(vbs::err::SubscriptOutOfRange,
                                  QStringLiteral("positions %1 to %2 of an array of %3 to %4")
                                      .arg(StartIndex).arg(EndIndex).arg(r.lower).arg(r.upper)));
        kept->dims.push_back(vbs::Dimension{StartIndex, EndIndex - StartIndex + 1});
        const auto& elems = source_.asArray().elems;
        kept->elems.assign(elems.begin() + (StartIndex - r.lower), elems.begin() + (EndIndex - r.lower + 1));
    }
    source_ = Value::array(std::move(kept));
}

void clsVector::exclude(const QString& sCondition, int AllowCount, const Value* TruePart, const Value& FalsePart)
{
    const Range r = range("Exclude");
    const bool down = searchDirection_ != 0;
    for (int64_t k = 0; k <= int64_t(r.upper) - r.lower; ++k) {
        const int32_t p = down ? int32_t(r.upper - k) : int32_t(r.lower + k);
        if (AllowCount == 0) {
            element(p) = Value::integer(0);
            continue;
        }
        const Value e = std::as_const(*this).element(p);
        if (verdict(sCondition, e, "Exclude")) {
            element(p) = FalsePart;
        } else {
            if (AllowCount > 0)
                --AllowCount;
            if (TruePart)
                element(p) = *TruePart;
        }
    }
}

void clsVector::Exclude(const QString& sCondition, int AllowCount)
{
    exclude(sCondition, AllowCount, nullptr, Value::integer(0));
}

void clsVector::Exclude(const QString& sCondition, int AllowCount, const vbs::Value& TruePart)
{
    exclude(sCondition, AllowCount, &TruePart, Value::integer(0));
}

void clsVector::Exclude(const QString& sCondition, int AllowCount, const vbs::Value& TruePart, const vbs::Value& FalsePart)
{
    exclude(sCondition, AllowCount, &TruePart, FalsePart);
}

clsVector* clsVector::Clone() const
{
    auto* copy = new clsVector();
    copy->source_ = source_;
    copy->setHostObjects(game_, form_, net_);
    clsBridge::giveToScript(copy);
    return copy;
}

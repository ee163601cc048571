#pragma once
// The Variant of the engine: a small tagged value. Numbers live inline;
// strings and arrays are shared and copied on write.
//
// A Value is 24 bytes: the type tag and one union that holds either the
// number or the one shared pointer the type needs (string, object or array).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbs {

// VarType codes.
enum class Type : uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Byte = 17,
    Array = 8192, // VarType of a VBScript array is Array | Variant = 8204
};

class Value;
class Object;
using ObjectRef = std::shared_ptr<Object>; // a null ObjectRef is Nothing

// What the strings, arrays and class instances of one engine hold, against
// its memory budget: the engine's own count, so the budget holds whatever
// the allocator (and under the sanitizers). Storage is charged to the
// account current on its thread when it is made (the engine whose code
// runs) and credited back to that same account when it is freed, even
// after the engine is gone: the account lives until its owner has closed
// it and the last charge is back.
class MemoryAccount {
public:
    MemoryAccount() = default;
    MemoryAccount(const MemoryAccount&) = delete;
    MemoryAccount& operator=(const MemoryAccount&) = delete;

    uint64_t used() const noexcept { return held_.load(std::memory_order_relaxed) - kOpen; }
    uint64_t budget = UINT64_MAX;
    // Adds bytes; past the budget raises error 7 and adds nothing.
    void charge(size_t bytes);
    void credit(size_t bytes) noexcept;
    // The owner is done with it: freed with the last credit.
    void close() noexcept;

    // The account storage made on this thread is charged to; null: none.
    static MemoryAccount* current() noexcept;
    // Makes account current until the scope ends (null suspends charging).
    class Use {
    public:
        explicit Use(MemoryAccount* account) noexcept;
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
    private:
        MemoryAccount* saved_;
    };

private:
    ~MemoryAccount() = default;
    // Held while the owner has not closed the account, so that credits
    // before then never free it.
    static constexpr uint64_t kOpen = uint64_t(1) << 62;
    std::atomic<uint64_t> held_{kOpen};
};

// The charge of one piece of storage. A copy of the storage is charged on
// its own, so copying a charge gives an empty one.
class MemoryCharge {
public:
    MemoryCharge() noexcept = default;
    MemoryCharge(const MemoryCharge&) noexcept {}
    MemoryCharge& operator=(const MemoryCharge&) noexcept { return *this; }
    ~MemoryCharge() { if (account_) account_->credit(bytes_); }
    // Charges bytes to the current account in place of what was charged
    // before. Raises error 7 past the budget (the old charge stays).
    void set(size_t bytes);

private:
    MemoryAccount* account_ = nullptr;
    size_t bytes_ = 0;
};

// One dimension of an array: lower bound (always 0 for arrays made by
// scripts, but host arrays may differ) and element count.
struct Dimension {
    int32_t lower = 0;
    int32_t count = 0;
    int32_t upper() const { return lower + count - 1; }
};

// Element storage of an array: the first index varies fastest.
struct ArrayData {
    std::vector<Dimension> dims; // empty: dynamic array not yet dimensioned
    std::vector<Value> elems;
    bool fixed = false;          // declared with bounds (Dim a(3)): no ReDim, Erase clears
    MemoryCharge charge;         // set when a Value takes the array (elements as they are then)
};

class Value {
public:
    Value() noexcept : type_(Type::Empty), i64_(0) {}
    Value(const Value& other) : type_(other.type_)
    {
        if (other.hasPointer())
            copyFrom(other);
        else
            i64_ = other.i64_;
    }
    Value(Value&& other) noexcept : type_(other.type_)
    {
        if (other.hasPointer())
            moveFrom(other);
        else
            i64_ = other.i64_;
    }
    Value& operator=(const Value& other)
    {
        if (!hasPointer() && !other.hasPointer()) {
            type_ = other.type_;
            i64_ = other.i64_;
        } else if (this != &other) {
            Value copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (!hasPointer() && !other.hasPointer()) {
            type_ = other.type_;
            i64_ = other.i64_;
        } else if (this != &other) {
            // Keep the old contents alive until this value is whole again:
            // destroying them may run script code that looks at this value.
            Value old;
            old.type_ = type_;
            old.moveFrom(*this);
            type_ = other.type_;
            moveFrom(other);
        }
        return *this;
    }
    ~Value() { if (hasPointer()) release(); }

    static Value null() { Value v; v.type_ = Type::Null; return v; }
    static Value boolean(bool b) { Value v; v.type_ = Type::Boolean; v.i64_ = b ? -1 : 0; return v; }
    static Value byte(uint8_t b) { Value v; v.type_ = Type::Byte; v.i64_ = b; return v; }
    static Value integer(int16_t i) { Value v; v.type_ = Type::Integer; v.i64_ = i; return v; }
    static Value long_(int32_t i) { Value v; v.type_ = Type::Long; v.i64_ = i; return v; }
    static Value single(float f) { Value v; v.type_ = Type::Single; v.f64_ = f; return v; }
    static Value double_(double d) { Value v; v.type_ = Type::Double; v.f64_ = d; return v; }
    // Currency as the integer count of ten-thousandths.
    static Value currency(int64_t scaled) { Value v; v.type_ = Type::Currency; v.i64_ = scaled; return v; }
    static Value date(double serial) { Value v; v.type_ = Type::Date; v.f64_ = serial; return v; }
    static Value error(int32_t code) { Value v; v.type_ = Type::Error; v.i64_ = code; return v; }
    static Value string(std::u16string s);
    static Value string(std::u16string_view s) { return string(std::u16string(s)); }
    static Value string(const char16_t* s) { return string(std::u16string(s)); }
    static Value fromUtf8(std::string_view s);
    static Value object(ObjectRef o);       // Nothing when o is null
    static Value nothing() { return object(nullptr); }
    static Value array(std::shared_ptr<ArrayData> a);
    // A zero-based one-dimensional Variant array of the given elements.
    static Value array(std::vector<Value> elems);

    // As = Value::integer(i) and = Value::long_(i), without a temporary.
    void setInteger(int16_t i)
    {
        if (hasPointer()) {
            *this = integer(i);
        } else {
            type_ = Type::Integer;
            i64_ = i;
        }
    }
    void setLong(int32_t i)
    {
        if (hasPointer()) {
            *this = long_(i);
        } else {
            type_ = Type::Long;
            i64_ = i;
        }
    }

    Type type() const noexcept { return type_; }
    bool isEmpty() const noexcept { return type_ == Type::Empty; }
    bool isNull() const noexcept { return type_ == Type::Null; }
    bool isString() const noexcept { return type_ == Type::String; }
    bool isObject() const noexcept { return type_ == Type::Object; }
    bool isNothing() const noexcept { return type_ == Type::Object && !obj_; }
    bool isArray() const noexcept { return type_ == Type::Array; }
    // Integer, Long, Single, Double, Currency, Date, Boolean, Byte.
    bool isNumeric() const noexcept;

    // Raw access; the caller has checked the type.
    bool asBoolean() const noexcept { return i64_ != 0; }
    int64_t asInt64() const noexcept { return i64_; }   // Byte, Integer, Long, Boolean, Currency (scaled), Error
    double asDouble() const noexcept { return f64_; }   // Single, Double, Date
    const std::u16string& asString() const noexcept;    // String ("" for any other type)
    const ObjectRef& asObject() const noexcept;         // Object (null for any other type)
    const ArrayData& asArray() const noexcept { return *arr_; }
    // The array, copied first when it is shared, so a write changes only this value.
    // A value that is not an array becomes an empty (undimensioned) one.
    ArrayData& mutableArray();
    const std::shared_ptr<ArrayData>& arrayRef() const noexcept; // null for any other type

    std::string toUtf8() const; // of a String value

private:
    bool hasPointer() const noexcept
    {
        return type_ == Type::String || type_ == Type::Object || type_ == Type::Array;
    }
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;
    void release() noexcept;

    Type type_;
    union {
        int64_t i64_;
        double f64_;
        std::shared_ptr<const std::u16string> str_; // String
        ObjectRef obj_;                             // Object
        std::shared_ptr<ArrayData> arr_;            // Array
    };
};

// UTF-8 <-> UTF-16, for hosts and tools.
std::u16string fromUtf8(std::string_view s);
std::string toUtf8(std::u16string_view s);

// ASCII-and-Latin case folding used for names (VBScript names are case-insensitive).
std::u16string foldCase(std::u16string_view s);

} // namespace vbs

#pragma once
// Shared by the Builtins*.cpp files only: argument access with VBScript's
// argument rules, and each file's table of functions.

#include <span>
#include <string>
#include <vector>

#include "vbscript/Builtins.h"
#include "vbscript/Error.h"

namespace vbs::builtins {

constexpr int kInvalidUseOfNull = 94;

// The arguments of one built-in call. Objects are replaced by their default
// value once, up front; a conversion error is reported with the function's
// name, as "Type mismatch: 'CInt'".
class Args {
public:
    Args(BuiltinContext& ctx, std::span<const Value> args, const char* name);

    BuiltinContext& ctx;
    const char* const name;

    size_t size() const { return args_.size(); }
    // Whether argument i was given (an omitted middle argument may arrive as
    // the "parameter not found" Error value).
    bool has(size_t i) const;
    const Value& operator[](size_t i) const { return args_[i]; }
    bool isNull(size_t i) const { return args_[i].isNull(); }

    // The one report of a bad argument: the standard text and the function's name.
    [[noreturn]] void fail(int number = err::InvalidCall) const;
    // Raises 94 when argument i is Null.
    void noNull(size_t i) const;

    std::u16string text(size_t i) const;      // CStr
    // CStr without a copy when the argument is a String already; storage
    // holds the text otherwise.
    std::u16string_view view(size_t i, std::u16string& storage) const;
    double number(size_t i) const;            // CDbl
    int32_t whole(size_t i) const;            // CLng, ties to even
    int32_t whole(size_t i, int32_t fallback) const;
    bool flag(size_t i, bool fallback) const; // CBool
    double date(size_t i) const;              // CDate
    // An optional comparison mode: 0 binary (default), 1 text.
    int compareMode(size_t i) const;

    // Runs a conversion, naming the function in the error it raises.
    template <typename F>
    auto convert(F&& f) const -> decltype(f())
    {
        try {
            return f();
        } catch (const Error& e) {
            rethrow(e);
        }
    }

private:
    [[noreturn]] void rethrow(const Error& e) const;

    std::span<const Value> args_;
    std::vector<Value> resolved_; // the arguments with objects replaced, when there were any
};

// The local time now as a serial, to the millisecond; and Timer's value,
// seconds since local midnight.
double nowSerial();
double secondsSinceMidnight();

// Each file's functions, merged into one lookup table.
std::span<const Builtin> stringBuiltins();
std::span<const Builtin> mathBuiltins();
std::span<const Builtin> dateBuiltins();
std::span<const Builtin> formatBuiltins();
std::span<const Builtin> coreBuiltins();

} // namespace vbs::builtins

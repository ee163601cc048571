#pragma once
// The one error type of the program. Our objects raise it, the script engine
// raises and catches it, so an error from any host object reaches a script as
// Err.Number / Err.Description / Err.Source.

#include <exception>
#include <string>
#include <string_view>

namespace vbs {

class Error : public std::exception {
public:
    // An empty description takes the standard text of the number.
    explicit Error(int number, std::string description = {}, std::string source = {});

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const std::string& source() const noexcept { return source_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // Position in the script, filled in by the engine where it is known (1-based, 0 unknown).
    int line = 0;
    int column = 0;

private:
    int number_;
    std::string description_;
    std::string source_;
};

// The standard VBScript text of a run-time error number ("Overflow" for 6),
// or an empty text for a number without one.
std::string errorText(int number);
// The standard text followed by what it is about: "Type mismatch: cannot set
// 'Total'".
std::string errorText(int number, std::string_view detail);
// The standard text with the name (UTF-8) it is about, quoted: "Object
// doesn't support this property or method: 'Total'".
std::string namedErrorText(int number, std::string_view name);

// Numbers used across the program.
namespace err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int InternalError = 51;
constexpr int TypeMismatch = 13;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadRecordNumber = 63;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int CannotCreateObject = 429;
constexpr int ObjectRequired = 424;
constexpr int NoSuchMember = 438;
constexpr int WrongArgumentCount = 450;
constexpr int UnsupportedAutomationType = 458;
constexpr int VariableUndefined = 500;
constexpr int ArrayLocked = 10;
constexpr int OutOfStringSpace = 14;
constexpr int OutOfStack = 28;
constexpr int ObjectNotSet = 91;
constexpr int InvalidUseOfNull = 94;
constexpr int NotACollection = 451;
constexpr int SyntaxError = 1002;
// A run past its time or step budget (vbs::Limits) ends with this number,
// "Script ran too long (more than 2 seconds)"; On Error Resume Next does not
// catch it. Nesting past the limits raises OutOfStack, a string past the
// size limit OutOfStringSpace, an array past it OutOfMemory.
constexpr int ScriptTooLong = 9001;
}

// The Source texts of the engine's own errors.
inline constexpr const char* runtimeErrorSource = "Microsoft VBScript runtime error";
inline constexpr const char* compileErrorSource = "Microsoft VBScript compilation error";

} // namespace vbs

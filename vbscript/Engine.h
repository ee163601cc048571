#pragma once
// The control facade: what a script control offers its host. One Engine is
// one script "control": its global code, variables and named objects.
// Compiled code is cached by source text across Reset and across engines.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vbscript/Error.h"
#include "vbscript/Object.h"
#include "vbscript/Value.h"

namespace vbs {

// Breaking a limit is an ordinary script error: err::ScriptTooLong (9001,
// not catchable by the script) for steps and time, err::OutOfStack (28)
// for depth (calls, and source nested more than 1000 levels, which is a
// compile error), 14 for strings, 7 for arrays and memory. The C++ stack
// a run may use is also bounded (half the thread's stack limit, at most
// 4 MB, shared by engines nested in host calls).
//
// A call that begins while another engine's call runs on the same thread
// (inside a host call of it: a script host's Execute, a dice vector's
// Condition) is part of that call and gets no budget of its own: it ends
// at that call's deadline at the latest, its steps count against what that
// call has left, and it may take no more memory than that call has left.
struct Limits {
    uint64_t maxSteps = 50'000'000;                      // statements and loop iterations per top-level call
    std::chrono::milliseconds maxTime{2000};             // per top-level call (Run, Eval, AddCode)
    int maxDepth = 200;                                  // nested procedure calls
    size_t maxStringLength = 16 * 1024 * 1024;           // characters
    size_t maxArrayElements = 4 * 1024 * 1024;           // elements of one array
    size_t maxMemory = size_t(256) << 20;                // bytes the engine's strings, arrays and class
                                                         // instances may hold at once: far above what a
                                                         // game type needs, and small enough that freeing
                                                         // it all at teardown stays quick
};

// The last error the engine reported, as a control's Error object keeps it.
struct LastError {
    int number = 0;
    std::u16string description;
    std::u16string source;  // "Microsoft VBScript runtime error", "... compilation error", or the host's source
    std::u16string text;    // the source line where it happened
    int line = 0;           // 1-based within the code given to AddCode/Eval/Execute, 0 unknown
    int column = 0;
};

// What the engine asks of its host for user interface. With AllowUI false
// none of these is called (MsgBox and InputBox raise an error instead).
struct UiHooks {
    std::function<int(const std::u16string& prompt, int buttons, const std::u16string& title)> msgBox;
    std::function<Value(const std::u16string& prompt, const std::u16string& title, const std::u16string& def)> inputBox;
    std::function<void(const std::u16string& line)> echo; // the Echo statement of tools; null: Echo is undefined
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Drops all code, variables and named objects (Class_Terminate runs for
    // instances that go); the compile cache and the Rnd state stay. When the
    // last run left the named objects and code as they were added, they are
    // kept until a call shows that they are not added again the same way: a
    // host that adds the same ones before every run pays nothing for them.
    // What any later call gives, Err and Error() included, is the same either way.
    void Reset();

    // Makes obj reachable under name (case-insensitive). With addMembers the
    // object's members are also reachable without the name (not used by the game).
    void AddObject(std::u16string_view name, const ObjectRef& obj, bool addMembers = false);

    // Reset, then AddObject for each object (without members), in order. A
    // host that adds the same names before every run marks them with a key
    // of NewNamesKey (the same key: the same names in the same order); when
    // the kept setup begins with them, only the objects are compared.
    struct NamedObject {
        std::u16string_view name;
        const ObjectRef& obj;
    };
    void ResetWith(uint64_t namesKey, std::span<const NamedObject> objects);
    // A key that no other call gives.
    static uint64_t NewNamesKey();

    // Compiles and runs global code (procedures, classes, global statements).
    // Raises vbs::Error on a syntax or run-time error; LastError is set too.
    void AddCode(std::u16string_view code);
    // The same with a hash of code that the host keeps with the text (any
    // value that depends on the text alone): code this engine had before is
    // then found again without hashing the whole text.
    void AddCode(std::u16string_view code, size_t hash);

    // Calls a global procedure with arguments; returns a Function's value
    // (Empty for a Sub or when nothing was assigned). Raises vbs::Error.
    Value Run(std::u16string_view procedure, std::vector<Value> args = {});
    // The same with arguments the caller keeps (no vector to make).
    Value Call(std::u16string_view procedure, std::span<const Value> args);

    // Evaluates one expression in the global scope. Raises vbs::Error.
    Value Eval(std::u16string_view expression);

    // Runs statements in the global scope (as ExecuteGlobal). Raises vbs::Error.
    void ExecuteStatement(std::u16string_view code);

    // A value as the Echo statement prints it: CStr's text, "Null" for Null,
    // "" for Empty, an object's default value. Raises vbs::Error (13 for an array).
    std::u16string EchoText(const Value& value);

    bool UseSafeSubset = true;   // CreateObject / GetObject raise 429
    bool AllowUI = false;        // MsgBox / InputBox raise 70 when false
    Limits limits;
    UiHooks ui;

    // The error of the last call that failed; a call that succeeds leaves it
    // (ClearError empties it).
    const LastError& Error() const { return lastError_; }
    void ClearError() { lastError_ = {}; }

    // The bytes held now by the strings, arrays and class instances that
    // the engine's code made (what Limits::maxMemory bounds).
    size_t MemoryInUse() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    LastError lastError_;
};

} // namespace vbs

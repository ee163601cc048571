#pragma once
// The parser: tokens to the tree of Ast.h, by recursive descent with one
// function per statement rule. Names are collected per scope while parsing
// and resolved by the binder (Binder.cpp) once every declaration of the
// program is known, because VBScript hoists Dim, Const and procedures.

#include <chrono>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vbscript/Ast.h"

namespace vbs {

struct ParseMode {
    bool expression = false; // Eval: one expression, "a = b" compares
    bool dynamic = false;    // Execute/Eval code: free names are the caller's
};

// A compile that a running script starts (Execute, Eval, ExecuteGlobal of a
// text not seen before) must stop at the run's deadline, or a text of
// millions of characters overruns the time limit by seconds. While a
// CompileDeadline lives on this thread, the lexer, the parser and the binder
// call compileCheckpoint() as they go; now and then it reads the clock and,
// past the deadline, throws CompileDeadline::Passed. That is not a compile
// error: the compile cache keeps nothing of it.
class CompileDeadline {
public:
    struct Passed {};
    explicit CompileDeadline(std::chrono::steady_clock::time_point at);
    ~CompileDeadline();
    CompileDeadline(const CompileDeadline&) = delete;
    CompileDeadline& operator=(const CompileDeadline&) = delete;

private:
    friend void compileCheckpoint();
    std::chrono::steady_clock::time_point at_;
    CompileDeadline* outer_;
};
void compileCheckpoint();

// Parses and binds a program. Raises vbs::Error with a compile error
// number (10xx, or 28 when nesting is too deep), its line and column.
std::unique_ptr<ast::Program> parseProgram(std::u16string_view source, ParseMode mode);

namespace ast {

// What the parser knows about one procedure, or the global code, when the
// binder resolves its names.
struct Scope {
    ProcDecl* proc = nullptr;   // null: the program's global code
    ClassDecl* cls = nullptr;   // the class of a method
    std::unordered_map<uint32_t, int32_t> locals;  // declared names: slot, or -(param + 1)
    std::unordered_map<uint32_t, Value> consts;    // Const of the procedure
    std::vector<Name*> names;                      // every name used in the scope
    int32_t nextSlot = 0;
};

// Resolves the names of every scope (Binder.cpp).
void bindProgram(Program& program, std::vector<std::unique_ptr<Scope>>& scopes, bool dynamic);

} // namespace ast
} // namespace vbs

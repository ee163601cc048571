#pragma once
// The compiled form of a script: a tree of expressions and statements whose
// names are already resolved (local slots, class member indexes, interned
// symbols for globals and members). Every node is owned by its Program's
// pool, so the tree itself holds plain pointers and is released flat, never
// recursively.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vbscript/Builtins.h"
#include "vbscript/Symbol.h"
#include "vbscript/Value.h"

namespace vbs::ast {

struct Node {
    virtual ~Node() = default;
};

// ---- Expressions

enum class ExprKind : uint8_t {
    Literal,   // Literal
    Name,      // Name: an identifier with or without an argument list
    Member,    // Member: object.name[(args)]
    Index,     // Index: expr(args) where expr is no name or member
    Unary,     // Unary
    Binary,    // Binary
    Me,        // Expr
    New,       // New
    Paren,     // Paren: (expr), which makes an argument ByVal
    NoWith,    // Expr: ".x" outside any With (505 when run)
};

struct Expr : Node {
    explicit Expr(ExprKind k) : kind(k) {}
    ExprKind kind;
    uint32_t depth = 1; // height of the tree below, limited by the parser
};

struct Literal : Expr {
    Literal() : Expr(ExprKind::Literal) {}
    Value value;
    bool hard = true; // a literal in the source, for the string/number comparison rule
};

// How a Name was resolved when its scope was complete.
enum class NameKind : uint8_t {
    Unbound,
    Local,     // frame slot
    Param,     // frame parameter (a reference for ByRef)
    Field,     // field of Me
    Method,    // procedure member of Me's class (index into ClassDecl::members)
    Const,     // a Const of the procedure or the program: Name::constant
    Global,    // looked up by symbol when run; then builtin, intrinsic, vb constant, implicit local
    Dynamic,   // in Execute/Eval code: the caller's locals by name first, then as Global
};

// Procedures the interpreter provides itself (they need the engine).
enum class Intrinsic : uint8_t {
    None, Eval, Execute, ExecuteGlobal, GetRef, CreateObject, GetObject, MsgBox, InputBox, Echo, Err,
};

struct Name : Expr {
    Name() : Expr(ExprKind::Name) {}
    Symbol sym;
    NameKind nk = NameKind::Unbound;
    bool hasArgs = false;     // written with an argument list, "F()" included
    bool callTarget = false;  // the name of a call statement ("F" alone calls F)
    bool redimTarget = false; // named by ReDim, which declares it even under Option Explicit
    int32_t slot = -1;        // Local/Param/Field slot, Method index, implicit local slot of a Global
    Intrinsic intrinsic = Intrinsic::None;
    bool hasConstant = false; // vb... constant (Global) or Const value
    const Builtin* builtin = nullptr;
    Value constant;
    std::vector<Expr*> args;
};

struct ClassDecl;

struct Member : Expr {
    Member() : Expr(ExprKind::Member) {}
    Expr* object = nullptr;
    Symbol sym;
    bool hasArgs = false;
    std::vector<Expr*> args;
    // One-entry cache of the script class member this name found last.
    mutable const ClassDecl* cacheClass = nullptr;
    mutable int32_t cacheIndex = -1;
};

struct Index : Expr {
    Index() : Expr(ExprKind::Index) {}
    Expr* target = nullptr;
    std::vector<Expr*> args;
};

enum class UnOp : uint8_t { Neg, Plus, Not };

struct Unary : Expr {
    Unary() : Expr(ExprKind::Unary) {}
    UnOp op = UnOp::Neg;
    Expr* operand = nullptr;
};

enum class BinOp : uint8_t {
    Pow, Mul, Div, IntDiv, Mod, Add, Sub, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor, Eqv, Imp,
};

struct Name;

// One step of whole-number code: the tree of a Binary that is whole-number
// arithmetic, flattened in postfix order, its leaves resolved to where
// they are read from.
struct IntOp {
    enum class Kind : uint8_t {
        Number,   // a literal: number, isLong
        Value,    // a constant's value
        Local, Param, Field,
        Implicit, // a global name that reads the implicit local slot while no global of the name exists
        Name,     // read as evalName reads it
        // the two values on top
        Add, Sub, Mul, Mod, IntDiv,
        // the value on top and number
        AddNumber, SubNumber, MulNumber, ModNumber, IntDivNumber,
    };
    Kind kind = Kind::Value;
    bool isLong = false;
    int32_t slot = -1;
    int64_t number = 0;
    const Value* value = nullptr;
    const Name* name = nullptr;
};

struct Binary : Expr {
    Binary() : Expr(ExprKind::Binary) {}
    BinOp op = BinOp::Add;
    Expr* left = nullptr;
    Expr* right = nullptr;
    // Whether the tree below is whole-number arithmetic on literals and
    // plain variables, which can be tried without side effects (set when
    // first run: -1 unknown, 0 no, 1 yes).
    mutable int8_t intTree = -1;
    // With intTree: the tree as whole-number code; a comparison holds its
    // left side's code, then its right side's from intSplit on.
    mutable std::vector<IntOp> intCode;
    mutable uint32_t intSplit = 0;
};

struct New : Expr {
    New() : Expr(ExprKind::New) {}
    Symbol cls;
};

struct Paren : Expr {
    Paren() : Expr(ExprKind::Paren) {}
    Expr* inner = nullptr;
};

// ---- Statements

enum class StmtKind : uint8_t {
    Assign, Call, If, Select, For, ForEach, Do, Exit, ReDim, Erase, OnError, With, Randomize, Nop,
};

struct Stmt : Node {
    explicit Stmt(StmtKind k) : kind(k) {}
    StmtKind kind;
    uint32_t line = 0;
    uint32_t col = 0;
};

using Block = std::vector<Stmt*>;

struct Assign : Stmt {
    Assign() : Stmt(StmtKind::Assign) {}
    Expr* target = nullptr;
    Expr* value = nullptr;
    bool isSet = false;
    // Whether this is a variable = whole-number arithmetic (set when first
    // run: -1 unknown, 0 no, 1 yes).
    mutable int8_t intAssign = -1;
};

struct CallStmt : Stmt {
    CallStmt() : Stmt(StmtKind::Call) {}
    Expr* call = nullptr; // Name, Member or Index
};

struct If : Stmt {
    If() : Stmt(StmtKind::If) {}
    std::vector<Expr*> conds;
    std::vector<Block> blocks; // one per condition
    Block elseBlock;
};

struct Select : Stmt {
    Select() : Stmt(StmtKind::Select) {}
    struct Case {
        std::vector<Expr*> values;
        Block body;
    };
    Expr* subject = nullptr;
    std::vector<Case> cases;
    bool hasElse = false;
    Block elseBlock;
};

struct For : Stmt {
    For() : Stmt(StmtKind::For) {}
    Name* var = nullptr;
    Expr* from = nullptr;
    Expr* to = nullptr;
    Expr* step = nullptr; // null: 1
    Block body;
};

struct ForEach : Stmt {
    ForEach() : Stmt(StmtKind::ForEach) {}
    Name* var = nullptr;
    Expr* collection = nullptr;
    Block body;
};

struct Do : Stmt {
    enum class Test : uint8_t { None, PreWhile, PreUntil, PostWhile, PostUntil };
    Do() : Stmt(StmtKind::Do) {}
    Test test = Test::None;
    bool wend = false; // While ... Wend: Exit Do passes through it
    Expr* cond = nullptr;
    Block body;
};

enum class ExitKind : uint8_t { Do, For, Proc };

struct Exit : Stmt {
    Exit() : Stmt(StmtKind::Exit) {}
    ExitKind what = ExitKind::Do;
};

struct ReDim : Stmt {
    ReDim() : Stmt(StmtKind::ReDim) {}
    struct Item {
        Name* target = nullptr;
        std::vector<Expr*> bounds;
    };
    bool preserve = false;
    // A script-level "Dim a(3)": makes the fixed array where it runs, unless
    // the variable holds an array already.
    bool dim = false;
    std::vector<Item> items;
};

struct Erase : Stmt {
    Erase() : Stmt(StmtKind::Erase) {}
    std::vector<Name*> targets;
};

struct OnError : Stmt {
    OnError() : Stmt(StmtKind::OnError) {}
    bool resumeNext = false;
};

struct With : Stmt {
    With() : Stmt(StmtKind::With) {}
    Expr* object = nullptr;
    int32_t slot = -1; // the hidden local that holds the object
    Block body;
};

struct Randomize : Stmt {
    Randomize() : Stmt(StmtKind::Randomize) {}
    Expr* seed = nullptr;
};

// ---- Declarations

enum class ProcKind : uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    Symbol name;
    bool byVal = false;
};

// A fixed array (Dim a(3, 4): upper bounds) or a dynamic one (Dim d(): no bounds).
struct ArrayInit {
    int32_t slot = -1;
    std::vector<int32_t> bounds;
};

struct Program;

struct ProcDecl : Node {
    Symbol name;
    ProcKind kind = ProcKind::Sub;
    bool isPublic = true;
    bool isDefault = false;
    uint32_t line = 0;
    std::vector<Param> params;
    int32_t nLocals = 0;       // slots: parameters first, then the return value, then the rest
    int32_t returnSlot = -1;   // Function and Property Get
    std::vector<ArrayInit> arrays;
    std::vector<std::pair<Symbol, int32_t>> localNames; // for Execute/Eval: slot, or -(param + 1)
    Block body;
    ClassDecl* owner = nullptr;
    Program* program = nullptr;
};

struct ClassMember {
    Symbol name;
    bool isPublic = true;
    int32_t field = -1;        // a variable member
    ProcDecl* method = nullptr; // Sub or Function
    ProcDecl* get = nullptr;
    ProcDecl* let = nullptr;
    ProcDecl* set = nullptr;
};

struct ClassDecl : Node {
    Symbol name;
    std::u16string spelling; // the name as declared
    uint32_t line = 0;
    std::vector<ClassMember> members;
    std::unordered_map<uint32_t, int32_t> bySymbol; // symbol id -> member index
    int32_t defaultMember = -1;
    int32_t nFields = 0;
    std::vector<ArrayInit> arrays; // field arrays
    ProcDecl* initialize = nullptr;
    ProcDecl* terminate = nullptr;
    Program* program = nullptr;

    int32_t find(Symbol s) const
    {
        auto it = bySymbol.find(s.id);
        return it == bySymbol.end() ? -1 : it->second;
    }
};

struct GlobalVar {
    Symbol name;
    bool isArray = false;
    std::vector<int32_t> bounds; // empty with isArray: a dynamic array
    uint32_t line = 0;
};

struct GlobalConst {
    Symbol name;
    Value value;
};

// One compiled piece of source: what AddCode, Execute, ExecuteGlobal or
// Eval received. Immutable once compiled (apart from the member caches),
// shared by every engine that runs the same text.
struct Program {
    std::u16string source;
    bool isExpression = false; // Eval: `expression` holds the tree
    bool isDynamic = false;    // Execute/Eval code: names are looked up in the caller's scope
    bool optionExplicit = false;
    Expr* expression = nullptr;
    Block body;                // global statements
    int32_t nLocals = 0;       // hidden slots of the global code (With)
    std::vector<ProcDecl*> procs;     // global procedures, in source order
    std::vector<ClassDecl*> classes;
    std::vector<GlobalVar> vars;
    std::vector<GlobalConst> consts;
    std::vector<std::unique_ptr<Node>> pool;

    template <class T, class... A>
    T* make(A&&... args)
    {
        auto node = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = node.get();
        pool.push_back(std::move(node));
        return raw;
    }

    // The text of a 1-based line, for error reports.
    std::u16string lineText(int line) const;
};

} // namespace vbs::ast

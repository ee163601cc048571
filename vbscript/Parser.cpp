/*
 * Compiles script text into a Program tree by recursive descent. The text is first lexed into one
 * token array, a Parser then walks it with a single index, and bindProgram finally resolves the
 * names gathered per scope. A block is read up to a word that could close some block, and the
 * construct that opened it checks that the word is its own. Expressions are read by precedence
 * climbing over operator levels. Context such as the current scope, class, With slots and loop
 * depths lives in members, which a procedure sets aside for its body and restores afterwards. The
 * first error throws and ends the parse, so no state is repaired after a failure.
 */
#include "vbscript/Parser.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>

#include "vbscript/Error.h"
#include "vbscript/Lexer.h"

namespace vbs {

using namespace ast;

namespace {

// Nesting of expressions and blocks beyond this is a compile error (28),
// so no source text can exhaust the stack of the parser or interpreter.
constexpr int kMaxNesting = 1000;
// The stack the parser itself may use: the count above is not enough where
// frames are big (sanitizers make a level several kilobytes). A quarter of
// the thread's limit, at most 2 MB: the engine may have used its half when
// it compiles Execute code.
size_t parserStackBudget()
{
    // Worked out once, on the first call, and shared by later parsers; a stack limit changed after
    // that is not noticed.
    static const size_t budget = [] {
        rlimit rl{};
        size_t limit = 8u << 20;
        // A failed query or an unlimited stack keeps the 8 MB assumed above, which gives the full
        // 2 MB budget.
        if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            limit = size_t(rl.rlim_cur);
        // A limit of 8 MB gives 2 MB and one of 1 MB gives 256 KB. A limit of 256 KB would give 64
        // KB, which the lower bound raises to 128 KB.
        return std::clamp<size_t>(limit / 4, 128u << 10, 2u << 20);
    }();
    return budget;
}

// Binary operators and their levels: a higher level binds tighter. Not is
// a prefix operator between And and the comparisons.
constexpr int kNotLevel = 6;

// What parseExpr needs to know about a token: the tree operator it stands for and how tightly that
// operator binds.
struct OpInfo {
    BinOp op;
    int level; // 0: not a binary operator
};

// Maps a token to its operator and level. Level 6 is missing from the table because it belongs to
// Not, which parseExpr handles as a prefix. In "a + b * c" the star (12) beats the plus (9), so b
// * c becomes the right operand of the addition.
OpInfo binaryOp(Tok t)
{
    switch (t) {
    case Tok::Imp: return {BinOp::Imp, 1};
    case Tok::Eqv: return {BinOp::Eqv, 2};
    case Tok::Xor: return {BinOp::Xor, 3};
    case Tok::Or: return {BinOp::Or, 4};
    case Tok::And: return {BinOp::And, 5};
    case Tok::Eq: return {BinOp::Eq, 7};
    case Tok::Ne: return {BinOp::Ne, 7};
    case Tok::Lt: return {BinOp::Lt, 7};
    case Tok::Gt: return {BinOp::Gt, 7};
    case Tok::Le: return {BinOp::Le, 7};
    case Tok::Ge: return {BinOp::Ge, 7};
    case Tok::Is: return {BinOp::Is, 7};
    case Tok::Amp: return {BinOp::Concat, 8};
    case Tok::Plus: return {BinOp::Add, 9};
    case Tok::Minus: return {BinOp::Sub, 9};
    case Tok::Mod: return {BinOp::Mod, 10};
    case Tok::Backslash: return {BinOp::IntDiv, 11};
    case Tok::Star: return {BinOp::Mul, 12};
    case Tok::Slash: return {BinOp::Div, 12};
    case Tok::Caret: return {BinOp::Pow, 13};
    // Level 0 is what ends the loop in parseExpr. The Add beside it only fills the struct and is
    // not read, because the level is tested first.
    default: return {BinOp::Add, 0};
    }
}

// Negation of a numeric literal, folded at compile time with the run-time
// rule (an Integer that overflows becomes Long, a Long becomes Double).
bool negateLiteral(Value& v)
{
    // Changes v in place and returns true, or leaves it alone and returns false when it is not an
    // Integer, Long or Double. The two callers treat false differently: constLiteral raises 1045,
    // while parseUnary builds a negation to be done at run time.
    switch (v.type()) {
    case Type::Integer:
        // 16 bits hold -32768 but not 32768, so that one value moves up to Long; 5 simply becomes
        // the Integer -5.
        v = v.asInt64() == -32768 ? Value::long_(32768) : Value::integer(int16_t(-v.asInt64()));
        return true;
    case Type::Long:
        // The same edge one size up: the negation of INT32_MIN does not fit 32 bits and becomes
        // the Double 2147483648. The test must come before the cast, which could not hold the
        // result.
        v = v.asInt64() == INT32_MIN ? Value::double_(2147483648.0) : Value::long_(int32_t(-v.asInt64()));
        return true;
    case Type::Double:
        v = Value::double_(-v.asDouble());
        return true;
    default:
        return false;
    }
}

// Holds the state of a single parse. An object is good for one call of run, which moves the
// finished Program out of it.
class Parser {
public:
    // Lexing happens in the initializer list, so lexical errors come out of the constructor. The
    // frame address taken here is the base from which DepthGuard measures stack use, so run must
    // be called from the same or a deeper frame.
    Parser(std::u16string_view source, ParseMode mode)
        : mode_(mode), lx_(lex(source)), stackBase_(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))
    {
        prog_ = std::make_unique<Program>();
        // The Program keeps its own copy of the text, so the caller's view need not outlive the
        // parse.
        prog_->source = std::u16string(source);
        prog_->isExpression = mode.expression;
        prog_->isDynamic = mode.dynamic;
    }

    std::unique_ptr<Program> run()
    {
        // The global scope has to exist before anything is parsed, since newName and the
        // declarations write to scope_ without a null test.
        scopes_.push_back(std::make_unique<Scope>());
        scope_ = scopes_.back().get();
        globalScope_ = scope_;
        // Expression mode takes exactly one expression, with separators allowed around it. A
        // second expression or a statement after it leaves a token before Eof and raises 1025.
        if (mode_.expression) {
            skipSeparators();
            prog_->expression = parseExpr();
            skipSeparators();
            if (!is(Tok::Eof))
                fail(1025, tok());
        } else {
            // parseBlock stops at any word that could close a block. At the outermost level no
            // block is open, so only Eof is a proper stop.
            prog_->body = parseBlock();
            if (!is(Tok::Eof))
                strayTerminator();
        }
        // Script level has slots too, for instance one for each With. The count is stored before
        // binding and read again afterwards, so a slot that binding adds to the global scope is
        // included.
        prog_->nLocals = globalScope_->nextSlot;
        bindProgram(*prog_, scopes_, mode_.dynamic);
        prog_->nLocals = globalScope_->nextSlot;
        return std::move(prog_);
    }

private:
    // ---- tokens

    const Token& tok() const { return lx_.tokens[p_]; }
    // Looks n tokens past the current one without moving. Beyond the end it gives the last token,
    // so callers can test ahead().kind without a range check.
    const Token& ahead(size_t n = 1) const
    {
        const size_t i = p_ + n;
        return i < lx_.tokens.size() ? lx_.tokens[i] : lx_.tokens.back();
    }
    bool is(Tok k) const { return tok().kind == k; }
    // Steps forward but stays on the last token once there, which keeps tok() valid however often
    // a caller advances at the end of the text.
    void next()
    {
        if (p_ + 1 < lx_.tokens.size())
            ++p_;
    }
    // Consumes the token only if it is of kind k, and tells whether it did; a false result leaves
    // the position unchanged, so alternatives can be tried in turn.
    bool accept(Tok k)
    {
        if (!is(k))
            return false;
        next();
        return true;
    }
    // Like accept, but a mismatch is the compile error the caller names, placed at the token found
    // instead.
    void expect(Tok k, int number)
    {
        if (!accept(k))
            fail(number, tok());
    }
    // Words such as Step, Error, Property and Default arrive as ordinary identifiers and are
    // recognised by symbol id where the grammar expects them. Elsewhere they remain usable as
    // names.
    bool isWord(Symbol s) const { return is(Tok::Ident) && tok().value == s.id; }
    bool acceptWord(Symbol s)
    {
        if (!isWord(s))
            return false;
        next();
        return true;
    }
    Symbol expectIdent()
    {
        if (!is(Tok::Ident))
            fail(1010, tok());
        // Copied out before next(), because tok() refers to a different token afterwards.
        const Symbol s{tok().value};
        next();
        return s;
    }

    // The position comes from the token passed in, not from the current one, so a caller can blame
    // the start of a statement it has already read past.
    [[noreturn]] void fail(int number, const Token& at, std::string description = {})
    {
        Error e(number, std::move(description), compileErrorSource);
        e.line = int(at.line);
        e.column = int(at.col);
        throw e;
    }

    // "Expected 'End If' (to close 'If' at line 3)".
    [[noreturn]] void unclosed(int number, const char* closer, const char* opener, uint32_t line)
    {
        // The error sits at the token found where the closer was expected, while the text points
        // back to the line of the opener, which may be far above.
        fail(number, tok(), std::string("Expected '") + closer + "' (to close '" + opener + "' at line " +
                                std::to_string(line) + ")");
    }

    // Sets the height of a new node from its children; chains built by
    // loops (a + b + c ..., a.b.c ...) are limited here, nesting by DepthGuard.
    void setDepth(Expr* e, std::initializer_list<const Expr*> children, const std::vector<Expr*>* args = nullptr)
    {
        // A node is one level higher than its highest child. Children may be null, as for a Name
        // that has no object, but argument pointers may not.
        uint32_t d = 0;
        for (const Expr* c : children)
            if (c && c->depth > d)
                d = c->depth;
        if (args)
            for (const Expr* c : *args)
                if (c->depth > d)
                    d = c->depth;
        e->depth = d + 1;
        // In "a + b + c + ..." each operator puts the tree so far under a new node, so the tree
        // deepens while the parser's recursion stays flat. DepthGuard cannot see that growth, and
        // later recursive walks over the tree would pay for it.
        if (e->depth > uint32_t(kMaxNesting))
            fail(err::OutOfStack, tok(), "Out of stack space (expression too complex)");
    }

    // Counts one level of recursion for as long as it lives. It stands at the head of the
    // functions through which blocks, argument lists and expressions nest; a new recursive path
    // needs one as well.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser)
        {
            const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
            // The stack is taken to grow downwards, so base minus current address is the number of
            // bytes in use. If fail throws here the destructor does not run and the count stays
            // raised, which is harmless because the exception abandons the parse.
            if (++p.depth_ > kMaxNesting || p.stackBase_ - here > p.stackBudget_)
                p.fail(err::OutOfStack, p.tok(), "Out of stack space (nesting too deep)");
        }
        ~DepthGuard() { --p.depth_; }
    };

    // ---- statements and blocks

    void skipSeparators()
    {
        while (is(Tok::Newline) || is(Tok::Colon))
            next();
    }

    // Says only that the word closes some kind of block, not that it suits the open one. A Next
    // inside a Do body therefore ends that body, and parseDo then reports the missing Loop.
    bool isBlockEnd() const
    {
        switch (tok().kind) {
        case Tok::Eof: case Tok::End: case Tok::Else: case Tok::ElseIf:
        case Tok::Case: case Tok::Next: case Tok::Loop: case Tok::Wend:
            return true;
        default:
            return false;
        }
    }

    // "End Sub", "End Function", "End Property" and "End Class" may follow
    // a statement on the same line.
    bool atProcedureEnd() const
    {
        if (!is(Tok::End))
            return false;
        const Token& n = ahead();
        // Property is an identifier and not a keyword token, hence the comparison by symbol.
        return n.kind == Tok::Sub || n.kind == Tok::Function || n.kind == Tok::Class ||
               (n.kind == Tok::Ident && n.value == names().property.id);
    }

    // True where a statement may stop, without consuming anything. Statements with optional parts,
    // such as the arguments of a call or the seed of Randomize, use it to see whether more
    // follows.
    bool atStatementEnd() const
    {
        if (is(Tok::Newline) || is(Tok::Colon) || is(Tok::Eof) || atProcedureEnd())
            return true;
        // Else and End If end a statement only while a one-line If is being read, as in "If a Then
        // x = 1 Else x = 2".
        if (inlineIf_ > 0 && (is(Tok::Else) || (is(Tok::End) && ahead().kind == Tok::If)))
            return true;
        return false;
    }

    // Consumes one separator if there is one. Eof, a procedure's closing words and the end of a
    // one-line If are accepted but left in place for the enclosing construct to read.
    void endStatement()
    {
        if (accept(Tok::Colon) || accept(Tok::Newline))
            return;
        if (atStatementEnd())
            return;
        fail(1025, tok());
    }

    // Block -> { Statement (':' | newline) } up to a word that ends a block.
    Block parseBlock()
    {
        // Nested blocks recurse through here, so this guard bounds the nesting of If, For, Do and
        // the rest.
        DepthGuard guard(*this);
        Block block;
        while (true) {
            // Called once per statement, so that a deadline can stop the parse of a very long
            // script.
            compileCheckpoint();
            skipSeparators();
            if (isBlockEnd())
                return block;
            // Null means that nothing runs at this place: constants, procedures and classes are
            // recorded in the Program or the scope instead of the block.
            if (Stmt* s = parseStatement())
                block.push_back(s);
            endStatement();
        }
    }

    // A block word where no block is open.
    [[noreturn]] void strayTerminator()
    {
        // Loop and Next without their openers have their own error numbers; any other stray word
        // is a plain syntax error.
        switch (tok().kind) {
        case Tok::Loop: fail(1038, tok());
        case Tok::Next: fail(1055, tok());
        default: fail(1024, tok());
        }
    }

    // Creates a statement node in the Program and stamps it with the position of its first token.
    // The parser keeps plain pointers to nodes and frees none of them.
    template <class T>
    T* makeStmt(const Token& at)
    {
        T* s = prog_->make<T>();
        s->line = at.line;
        s->col = at.col;
        return s;
    }

    // Chooses the parser by the first token and returns the node to run, or null for a pure
    // declaration. It does not consume the separator after the statement; the caller checks that
    // one follows.
    Stmt* parseStatement()
    {
        const Token& t = tok();
        // Anything but Option closes the window in which Option Explicit is allowed. Option itself
        // does not set the flag, so a repeated Option Explicit still passes.
        if (!(t.kind == Tok::Option))
            sawStatement_ = true;
        switch (t.kind) {
        case Tok::Dim: next(); return parseDimList();
        case Tok::Public:
        case Tok::Private: return parseVisibility();
        case Tok::Const: next(); parseConstList(); return nullptr;
        case Tok::If: return parseIf();
        case Tok::Select: return parseSelect();
        case Tok::For: return parseFor();
        case Tok::Do: return parseDo();
        case Tok::While: return parseWhile();
        case Tok::With: return parseWith();
        case Tok::Exit: return parseExit();
        case Tok::ReDim: return parseReDim();
        case Tok::Erase: return parseErase();
        // t still refers to the keyword after next(), so the statement's position is that of Set,
        // Let or Call and not of the name behind it.
        case Tok::Set: next(); return parseAssignOrCall(Head::Set, t);
        case Tok::Let: next(); return parseAssignOrCall(Head::Let, t);
        case Tok::Call: next(); return parseAssignOrCall(Head::Call, t);
        case Tok::On: return parseOnError();
        case Tok::Option: return parseOption();
        case Tok::Sub:
        case Tok::Function: parseProcedure(true, false); return nullptr;
        case Tok::Class: parseClass(); return nullptr;
        // Stop is accepted and leaves no node behind.
        case Tok::Stop: next(); return nullptr;
        case Tok::Ident:
            // Randomize is a plain identifier: "Randomize = 1" assigns to a variable of that name,
            // while other uses at the start of a statement seed the generator.
            if (t.value == names().randomize.id && ahead().kind != Tok::Eq)
                return parseRandomize();
            // Only Property followed by Get, Let or Set is a misplaced procedure head; otherwise
            // it is read as an ordinary name.
            if (t.value == names().property.id && isPropertyHead())
                fail(1048, t);
            return parseAssignOrCall(Head::None, t);
        case Tok::Me:
        case Tok::Dot:
            return parseAssignOrCall(Head::None, t);
        default:
            fail(1024, t);
        }
    }

    // Looks at the next token only; the caller has already checked that the current one is the
    // word Property. Let and Set are keyword tokens, while Get is an identifier and is compared by
    // symbol.
    bool isPropertyHead() const
    {
        const Token& n = ahead();
        return n.kind == Tok::Let || n.kind == Tok::Set || (n.kind == Tok::Ident && n.value == names().get.id);
    }

    // Public/Private at script level: variables, constants or procedures.
    Stmt* parseVisibility()
    {
        // At script level the visibility is passed on only to procedures. Constants, classes and
        // variables are declared alike for Public and Private.
        const bool isPublic = is(Tok::Public);
        next();
        if (is(Tok::Const)) {
            next();
            parseConstList();
            return nullptr;
        }
        bool isDefault = false;
        // Default may also be the name of a variable, as in "Public Default, x" or "Public
        // Default(3)". The token after it decides, so the word is not taken as a modifier before
        // an equals sign, comma, parenthesis or separator.
        if (isWord(names().default_) && ahead().kind != Tok::Eq && ahead().kind != Tok::Comma &&
            ahead().kind != Tok::LParen && ahead().kind != Tok::Newline && ahead().kind != Tok::Colon) {
            isDefault = true;
            next();
        }
        // Property procedures and default procedures belong inside a class, so both raise 1048
        // here.
        if (is(Tok::Sub) || is(Tok::Function) || (isWord(names().property) && isPropertyHead())) {
            if (isWord(names().property))
                fail(1048, tok());
            if (isDefault)
                fail(1048, tok());
            parseProcedure(isPublic, false);
            return nullptr;
        }
        if (is(Tok::Class)) {
            parseClass();
            return nullptr;
        }
        return parseDimList();
    }

    // Dim -> name [ '(' [integer {, integer}] ')' ] {, ...}
    // At script level the arrays with bounds are made where the Dim runs: the
    // statement that does it, or null.
    ReDim* parseDimList()
    {
        // Shared by Dim, Public and Private, at script level as well as in classes and procedures.
        // "Dim a(3), b, c(2, 4)" at script level declares three names and returns one ReDim with
        // two items, a with bound 3 and c with bounds 2 and 4.
        ReDim* arrays = nullptr;
        do {
            const Token& at = tok();
            const Symbol name = expectIdent();
            bool isArray = false;
            std::vector<int32_t> bounds;
            if (accept(Tok::LParen)) {
                isArray = true;
                // "Dim a()" leaves bounds empty while isArray is true, which marks an array with
                // no size yet.
                if (!accept(Tok::RParen)) {
                    do {
                        bounds.push_back(integerConstant());
                    } while (accept(Tok::Comma));
                    expect(Tok::RParen, 1006);
                }
            }
            // Only script-level arrays with bounds become a statement. Fields and procedure locals
            // hand their bounds on as an ArrayInit in the class or procedure instead.
            if (isArray && !bounds.empty() && !cls_ && !scope_->proc) {
                if (!arrays)
                    arrays = makeStmt<ReDim>(at);
                // Tells this node apart from a ReDim written in the script.
                arrays->dim = true;
                ReDim::Item item;
                item.target = newName(name);
                for (int32_t b : bounds)
                    item.bounds.push_back(literal(Value::long_(b)));
                arrays->items.push_back(std::move(item));
                // Declared as a plain variable with no bounds, since the array itself is the
                // ReDim's job.
                declareVariable(name, false, {}, at);
                // In a do-while loop, continue jumps to the condition, so the comma is still
                // consumed and the next name read.
                continue;
            }
            declareVariable(name, isArray, std::move(bounds), at);
        } while (accept(Tok::Comma));
        return arrays;
    }

    // Bounds in a declaration must be unsigned whole-number literals. A minus is a separate token,
    // so "Dim a(-1)" raises 1026, just as a variable or a fractional number does.
    int32_t integerConstant()
    {
        if (is(Tok::Number)) {
            const Value& v = lx_.literals[tok().value];
            if (v.type() == Type::Integer || v.type() == Type::Long) {
                next();
                return int32_t(v.asInt64());
            }
        }
        fail(1026, tok());
    }

    // Sends a name to one of three places: a field when directly in a class body, a local when in
    // a procedure (methods included), otherwise a script variable. The class test needs the check
    // on proc, because cls_ stays set while a method is parsed.
    void declareVariable(Symbol name, bool isArray, std::vector<int32_t> bounds, const Token& at)
    {
        if (cls_ && !scope_->proc) {
            declareField(name, isArray, std::move(bounds), at);
            return;
        }
        if (scope_->proc) {
            // Parameters are in locals as well, so a Dim that repeats a parameter's name is a
            // redefinition, just like one that repeats a local or a constant.
            if (scope_->locals.count(name.id) || scope_->consts.count(name.id))
                fail(1041, at);
            const int32_t slot = scope_->nextSlot++;
            scope_->locals.emplace(name.id, slot);
            if (isArray)
                scope_->proc->arrays.push_back(ArrayInit{slot, std::move(bounds)});
            return;
        }
        // Script variables and constants share this set, so either kind clashes with the other.
        // Names of procedures and classes are not entered in it.
        if (!globalNames_.insert(name.id).second)
            fail(1041, at);
        prog_->vars.push_back(GlobalVar{name, isArray, std::move(bounds), at.line});
    }

    // Const -> name '=' literal {, name '=' literal}
    void parseConstList()
    {
        do {
            const Token& at = tok();
            // Each name is declared as soon as its value has been read, so in "Const a = 1, a = 2"
            // the second a raises 1041.
            const Symbol name = expectIdent();
            expect(Tok::Eq, 1011);
            Value v = constLiteral();
            // "Const c = 1 + 2": the value must be the literal alone.
            if (!is(Tok::Comma) && !atStatementEnd() && !is(Tok::Else))
                fail(1045, tok());
            // Constants of a procedure live in its scope and take no slot; they clash with locals,
            // parameters and earlier constants there.
            if (scope_->proc) {
                if (scope_->locals.count(name.id) || !scope_->consts.emplace(name.id, v).second)
                    fail(1041, at);
            } else {
                if (!globalNames_.insert(name.id).second)
                    fail(1041, at);
                prog_->consts.push_back(GlobalConst{name, std::move(v)});
            }
        } while (accept(Tok::Comma));
    }

    Value constLiteral()
    {
        bool negate = false;
        // Signs are counted in pairs: "- -5" turns negate on and off again and gives 5, while
        // "-+5" gives -5.
        while (is(Tok::Minus) || is(Tok::Plus)) {
            if (is(Tok::Minus))
                negate = !negate;
            next();
        }
        Value v;
        switch (tok().kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: v = lx_.literals[tok().value]; break;
        case Tok::True: v = Value::boolean(true); break;
        case Tok::False: v = Value::boolean(false); break;
        case Tok::Null: v = Value::null(); break;
        // Empty is what a default-constructed Value already holds, so nothing is assigned.
        case Tok::Empty: break;
        case Tok::Nothing: v = Value::nothing(); break;
        default: fail(1045, tok());
        }
        // Only numbers can be negated, so "-True" raises 1045. A plus sign is not checked and has
        // no effect on any literal.
        if (negate && !negateLiteral(v))
            fail(1045, tok());
        next();
        return v;
    }

    // IfStatement -> If expr Then newline block {ElseIf expr Then block} [Else block] End If
    //              | If expr Then statements [Else statements] [End If]
    Stmt* parseIf()
    {
        const Token& at = tok();
        next();
        If* s = makeStmt<If>(at);
        s->conds.push_back(parseExpr());
        expect(Tok::Then, 1017);
        // The token after Then decides the form: a line end starts the block form, anything else,
        // even a colon, the one-line form. Eof counts as the block form, so a text that stops
        // after Then reports the missing End If.
        if (is(Tok::Newline) || is(Tok::Eof)) {
            // conds and blocks run in parallel: block i belongs to condition i, and elseBlock is
            // kept apart because it has no condition.
            s->blocks.push_back(parseBlock());
            while (true) {
                if (accept(Tok::ElseIf)) {
                    s->conds.push_back(parseExpr());
                    expect(Tok::Then, 1017);
                    s->blocks.push_back(parseBlock());
                } else if (accept(Tok::Else)) {
                    s->elseBlock = parseBlock();
                    // Nothing may follow the Else block, so a later ElseIf is left for
                    // closeWithEnd, which raises the error for a missing End.
                    break;
                } else {
                    break;
                }
            }
            closeWithEnd(Tok::If, 1012, "End If", "If", at.line);
            return s;
        }
        // While this is above zero, Else and End If count as statement ends. It is a counter
        // because one-line Ifs nest: in "If a Then If b Then x Else y" the inner If reads the Else
        // first and keeps it.
        ++inlineIf_;
        s->blocks.push_back(parseInlineStatements());
        if (accept(Tok::Else))
            s->elseBlock = parseInlineStatements();
        --inlineIf_;
        // End If is optional on a one-line If and is taken only when it follows directly on the
        // same line.
        if (is(Tok::End) && ahead().kind == Tok::If) {
            next();
            next();
        }
        return s;
    }

    // The statements of a one-line If: up to Else, End If or the line end.
    Block parseInlineStatements()
    {
        // Unlike parseBlock this stops at the newline and leaves it in place, because the newline
        // also ends the enclosing statement.
        DepthGuard guard(*this);
        Block block;
        while (true) {
            if (accept(Tok::Colon))
                continue;
            if (is(Tok::Newline) || is(Tok::Eof) || is(Tok::Else) || atProcedureEnd() ||
                (is(Tok::End) && ahead().kind == Tok::If))
                return block;
            if (Stmt* st = parseStatement())
                block.push_back(st);
            // Checked but not consumed: a colon is skipped at the top of the loop, while a
            // newline, Else or End If has to stay visible for the return test there.
            if (!atStatementEnd())
                fail(1025, tok());
        }
    }

    // Raises one of two errors: 1014 when there is no End at all, and the caller's number when End
    // is followed by the wrong word.
    void closeWithEnd(Tok word, int wrongWord, const char* closer, const char* opener, uint32_t line)
    {
        if (!is(Tok::End))
            unclosed(1014, closer, opener, line);
        next();
        if (!accept(word))
            unclosed(wrongWord, closer, opener, line);
    }

    // SelectStatement -> Select Case expr {Case expr {, expr} block} [Case Else block] End Select
    Stmt* parseSelect()
    {
        const Token& at = tok();
        next();
        expect(Tok::Case, 1021);
        Select* s = makeStmt<Select>(at);
        s->subject = parseExpr();
        // The subject must end its line or be followed by a colon; separators before the first
        // Case are then skipped, so the loop sees Case or End directly.
        endStatement();
        skipSeparators();
        while (is(Tok::Case)) {
            next();
            if (accept(Tok::Else)) {
                s->hasElse = true;
                s->elseBlock = parseBlock();
                // Case Else has to be the last branch. A further Case is not read here and fails
                // in closeWithEnd as a missing End.
                break;
            }
            Select::Case c;
            do {
                c.values.push_back(parseExpr());
            } while (accept(Tok::Comma));
            // No separator is demanded after the values, so the first statement of a branch may
            // stand on the same line.
            c.body = parseBlock();
            s->cases.push_back(std::move(c));
        }
        // Catches statements between the Select line and the first Case, as well as a branch cut
        // short by a foreign closer such as Next: those raise 1021, the end of the text 1014.
        if (!is(Tok::End) && !is(Tok::Case))
            unclosed(is(Tok::Eof) ? 1014 : 1021, "End Select", "Select", at.line);
        closeWithEnd(Tok::Select, 1022, "End Select", "Select", at.line);
        return s;
    }

    // Takes a bare name only. For, For Each, ReDim and Erase use it, and each fails on what
    // follows when the script writes a member: "For Each a.b In c" stops at the dot, where In was
    // expected.
    Name* loopVariable()
    {
        if (!is(Tok::Ident))
            fail(1010, tok());
        Name* n = newName(Symbol{tok().value});
        next();
        return n;
    }

    void closeNext(const char* opener, uint32_t line)
    {
        if (!accept(Tok::Next))
            unclosed(1020, "Next", opener, line);
        // The name after Next is optional; it is skipped without being compared with the loop
        // variable.
        if (is(Tok::Ident))
            next();
    }

    // ForStatement -> For name '=' expr To expr [Step expr] block Next [name]
    //               | For Each name In expr block Next [name]
    Stmt* parseFor()
    {
        const Token& at = tok();
        next();
        if (accept(Tok::Each)) {
            ForEach* s = makeStmt<ForEach>(at);
            s->var = loopVariable();
            expect(Tok::In, 1046);
            s->collection = parseExpr();
            endStatement();
            // Lets parseExit accept Exit For inside the body. Both kinds of For share the counter,
            // and it goes up only after the header has been read.
            ++forDepth_;
            s->body = parseBlock();
            --forDepth_;
            closeNext("For Each", at.line);
            return s;
        }
        For* s = makeStmt<For>(at);
        s->var = loopVariable();
        expect(Tok::Eq, 1011);
        s->from = parseExpr();
        expect(Tok::To, 1013);
        s->to = parseExpr();
        // Step is an identifier, and a name cannot continue a complete expression, so the parse of
        // the To value stops in front of it by itself.
        if (acceptWord(names().step))
            s->step = parseExpr();
        endStatement();
        ++forDepth_;
        s->body = parseBlock();
        --forDepth_;
        closeNext("For", at.line);
        return s;
    }

    // DoStatement -> Do [(While | Until) expr] block Loop [(While | Until) expr]
    Stmt* parseDo()
    {
        const Token& at = tok();
        next();
        Do* s = makeStmt<Do>(at);
        if (accept(Tok::While)) {
            s->test = Do::Test::PreWhile;
            s->cond = parseExpr();
        } else if (accept(Tok::Until)) {
            s->test = Do::Test::PreUntil;
            s->cond = parseExpr();
        }
        // After a bare Do, a stray token is most likely a wrong loop test and gets 1028; after a
        // complete test it is simply text past the end of the statement.
        if (!atStatementEnd())
            fail(s->test == Do::Test::None ? 1028 : 1025, tok());
        endStatement();
        ++doDepth_;
        s->body = parseBlock();
        --doDepth_;
        if (!accept(Tok::Loop))
            unclosed(1019, "Loop", "Do", at.line);
        // The test may stand at either end but not at both: "Do While a ... Loop Until b" raises
        // 1025. A test found here turns the loop into one that tests after its body.
        if (is(Tok::While) || is(Tok::Until)) {
            if (s->test != Do::Test::None)
                fail(1025, tok());
            s->test = is(Tok::While) ? Do::Test::PostWhile : Do::Test::PostUntil;
            next();
            s->cond = parseExpr();
        }
        return s;
    }

    // WhileStatement -> While expr block Wend
    Stmt* parseWhile()
    {
        // While shares the Do node as a loop tested before its body, marked by wend. It does not
        // raise doDepth_, so Exit Do inside a While alone raises 1039.
        const Token& at = tok();
        next();
        Do* s = makeStmt<Do>(at);
        s->test = Do::Test::PreWhile;
        s->cond = parseExpr();
        endStatement();
        s->wend = true;
        s->body = parseBlock();
        if (!accept(Tok::Wend))
            unclosed(1018, "Wend", "While", at.line);
        return s;
    }

    // WithStatement -> With expr block End With
    Stmt* parseWith()
    {
        const Token& at = tok();
        next();
        With* s = makeStmt<With>(at);
        s->object = parseExpr();
        // The object is kept in a slot of the current scope under no name. Each With gets a fresh
        // slot, so nested ones do not overwrite each other.
        s->slot = scope_->nextSlot++;
        endStatement();
        // Pushed only after the object expression has been parsed: in "With .Child" inside another
        // With, the dot still refers to the outer object.
        withSlots_.push_back(s->slot);
        s->body = parseBlock();
        withSlots_.pop_back();
        closeWithEnd(Tok::With, 1029, "End With", "With", at.line);
        return s;
    }

    // ExitStatement -> Exit (Do | For | Function | Sub | Property)
    Stmt* parseExit()
    {
        const Token& at = tok();
        next();
        Exit* s = makeStmt<Exit>(at);
        // Null at script level, where Exit Function, Exit Sub and Exit Property all fail.
        const ProcDecl* proc = scope_->proc;
        // It is enough that some Do is open in this procedure, even with a For in between.
        // parseProcedure zeroes the counters, so a loop around a procedure does not count.
        if (accept(Tok::Do)) {
            if (doDepth_ == 0)
                fail(1039, at);
            s->what = ExitKind::Do;
        } else if (accept(Tok::For)) {
            if (forDepth_ == 0)
                fail(1039, at);
            s->what = ExitKind::For;
        } else if (accept(Tok::Function)) {
            if (!proc || proc->kind != ProcKind::Function)
                fail(1039, at);
            s->what = ExitKind::Proc;
        } else if (accept(Tok::Sub)) {
            if (!proc || proc->kind != ProcKind::Sub)
                fail(1039, at);
            s->what = ExitKind::Proc;
        } else if (acceptWord(names().property)) {
            // One form serves Get, Let and Set alike, since the statement does not say which of
            // them it leaves.
            if (!proc || (proc->kind != ProcKind::PropertyGet && proc->kind != ProcKind::PropertyLet &&
                          proc->kind != ProcKind::PropertySet))
                fail(1039, at);
            s->what = ExitKind::Proc;
        } else {
            fail(1039, at);
        }
        return s;
    }

    // ReDimStatement -> ReDim [Preserve] name '(' expr {, expr} ')' {, ...}
    Stmt* parseReDim()
    {
        const Token& at = tok();
        next();
        ReDim* s = makeStmt<ReDim>(at);
        s->preserve = accept(Tok::Preserve);
        do {
            ReDim::Item item;
            const Token& nameAt = tok();
            item.target = loopVariable();
            // Marks the name for later stages as one that a ReDim sizes, not one that is merely
            // read.
            item.target->redimTarget = true;
            // ReDim declares a script-level name that no Dim declares.
            if (prog_->optionExplicit && scope_ == globalScope_ && !mode_.dynamic &&
                !globalNames_.count(item.target->sym.id) && redimDeclared_.insert(item.target->sym.id).second)
                prog_->vars.push_back(GlobalVar{item.target->sym, false, {}, nameAt.line});
            expect(Tok::LParen, 1005);
            do {
                // Bounds are full expressions here, evaluated when the statement runs, where Dim
                // takes only literals.
                item.bounds.push_back(parseExpr());
            } while (accept(Tok::Comma));
            expect(Tok::RParen, 1006);
            s->items.push_back(std::move(item));
        } while (accept(Tok::Comma));
        return s;
    }

    // EraseStatement -> Erase name {, name}
    Stmt* parseErase()
    {
        const Token& at = tok();
        next();
        Erase* s = makeStmt<Erase>(at);
        do {
            s->targets.push_back(loopVariable());
        } while (accept(Tok::Comma));
        return s;
    }

    // OnErrorStatement -> On Error (Resume Next | GoTo 0)
    Stmt* parseOnError()
    {
        const Token& at = tok();
        next();
        if (!acceptWord(names().error))
            fail(1002, tok());
        OnError* s = makeStmt<OnError>(at);
        if (acceptWord(names().resume)) {
            expect(Tok::Next, 1002);
            s->resumeNext = true;
            return s;
        }
        expect(Tok::GoTo, 1002);
        // Only the Integer literal 0 is accepted after GoTo; another number, or a zero of another
        // type, raises 1002.
        if (!is(Tok::Number) || lx_.literals[tok().value].asInt64() != 0 ||
            lx_.literals[tok().value].type() != Type::Integer)
            fail(1002, tok());
        next();
        return s;
    }

    // OptionStatement -> Option Explicit, before any other statement
    Stmt* parseOption()
    {
        const Token& at = tok();
        next();
        if (!acceptWord(names().explicit_))
            fail(1002, tok());
        // The error is placed at the word Option, not at the current token.
        if (sawStatement_ || scope_ != globalScope_)
            fail(1042, at);
        prog_->optionExplicit = true;
        return nullptr;
    }

    // RandomizeStatement -> Randomize [expr]
    Stmt* parseRandomize()
    {
        const Token& at = tok();
        next();
        Randomize* s = makeStmt<Randomize>(at);
        // Without an argument the node carries no seed expression.
        if (!atStatementEnd())
            s->seed = parseExpr();
        return s;
    }

    // ---- procedures and classes

    // Procedure -> [Public [Default] | Private] (Sub | Function | Property (Get | Let | Set))
    //              name ['(' [param {, param}] ')'] block End (Sub | Function | Property)
    // param -> [ByVal | ByRef] name ['(' ')']
    ProcDecl* parseProcedure(bool isPublic, bool isDefault)
    {
        const Token& at = tok();
        // Allowed at script level, even inside a block there, and directly in a class body, but
        // not inside another procedure.
        if (scope_ != globalScope_ && !(cls_ && !scope_->proc))
            fail(1024, at);
        auto* proc = prog_->make<ProcDecl>();
        proc->isPublic = isPublic;
        proc->isDefault = isDefault;
        proc->line = at.line;
        // A plain back pointer. It stays valid when the Program is handed over, because moving the
        // unique_ptr does not move the object.
        proc->program = prog_.get();
        const char* closerWord;
        int closerNumber;
        if (accept(Tok::Sub)) {
            proc->kind = ProcKind::Sub;
            closerWord = "End Sub";
            closerNumber = 1016;
        } else if (accept(Tok::Function)) {
            proc->kind = ProcKind::Function;
            closerWord = "End Function";
            closerNumber = 1015;
        } else {
            next(); // Property
            if (acceptWord(names().get))
                proc->kind = ProcKind::PropertyGet;
            else if (accept(Tok::Let))
                proc->kind = ProcKind::PropertyLet;
            else if (accept(Tok::Set))
                proc->kind = ProcKind::PropertySet;
            else
                fail(1049, tok());
            closerWord = "End Property";
            closerNumber = 1050;
        }
        proc->name = expectIdent();

        auto scope = std::make_unique<Scope>();
        scope->proc = proc;
        scope->cls = cls_;
        const bool hasParamList = is(Tok::LParen);
        if (accept(Tok::LParen)) {
            if (!accept(Tok::RParen)) {
                do {
                    Param param;
                    // ByVal has to be written to take effect; ByRef is accepted and changes
                    // nothing, because it is what a parameter without either word gets.
                    if (accept(Tok::ByVal))
                        param.byVal = true;
                    else
                        accept(Tok::ByRef);
                    const Token& pt = tok();
                    param.name = expectIdent();
                    if (accept(Tok::LParen))
                        expect(Tok::RParen, 1006);
                    const int32_t index = int32_t(proc->params.size());
                    // Parameters get negative numbers so that they can be told from locals in the
                    // same map: the first is -1, the second -2. A repeated name makes emplace fail
                    // and raises 1041.
                    if (!scope->locals.emplace(param.name.id, -(index + 1)).second)
                        fail(1041, pt);
                    proc->params.push_back(param);
                } while (accept(Tok::Comma));
                expect(Tok::RParen, 1006);
            }
        }
        // The last value of a Let or Set is the one being assigned, so at least one parameter is
        // required.
        if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) && proc->params.empty())
            fail(1054, at);
        // Local numbering starts after the parameter count. In "Function F(a, b)" a is -1, b is
        // -2, the return value gets slot 2 and the first Dim slot 3.
        scope->nextSlot = int32_t(proc->params.size());
        if (proc->kind == ProcKind::Function || proc->kind == ProcKind::PropertyGet)
            proc->returnSlot = scope->nextSlot++;
        // "Sub S() x = 1 End Sub": the body may start on the header's line.
        if (!hasParamList && !atStatementEnd())
            fail(1025, tok());

        Scope* outer = scope_;
        // The raw pointer is taken before the unique_ptr moves into scopes_. It stays good when
        // that vector grows, since only the owning pointers are relocated.
        scope_ = scope.get();
        scopes_.push_back(std::move(scope));
        std::vector<int32_t> outerWith;
        // The body starts with no open With, loops or one-line If. A With around the procedure
        // keeps its object in a slot of another scope, so a leading dot in the body must not reach
        // it.
        outerWith.swap(withSlots_);
        const int outerDo = doDepth_, outerFor = forDepth_;
        doDepth_ = forDepth_ = 0;
        const int outerInline = inlineIf_;
        inlineIf_ = 0;

        proc->body = parseBlock();
        // closerWord + 4 skips "End ", turning "End Sub" into the opener "Sub" for the message.
        if (!is(Tok::End))
            unclosed(1014, closerWord, closerWord + 4, at.line);
        next();
        if (proc->kind == ProcKind::Sub ? !accept(Tok::Sub)
            : proc->kind == ProcKind::Function ? !accept(Tok::Function)
                                               : !acceptWord(names().property))
            unclosed(closerNumber, closerWord, closerWord + 4, at.line);

        // Restored on the normal path only; after an error the whole parser is discarded.
        inlineIf_ = outerInline;
        doDepth_ = outerDo;
        forDepth_ = outerFor;
        withSlots_.swap(outerWith);
        scope_ = outer;

        // Class members are entered in the class with its clash checks, script procedures simply
        // appended to the Program.
        if (cls_)
            addClassProcedure(proc, at);
        else
            prog_->procs.push_back(proc);
        return proc;
    }

    // ClassStatement -> Class name {member} End Class
    // member -> (Dim | Public | Private) name ['(' bounds ')'] {, ...} | Procedure
    void parseClass()
    {
        const Token& at = tok();
        next();
        // Classes do not nest and cannot be declared inside a procedure.
        if (scope_ != globalScope_ || cls_)
            fail(1024, at);
        auto* cls = prog_->make<ClassDecl>();
        // Spellings are filed under the token index of the class name, so the search has to come
        // before expectIdent moves p_ on.
        for (const auto& [index, spelling] : lx_.classNames)
            if (index == p_)
                cls->spelling = spelling;
        cls->name = expectIdent();
        cls->line = at.line;
        cls->program = prog_.get();
        // From here until End Class, declarations belong to this class. scope_ remains the global
        // scope, so "directly in a class body" is written elsewhere as cls_ set and scope_->proc
        // null.
        cls_ = cls;
        endStatement();
        // Members are read by their own loop and not by parseBlock, because executable statements
        // are not allowed in a class body.
        while (true) {
            skipSeparators();
            if (is(Tok::End)) {
                next();
                if (!accept(Tok::Class))
                    unclosed(1047, "End Class", "Class", at.line);
                break;
            }
            if (is(Tok::Eof))
                unclosed(1014, "End Class", "Class", at.line);
            parseClassMember();
            endStatement();
        }
        cls_ = nullptr;
        prog_->classes.push_back(cls);
    }

    void parseClassMember()
    {
        const Token& at = tok();
        bool isPublic = true;
        bool hasVisibility = false;
        if (accept(Tok::Public)) {
            hasVisibility = true;
        } else if (accept(Tok::Private)) {
            hasVisibility = true;
            isPublic = false;
        } else if (accept(Tok::Dim)) {
            // Dim makes public fields, as fieldPublic_ is true whenever this point is reached.
            parseDimList();
            return;
        }
        bool isDefault = false;
        // Default is a modifier only in front of a procedure head; otherwise it may be a field's
        // name, as in "Public Default".
        if (isWord(names().default_) && (ahead().kind == Tok::Sub || ahead().kind == Tok::Function ||
                                         (ahead().kind == Tok::Ident && ahead().value == names().property.id))) {
            // A default procedure must say Public explicitly; leaving the visibility out raises
            // 1057, just as Private does.
            if (!isPublic || !hasVisibility)
                fail(1057, tok());
            isDefault = true;
            next();
        }
        if (is(Tok::Sub) || is(Tok::Function) || (isWord(names().property) && isPropertyHead())) {
            ProcDecl* proc = parseProcedureMember(isPublic, isDefault);
            (void)proc;
            return;
        }
        // Without Public, Private or Dim only a procedure can start a member, so a bare name or an
        // ordinary statement ends up here.
        if (!hasVisibility)
            fail(1024, at);
        if (is(Tok::Const))
            fail(1024, tok());
        // Carries the visibility through parseDimList to declareField, and is set back to true so
        // that a later Dim member is public again.
        fieldPublic_ = isPublic;
        parseDimList();
        fieldPublic_ = true;
    }

    ProcDecl* parseProcedureMember(bool isPublic, bool isDefault)
    {
        return parseProcedure(isPublic, isDefault);
    }

    // Finds or creates the single entry for a name, which the Get, Let and Set of one property
    // share. An index is returned and not a reference, because a later push_back may move the
    // entries.
    int32_t classMemberIndex(Symbol name)
    {
        auto it = cls_->bySymbol.find(name.id);
        if (it != cls_->bySymbol.end())
            return it->second;
        ClassMember m;
        m.name = name;
        cls_->members.push_back(m);
        const int32_t index = int32_t(cls_->members.size() - 1);
        cls_->bySymbol.emplace(name.id, index);
        return index;
    }

    void declareField(Symbol name, bool isArray, std::vector<int32_t> bounds, const Token& at)
    {
        // A field shares its name with nothing, so any existing entry, be it a field, method or
        // property, is a clash.
        if (cls_->bySymbol.count(name.id))
            fail(1041, at);
        const int32_t index = classMemberIndex(name);
        ClassMember& m = cls_->members[size_t(index)];
        m.isPublic = fieldPublic_;
        // Fields are numbered from 0 in order of declaration, and nFields ends up as their count.
        // Methods and properties take no number.
        m.field = cls_->nFields++;
        if (isArray)
            cls_->arrays.push_back(ArrayInit{m.field, std::move(bounds)});
    }

    void addClassProcedure(ProcDecl* proc, const Token& at)
    {
        proc->owner = cls_;
        const int32_t index = classMemberIndex(proc->name);
        ClassMember& m = cls_->members[size_t(index)];
        // A field number of 0 or more marks the entry as a field, whose name a procedure cannot
        // reuse.
        if (m.field >= 0)
            fail(1041, at);
        ProcDecl** slot = nullptr;
        switch (proc->kind) {
        case ProcKind::Sub:
        case ProcKind::Function:
            // A method cannot share its name with a property. The test after the switch covers the
            // opposite order, a property part added to an existing method.
            if (m.get || m.let || m.set)
                fail(1041, at);
            slot = &m.method;
            break;
        case ProcKind::PropertyGet: slot = &m.get; break;
        case ProcKind::PropertyLet: slot = &m.let; break;
        case ProcKind::PropertySet: slot = &m.set; break;
        }
        if (m.method && slot != &m.method)
            fail(1041, at);
        *slot = proc;
        // A member has a single visibility, and the Get decides it. A Let or Set counts only while
        // no Get is known, so a Private Let leaves a Public Get public whichever of the two comes
        // first.
        if (proc->kind == ProcKind::PropertyGet || proc->kind == ProcKind::Sub || proc->kind == ProcKind::Function ||
            !m.get)
            m.isPublic = proc->isPublic;
        if (proc->isDefault) {
            if (proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet)
                fail(1056, at);
            // A class has at most one default member. The test compares indexes, so it rejects a
            // second name but not the same one again.
            if (cls_->defaultMember >= 0 && cls_->defaultMember != index)
                fail(1052, at);
            cls_->defaultMember = index;
        }
        // These two names may take no parameters, whatever the kind of procedure, but only a Sub
        // is stored as the hook.
        if (proc->name == names().classInitialize || proc->name == names().classTerminate) {
            if (!proc->params.empty())
                fail(1053, at);
            if (proc->kind == ProcKind::Sub) {
                if (proc->name == names().classInitialize)
                    cls_->initialize = proc;
                else
                    cls_->terminate = proc;
            }
        }
    }

    // ---- assignments and calls

    enum class Head { None, Set, Let, Call };

    // The last "(args)" of a designator, which may turn out to start the
    // first argument of a call without parentheses: "F (1) + 2, 3".
    struct ParenGroup {
        // The node that took the group in. It is compared with the whole target to see whether the
        // group came last.
        Expr* node = nullptr;
        // Token index of the opening parenthesis, to which the parser can return.
        size_t pos = 0;
    };

    // Assignment -> [Set | Let] designator '=' expr
    // CallStatement -> Call designator | designator [arg {, arg}]
    Stmt* parseAssignOrCall(Head head, const Token& at)
    {
        // After Set, Let or Call a designator has to follow; only Call also allows a parenthesis
        // there.
        if (head != Head::None && !is(Tok::Ident) && !is(Tok::Me) && !is(Tok::Dot) &&
            !(head == Head::Call && is(Tok::LParen)))
            fail(1010, tok());
        ParenGroup group;
        // Reads names, dots and parentheses but no operators, so the "=" in "x = 1" is left over
        // and recognised as an assignment and not as a comparison.
        Expr* target = parseDesignator(&group);
        if (head != Head::Call && is(Tok::Eq)) {
            next();
            if (target->kind == ExprKind::Me || target->kind == ExprKind::Paren)
                fail(1002, at);
            Assign* s = makeStmt<Assign>(at);
            s->target = target;
            s->value = parseExpr();
            s->isSet = head == Head::Set;
            return s;
        }
        // Set and Let are assignments only, so a missing "=" is an error even if the rest would
        // make a valid call.
        if (head == Head::Set || head == Head::Let)
            fail(1011, tok());
        CallStmt* s = makeStmt<CallStmt>(at);
        if (atStatementEnd()) {
            // A call without the word Call whose arguments are all in parentheses. "F (a, b)"
            // raises 1044 at the parenthesis, while "Call F(a, b)" skips this branch and keeps its
            // arguments as written.
            if (auto* n = asCall(target); n && head != Head::Call) {
                std::vector<Expr*>& args = *n;
                if (args.size() >= 2)
                    fail(1044, lx_.tokens[group.pos]);
                if (args.size() == 1) {
                    // "F (a)" passes the value of (a), not a reference to a.
                    Paren* p = prog_->make<Paren>();
                    p->inner = args[0];
                    args[0] = p;
                }
            }
            markCallTarget(target);
            s->call = target;
            return s;
        }
        if (head == Head::Call)
            fail(1025, tok());
        // In "F (1) + 2, 3" the designator has taken (1) as its arguments. The parser goes back to
        // the parenthesis, empties the list and reads (1) + 2 again as the first argument. In
        // "F(1).G 2" the group belongs to F and not to the target G, so it stays.
        if (group.node && group.node == target) {
            // Undo the parenthesised group: it begins the first argument.
            p_ = group.pos;
            if (target->kind == ExprKind::Index) {
                target = static_cast<Index*>(target)->target;
            } else if (auto* args = asCall(target)) {
                args->clear();
                setHasArgs(target, false);
            }
        }
        auto* args = asCall(target);
        // Arguments without parentheses need a name or member that has none yet; Me or an indexed
        // result cannot take them.
        if (!args || hasArgs(target))
            fail(1025, tok());
        do {
            // "F , 2" and "F 1," both pass two arguments, one of them marked as left out.
            args->push_back(is(Tok::Comma) || atStatementEnd() ? missingArgument() : parseExpr());
        } while (accept(Tok::Comma));
        setHasArgs(target, true);
        // The target was built before it had arguments, so its height has to be worked out again
        // to keep the nesting limit.
        setDepth(target, {target->kind == ExprKind::Member ? static_cast<Member*>(target)->object : nullptr}, args);
        markCallTarget(target);
        s->call = target;
        return s;
    }

    // Gives the argument list that a Name or Member holds itself, or null for any other node.
    static std::vector<Expr*>* asCall(Expr* e)
    {
        if (e->kind == ExprKind::Name)
            return &static_cast<Name*>(e)->args;
        if (e->kind == ExprKind::Member)
            return &static_cast<Member*>(e)->args;
        return nullptr;
    }
    static bool hasArgs(Expr* e)
    {
        if (e->kind == ExprKind::Name)
            return static_cast<Name*>(e)->hasArgs;
        if (e->kind == ExprKind::Member)
            return static_cast<Member*>(e)->hasArgs;
        // Nodes with no list of their own answer true, meaning that no arguments can be added to
        // them directly.
        return true;
    }
    static void setHasArgs(Expr* e, bool v)
    {
        if (e->kind == ExprKind::Name)
            static_cast<Name*>(e)->hasArgs = v;
        else if (e->kind == ExprKind::Member)
            static_cast<Member*>(e)->hasArgs = v;
    }
    static void markCallTarget(Expr* e)
    {
        if (e->kind == ExprKind::Name)
            static_cast<Name*>(e)->callTarget = true;
    }

    // designator -> (name | Me | '.' name) { '.' name | '(' [args] ')' }
    Expr* parseDesignator(ParenGroup* group)
    {
        Expr* e;
        if (is(Tok::Ident)) {
            e = newName(Symbol{tok().value});
            next();
        } else if (is(Tok::Me)) {
            e = parseMe();
        } else if (is(Tok::Dot)) {
            e = parseWithMember();
        } else if (is(Tok::LParen)) {
            e = parseParen(); // "Call (New C).Run()", "Call (f) (1)"
        } else {
            fail(1024, tok());
        }
        return parsePostfix(e, group);
    }

    // Appends members and argument lists in a loop, so "a.b(1).c" does not recurse. group is null
    // inside expressions, where parentheses need never be undone.
    Expr* parsePostfix(Expr* e, ParenGroup* group)
    {
        while (true) {
            if (is(Tok::Dot)) {
                // "F .x" inside With: an argument, not a member of F.
                if (group && tok().space && !withSlots_.empty())
                    return e;
                next();
                Member* m = prog_->make<Member>();
                m->object = e;
                m->sym = expectIdent();
                setDepth(m, {e});
                e = m;
            } else if (is(Tok::LParen)) {
                const size_t pos = p_;
                std::vector<Expr*> args = parseArgs();
                // The first list goes into the name or member itself and a further one wraps it:
                // "a(1)(2)" is an Index with argument 2 whose target is a with argument 1. The
                // flag is needed because "F()" has a list, though an empty one.
                if ((e->kind == ExprKind::Name || e->kind == ExprKind::Member) && !hasArgs(e)) {
                    *asCall(e) = std::move(args);
                    setHasArgs(e, true);
                    setDepth(e, {e->kind == ExprKind::Member ? static_cast<Member*>(e)->object : nullptr}, asCall(e));
                } else {
                    Index* ix = prog_->make<Index>();
                    ix->target = e;
                    ix->args = std::move(args);
                    setDepth(ix, {e}, &ix->args);
                    e = ix;
                }
                // Overwritten at each list, so the caller ends up with the last one.
                if (group) {
                    group->node = e;
                    group->pos = pos;
                }
            } else {
                return e;
            }
        }
    }

    std::vector<Expr*> parseArgs()
    {
        DepthGuard guard(*this);
        next(); // (
        std::vector<Expr*> args;
        // "()" gives no arguments at all and not one that was left out.
        if (accept(Tok::RParen))
            return args;
        do {
            // A comma or the closing parenthesis where a value should start means an omitted
            // argument: "(a, )" gives two, the second one missing.
            args.push_back(is(Tok::Comma) || is(Tok::RParen) ? missingArgument() : parseExpr());
        } while (accept(Tok::Comma));
        expect(Tok::RParen, 1006);
        return args;
    }

    // An argument left out ("F a, , b"): the value COM uses for it.
    Expr* missingArgument()
    {
        Literal* l = prog_->make<Literal>();
        l->value = Value::error(-2147352572);
        l->hard = false;
        return l;
    }

    Expr* parseMe()
    {
        // Me is refused outside a class, except in dynamic code.
        if (!cls_ && !mode_.dynamic)
            fail(1037, tok());
        next();
        return prog_->make<Expr>(ExprKind::Me);
    }

    Expr* parseWithMember()
    {
        next(); // .
        Member* m = prog_->make<Member>();
        // A leading dot with no With open is no compile error; the tree records the absence in a
        // NoWith node.
        if (withSlots_.empty()) {
            m->object = prog_->make<Expr>(ExprKind::NoWith);
        } else {
            // Points straight at the slot of the innermost With. The node is made without newName,
            // so it is not among the names to be resolved, and it needs no symbol.
            Name* slot = prog_->make<Name>();
            slot->nk = NameKind::Local;
            slot->slot = withSlots_.back();
            m->object = slot;
        }
        m->sym = expectIdent();
        return m;
    }

    // Every name that has to be resolved must be made here: the list in the scope is how it gets
    // to bindProgram. Resolution comes after the whole text, so a name may be used above its
    // declaration.
    Name* newName(Symbol sym)
    {
        Name* n = prog_->make<Name>();
        n->sym = sym;
        scope_->names.push_back(n);
        return n;
    }

    // ---- expressions

    // expr -> operand {binop operand}, by levels (precedence climbing);
    // operand -> Not expr(level of comparisons) | unary
    Expr* parseExpr(int minLevel = 1)
    {
        DepthGuard guard(*this);
        Expr* left;
        if (accept(Tok::Not)) {
            Unary* u = prog_->make<Unary>();
            u->op = UnOp::Not;
            // The operand takes comparisons and everything tighter but stops at And: "Not a = b
            // And c" becomes (Not (a = b)) And c.
            u->operand = parseExpr(kNotLevel + 1);
            setDepth(u, {u->operand});
            left = u;
        } else {
            left = parseUnary();
        }
        while (true) {
            const OpInfo info = binaryOp(tok().kind);
            // An operator looser than this call may take is left for a caller further up, which
            // continues with the result as its left operand.
            if (info.level == 0 || info.level < minLevel)
                return left;
            next();
            Binary* b = prog_->make<Binary>();
            b->op = info.op;
            b->left = left;
            // Asking for one level more makes operators of the same level group from the left. In
            // "10 - 4 - 3" the right side is read at level 10, stops at the second minus (level 9)
            // and returns 4, so the result is (10 - 4) - 3 = 3.
            b->right = parseExpr(info.level + 1);
            setDepth(b, {b->left, b->right});
            left = b;
        }
    }

    // unary -> ('-' | '+') unary | primary
    Expr* parseUnary()
    {
        DepthGuard guard(*this);
        if (is(Tok::Minus) || is(Tok::Plus)) {
            const bool neg = is(Tok::Minus);
            next();
            // Recursion handles runs of signs: in "- -5" the inner call returns the literal -5,
            // which the outer one turns into 5.
            Expr* operand = parseUnary();
            if (neg && operand->kind == ExprKind::Literal) {
                auto* lit = static_cast<Literal*>(operand);
                // The literal is changed in place and stays a literal. When it is not numeric, as
                // in -"5", the code goes on to build a negation for run time.
                if (negateLiteral(lit->value))
                    return lit;
            }
            if (!neg) {
                // Unary + changes nothing, not even an object reference to
                // its default value; it only makes a variable a value.
                if (operand->kind == ExprKind::Literal)
                    return operand;
                Paren* p = prog_->make<Paren>();
                p->inner = operand;
                setDepth(p, {operand});
                return p;
            }
            Unary* u = prog_->make<Unary>();
            u->op = UnOp::Neg;
            u->operand = operand;
            setDepth(u, {operand});
            return u;
        }
        return parsePrimary();
    }

    // The node stays in the tree after parsing, because a parenthesised variable is passed as a
    // value and not as a reference.
    Paren* parseParen()
    {
        next(); // (
        Paren* p = prog_->make<Paren>();
        p->inner = parseExpr();
        setDepth(p, {p->inner});
        expect(Tok::RParen, 1006);
        return p;
    }

    Expr* literal(Value v)
    {
        Literal* l = prog_->make<Literal>();
        l->value = std::move(v);
        return l;
    }

    Expr* parsePrimary()
    {
        switch (tok().kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            // The literal is copied out of the table. That matters because negateLiteral changes
            // the node's value, and because a statement that goes back to a parenthesis reads the
            // same tokens twice.
            Expr* e = literal(lx_.literals[tok().value]);
            next();
            return e;
        }
        case Tok::True: next(); return literal(Value::boolean(true));
        case Tok::False: next(); return literal(Value::boolean(false));
        case Tok::Empty: next(); return literal(Value());
        case Tok::Null: next(); return literal(Value::null());
        case Tok::Nothing: next(); return literal(Value::nothing());
        case Tok::Ident: {
            Name* n = newName(Symbol{tok().value});
            next();
            return parsePostfix(n, nullptr);
        }
        case Tok::Me: return parsePostfix(parseMe(), nullptr);
        case Tok::Dot: return parsePostfix(parseWithMember(), nullptr);
        case Tok::LParen: return parsePostfix(parseParen(), nullptr);
        case Tok::New: {
            // Only the class name is read. A dot after it is not part of this operand, so a member
            // call on a new object needs parentheses, as in "(New C).Run". The class name does not
            // go through newName and is kept as a bare symbol.
            next();
            New* n = prog_->make<New>();
            n->cls = expectIdent();
            return n;
        }
        default:
            fail(1023, tok());
        }
    }

    ParseMode mode_;
    // Not changed after construction, so the Token references held across next() stay valid.
    Lexed lx_;
    size_t p_ = 0;
    std::unique_ptr<Program> prog_;
    // Owns all scopes until the end of the parse, not just the open ones, because bindProgram
    // walks them after the last token.
    std::vector<std::unique_ptr<Scope>> scopes_;
    Scope* scope_ = nullptr;
    Scope* globalScope_ = nullptr;
    // Null outside classes; set for the whole class body, its procedures included.
    ClassDecl* cls_ = nullptr;
    // Slots of the open With statements of the current procedure, innermost last.
    std::vector<int32_t> withSlots_;
    std::unordered_set<uint32_t> globalNames_;
    // Kept apart from globalNames_, so that a Dim of the same name further down is not taken for a
    // redefinition.
    std::unordered_set<uint32_t> redimDeclared_;
    uintptr_t stackBase_;
    size_t stackBudget_ = parserStackBudget();
    int depth_ = 0;
    int doDepth_ = 0;
    int forDepth_ = 0;
    int inlineIf_ = 0;
    bool sawStatement_ = false;
    bool fieldPublic_ = true;
};

} // namespace

namespace {
// The innermost deadline of this thread, or null when compilation may take as long as it likes.
// Each thread has its own.
thread_local CompileDeadline* currentDeadline = nullptr;
// Runs on across parses and is not reset for a new deadline. Overflow does no harm, since only the
// low ten bits are looked at.
thread_local unsigned checkpoints = 0;
} // namespace

// Puts itself in force and remembers the deadline it replaces. Only the innermost one is tested,
// so an outer deadline is not looked at until the inner object is gone.
CompileDeadline::CompileDeadline(std::chrono::steady_clock::time_point at) : at_(at), outer_(currentDeadline)
{
    currentDeadline = this;
}

CompileDeadline::~CompileDeadline()
{
    // Restores the outer deadline, which is right only if the objects are destroyed in reverse
    // order of creation on the same thread, as local variables are.
    currentDeadline = outer_;
}

// Throws once the time has passed. Without a deadline it returns before counting, and with one the
// first look at the clock comes after between 1 and 1024 calls.
void compileCheckpoint()
{
    // A token, a statement or a name is a few hundred nanoseconds of work:
    // the clock every 1024 of them costs nothing and overruns by little.
    if (!currentDeadline || (++checkpoints & 1023) != 0)
        return;
    if (std::chrono::steady_clock::now() > currentDeadline->at_)
        throw CompileDeadline::Passed{};
}

// Gives a complete, bound Program or throws; a partly built tree is destroyed along with the
// parser.
std::unique_ptr<Program> parseProgram(std::u16string_view source, ParseMode mode)
{
    return Parser(source, mode).run();
}

} // namespace vbs

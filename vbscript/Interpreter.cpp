/*
 * Walks the syntax tree and runs it. Statements return a Completion that tells the loops and
 * procedures around them whether to go on, expressions return a Value, and errors travel as
 * exceptions that execStatementsInline either passes on with a position or, under On Error Resume
 * Next, records in Err and steps over. Names are found through the current frame, then among names
 * added by dynamic code and in the global table. Whole-number arithmetic first tries flat code
 * built on first use, and falls back to the general evaluator when a value does not fit. callProc,
 * runProgram and runDynamic keep frame_, the slot stacks and the call depth in balance, also when
 * an exception passes.
 */
#include "vbscript/Interpreter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <typeinfo>

#include "vbscript/Compiler.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"
#include "vbscript/Lexer.h"
#include "vbscript/Operators.h"
#include "vbscript/RegExp.h"
#include "vbscript/ScriptObjects.h"

namespace vbs {

using namespace ast;

namespace {

// "Type mismatch: 'x'": a standard text with the name it is about.
std::string namedText(int number, Symbol name)
{
    // An empty Symbol means that there is no name to show, as for a default member; the text then
    // has no quoted part.
    return name ? namedErrorText(number, toUtf8(symbolName(name))) : errorText(number);
}

// Being noreturn, it can end a function that must give a value, as at the end of evalNew and
// callIntrinsic.
[[noreturn]] void raiseNamed(int number, Symbol name)
{
    throw vbs::Error(number, namedText(number, name));
}

// Is does not belong here: it compares the identity of objects, and evalBinary gives it a path of
// its own.
bool isComparison(BinOp op)
{
    return op == BinOp::Eq || op == BinOp::Ne || op == BinOp::Lt || op == BinOp::Gt || op == BinOp::Le ||
           op == BinOp::Ge;
}

// Whether e is whole-number arithmetic (+ - * \ Mod) of literals and plain
// variables: reading it has no side effects, so it may be tried on the
// fast path and evaluated again on the general one.
bool intShape(const Expr* e)
{
    // Bounds the recursion of this function and of buildIntCode, which runs on accepted trees
    // only. Neither of them checks the C++ stack.
    if (e->depth > 32)
        return false;
    switch (e->kind) {
    case ExprKind::Literal: {
        // Other literals, such as 1.5 or "3", need types that the flat code cannot carry.
        const Type t = static_cast<const Literal*>(e)->value.type();
        return t == Type::Integer || t == Type::Long;
    }
    case ExprKind::Paren: return intShape(static_cast<const Paren*>(e)->inner);
    case ExprKind::Name: {
        const auto* n = static_cast<const Name*>(e);
        // Methods and names resolved at run time stay out, since reading them may run code or need
        // a search of the scopes. A Global is admitted although it may turn out to be a procedure;
        // plainVariable then gives null at run time and the general path takes over.
        return !n->hasArgs && (n->nk == NameKind::Local || n->nk == NameKind::Param || n->nk == NameKind::Field ||
                               n->nk == NameKind::Const || n->nk == NameKind::Global);
    }
    case ExprKind::Binary: {
        const auto* b = static_cast<const Binary*>(e);
        // Division with / is not in the list because VBScript gives a Double for it even between
        // whole numbers.
        return (b->op == BinOp::Add || b->op == BinOp::Sub || b->op == BinOp::Mul || b->op == BinOp::Mod ||
                b->op == BinOp::IntDiv) &&
               intShape(b->left) && intShape(b->right);
    }
    default: return false;
    }
}

// A Binary worth the fast path: arithmetic of that shape, or a comparison of two.
bool intTreeOf(const Binary* b)
{
    // A comparison can only be the root of such a tree. Its result is a Boolean, which the flat
    // code could not hand to a step above it.
    if (isComparison(b->op))
        return b->depth <= 32 && intShape(b->left) && intShape(b->right);
    return intShape(b);
}

// Flattens an expression of intShape; returns the stack depth it needs.
size_t buildIntCode(const Expr* e, std::vector<IntOp>& out)
{
    // The code is postfix: left side, right side, operator. x + y * 2 becomes x, y, MulNumber 2,
    // Add. The product needs one place, as the literal is folded into its step, and the sum needs
    // max(1, 1 + 1) = 2.
    switch (e->kind) {
    case ExprKind::Literal: {
        // intShape admits Integer and Long literals only.
        const Value& v = static_cast<const Literal*>(e)->value;
        IntOp op;
        op.kind = IntOp::Kind::Number;
        op.number = v.asInt64();
        op.isLong = v.type() == Type::Long;
        out.push_back(op);
        return 1;
    }
    case ExprKind::Paren: return buildIntCode(static_cast<const Paren*>(e)->inner, out);
    case ExprKind::Name: {
        const auto* n = static_cast<const Name*>(e);
        IntOp op;
        op.slot = n->slot;
        switch (n->nk) {
        case NameKind::Local: op.kind = IntOp::Kind::Local; break;
        case NameKind::Param: op.kind = IntOp::Kind::Param; break;
        case NameKind::Field: op.kind = IntOp::Kind::Field; break;
        case NameKind::Const:
            op.kind = IntOp::Kind::Value;
            // Points into the tree node itself, so the code may not outlive the program that owns
            // the node.
            op.value = &n->constant;
            break;
        default:
            // An undeclared name with a local slot. As long as no global of that name exists and
            // no member objects are registered, the slot is the variable, which the loop can test
            // with one table look-up. Other global names go through plainVariable each time.
            op.kind = n->nk == NameKind::Global && n->slot >= 0 && n->intrinsic == Intrinsic::None && !n->builtin &&
                              !n->hasConstant
                          ? IntOp::Kind::Implicit
                          : IntOp::Kind::Name;
            op.name = n;
            break;
        }
        out.push_back(op);
        return 1;
    }
    case ExprKind::Binary: {
        const auto* b = static_cast<const Binary*>(e);
        const size_t l = buildIntCode(b->left, out);
        const size_t r = buildIntCode(b->right, out);
        using K = IntOp::Kind;
        K k;
        switch (b->op) {
        case BinOp::Add: k = K::Add; break;
        case BinOp::Sub: k = K::Sub; break;
        case BinOp::Mul: k = K::Mul; break;
        case BinOp::Mod: k = K::Mod; break;
        case BinOp::IntDiv: k = K::IntDiv; break;
        default: return SIZE_MAX;
        }
        // A single variable on the right also has r == 1, so the kind is tested too. The shift
        // needs the enumerators AddNumber to IntDivNumber declared in the same order as Add to
        // IntDiv, because one distance is used for all five.
        if (r == 1 && out.back().kind == K::Number) {
            // x op literal: one step.
            out.back().kind = K(int(k) + (int(K::AddNumber) - int(K::Add)));
            return l;
        }
        IntOp op;
        op.kind = k;
        out.push_back(op);
        // The left value waits on the stack while the right side is computed, hence r + 1. For a *
        // b - c * d both products need 2 places, and the whole needs max(2, 2 + 1) = 3.
        return std::max(l, r + 1);
    }
    default: return SIZE_MAX; // not of intShape
    }
}

// Code that needs n values writes v[0] to v[n - 1] in runIntInline. The loop there does not test
// the index, so it relies on prepareIntTree turning down code that needs more than this.
constexpr size_t kIntStack = 40;

// Sets intTree, and intCode where the tree is of that shape.
void prepareIntTree(const Binary* b)
{
    // The fields written here are a cache inside the tree node. A negative intTree means not
    // examined yet; 0 is stored first so that both early returns leave a plain no behind.
    b->intTree = 0;
    if (!intTreeOf(b))
        return;
    std::vector<IntOp> code;
    size_t need;
    if (isComparison(b->op)) {
        // Both sides share one vector: the steps before intSplit compute the left value, the rest
        // the right one. They are run one after the other and not on one stack, so the larger of
        // the two needs counts, not their sum.
        const size_t l = buildIntCode(b->left, code);
        b->intSplit = uint32_t(code.size());
        need = std::max(l, buildIntCode(b->right, code));
    } else {
        need = buildIntCode(b, code);
    }
    if (need > kIntStack)
        return;
    b->intCode = std::move(code);
    b->intTree = 1;
}

// A dice count (a Double, Empty for none) against a number, as conditions
// compare them: what ops::compare does for Integer, Long, Double and Empty
// (which counts as 0 against a number, and equals Empty).
bool comparableNumber(const Value& v, double& d)
{
    // For a type not listed here the caller goes on to the general comparison. A Long fits into a
    // double exactly, so whole numbers lose nothing on the way.
    switch (v.type()) {
    case Type::Empty: d = 0; return true;
    case Type::Integer:
    case Type::Long: d = double(v.asInt64()); return true;
    case Type::Double: d = v.asDouble(); return true;
    default: return false;
    }
}

Value compareNumbers(BinOp op, double x, double y)
{
    // Reduces the pair to -1, 0 or 1 first. A NaN on either side gives 0, so it counts as equal
    // here, unlike with the C++ operators: Eq, Le and Ge are then True and Lt is False.
    const int c = std::isnan(x) || std::isnan(y) ? 0 : (x < y ? -1 : (x > y ? 1 : 0));
    switch (op) {
    case BinOp::Eq: return Value::boolean(c == 0);
    case BinOp::Ne: return Value::boolean(c != 0);
    case BinOp::Lt: return Value::boolean(c < 0);
    case BinOp::Gt: return Value::boolean(c > 0);
    case BinOp::Le: return Value::boolean(c <= 0);
    default: return Value::boolean(c >= 0);
    }
}

int32_t subscript(const Value& v)
{
    // Null gets its own error number here, before the conversion sees it.
    if (v.isNull())
        throw vbs::Error(err::InvalidUseOfNull);
    return toLong(v);
}

} // namespace

void raiseNoSuchMember(Symbol member)
{
    // Declared outside the unnamed namespace, so other source files can raise the same text. An
    // empty member, for an object without a default one, gives the text without a name.
    raiseNamed(err::NoSuchMember, member);
}

// ---- limits

void Engine::Impl::checkLimits()
{
    // The step budget is tested before the clock is read. aborting_ makes the error final: the
    // handlers in execStatementsInline, condition and execFor rethrow while it is set. The next
    // check is put at the very next step instead of 256 steps on.
    if (steps_ > stepLimit_) {
        aborting_ = true;
        nextCheck_ = steps_ + 1;
        throw vbs::Error(err::ScriptTooLong,
                         "Script ran too long (more than " + std::to_string(stepsShown_) + " steps)");
    }
    const auto now = std::chrono::steady_clock::now();
    // The deadline is fixed by the first check that finds none, from the time just read.
    if (!deadlineSet_)
        setDeadline(now);
    // aborting_ alone is enough to raise again, even when the clock is still within the deadline;
    // the argument tells raiseTooLong which of the two cases it is.
    if (now > deadline_ || aborting_)
        raiseTooLong(now > deadline_);
    // Spaces the clock readings out, but not past the first step over the budget. With a
    // stepLimit_ of 1000 and steps_ at 900 the next check is at 1001, not at 1156.
    nextCheck_ = std::min<uint64_t>(steps_ + 256, stepLimit_ + 1);
}

void Engine::Impl::raiseOutOfStack()
{
    throw vbs::Error(err::OutOfStack);
}

void Engine::Impl::checkHeap(size_t bytes)
{
    // Only asks whether the bytes would fit; nothing is reserved, so this belongs directly before
    // the allocation. Reaching the budget exactly is allowed.
    if (memory_->used() + bytes > memory_->budget)
        throw vbs::Error(err::OutOfMemory);
}

void Engine::Impl::checkStringLength(size_t length)
{
    // The two tests raise different numbers: 14 for a string over its own limit, 7 when the
    // engine's memory as a whole would not hold it. A string of 1,000 characters asks for 2,000
    // bytes.
    if (length > owner_.limits.maxStringLength)
        throw vbs::Error(err::OutOfStringSpace);
    checkHeap(length * sizeof(char16_t));
}

void Engine::Impl::checkArraySize(size_t elements)
{
    // Here both tests raise 7, unlike for strings. The second one counts the slots themselves, at
    // sizeof(Value) each.
    if (elements > owner_.limits.maxArrayElements)
        throw vbs::Error(err::OutOfMemory);
    checkHeap(elements * sizeof(Value));
}

// The array of v, made unique for a write; a shared big array is copied
// only within the heap budget.
ArrayData& Engine::Impl::writableArray(Value& v)
{
    const std::shared_ptr<ArrayData>& a = v.arrayRef();
    // A use count above 1 means that another Value shares the elements, so the write has to copy
    // them. The memory is checked and the work charged before that happens; with a single owner
    // the array is written in place and costs nothing extra.
    if (a && a.use_count() > 1) {
        checkHeap(a->elems.size() * sizeof(Value));
        chargeWork(a->elems.size());
    }
    return v.mutableArray();
}

// ---- statements

vbs::Error Engine::Impl::annotate(const vbs::Error& e, const Stmt* s)
{
    // The innermost statement wins: once annotated_ is set, the blocks further out pass the error
    // on unchanged. Dynamic code adds no position, so the statement that ran the Execute or Eval
    // is the one reported.
    if (annotated_ || frame_->dynamicCode)
        return e;
    annotated_ = true;
    errorText_ = frame_ && frame_->program ? frame_->program->lineText(int(s->line)) : std::u16string();
    // An Error's source cannot be changed later, so a new one is built. A source given by a host
    // object is kept, and only an empty one becomes the engine's run-time text.
    vbs::Error out(e.number(), e.description(), e.source().empty() ? runtimeErrorSource : e.source());
    out.line = int(s->line);
    out.column = int(s->col);
    return out;
}

void Engine::Impl::setErr(const vbs::Error& e)
{
    errObject_->set(e);
    // The error has been dealt with. If the mark stayed, annotate would take the next error for
    // one that already has its position.
    annotated_ = false;
}

Completion Engine::Impl::execBlock(const Block& block)
{
    checkStack();
    return execStatements(block);
}

// A block without the stack check: for a loop's body, run at the depth its
// loop was checked at.
Completion Engine::Impl::execStatements(const Block& block)
{
    return execStatementsInline(block);
}

// execStatements, for the loop that runs a For's body: without the call
// at every pass.
[[gnu::always_inline]] inline Completion Engine::Impl::execStatementsInline(const Block& block)
{
    for (const Stmt* s : block) {
        // Stands before the try, so a limit broken here leaves the block at once, past the handler
        // below.
        tick();
        try {
            // The most common statement without the dispatch.
            if (s->kind == StmtKind::Assign) {
                execAssign(static_cast<const Assign*>(s));
                continue;
            }
            // Exit travels as a return value, not as an exception: each block hands it outwards
            // until the loop it names takes it, or until callProc ends the procedure with it.
            const Completion c = execStmt(s);
            if (c != Completion::Normal)
                return c;
        } catch (...) {
            // On Error Resume Next: the failing statement is abandoned and
            // the next one runs. A broken limit is never resumed.
            vbs::Error e = asError(std::current_exception());
            // By now the cleanup of any called procedure has put frame_ back, so the flag read is
            // that of the procedure this block belongs to. An error inside a called procedure
            // without a handler of its own is therefore resumed here, after the call, and the rest
            // of the called procedure is skipped.
            if (aborting_ || !frame_->resumeNext)
                throw annotate(e, s);
            setErr(e);
        }
    }
    return Completion::Normal;
}

Completion Engine::Impl::execStmt(const Stmt* s)
{
    // Only Exit and the statements that hold blocks can give something other than Normal; the rest
    // either finish normally or throw.
    switch (s->kind) {
    case StmtKind::Assign:
        execAssign(static_cast<const Assign*>(s));
        return Completion::Normal;
    case StmtKind::Call:
        // Call instead of Get, so that a plain value used as a statement raises Type mismatch in
        // applyArgs instead of being read and dropped.
        evalCall(static_cast<const CallStmt*>(s)->call, Invoke::Call);
        return Completion::Normal;
    case StmtKind::If: return execIf(static_cast<const If*>(s));
    case StmtKind::Select: return execSelect(static_cast<const Select*>(s));
    case StmtKind::For: return execFor(static_cast<const For*>(s));
    case StmtKind::ForEach: return execForEach(static_cast<const ForEach*>(s));
    case StmtKind::Do: return execDo(static_cast<const Do*>(s));
    case StmtKind::Exit:
        switch (static_cast<const Exit*>(s)->what) {
        case ExitKind::Do: return Completion::ExitDo;
        case ExitKind::For: return Completion::ExitFor;
        case ExitKind::Proc: return Completion::ExitProc;
        }
        return Completion::Normal;
    case StmtKind::ReDim:
        execReDim(static_cast<const ReDim*>(s));
        return Completion::Normal;
    case StmtKind::Erase:
        execErase(static_cast<const Erase*>(s));
        return Completion::Normal;
    case StmtKind::OnError:
        // The switch belongs to the current frame and so ends with its procedure. Turning it off
        // clears Err as well, not only turning it on.
        frame_->resumeNext = static_cast<const OnError*>(s)->resumeNext;
        errObject_->clear();
        return Completion::Normal;
    case StmtKind::With: {
        const auto* w = static_cast<const With*>(s);
        Value obj = evalExpr(w->object);
        if (!obj.isObject())
            throw vbs::Error(err::ObjectRequired);
        // The object is evaluated once and held in a slot of the frame, so it stays alive even if
        // the body sets the script's own variable to something else. The slot is emptied at End
        // With, also when an Exit leaves the body, so that the object is not held until the
        // procedure ends.
        frame_->locals[w->slot] = std::move(obj);
        const Completion c = execBlock(w->body);
        frame_->locals[w->slot] = Value();
        return c;
    }
    case StmtKind::Randomize:
        execRandomize(static_cast<const Randomize*>(s));
        return Completion::Normal;
    case StmtKind::Nop:
        return Completion::Normal;
    }
    return Completion::Normal;
}

// The condition of If, ElseIf, Do While/Until. Under On Error Resume Next
// a failing condition continues with the next statement: inside the block
// (the result is true), or after the loop for Loop While/Until (*failed).
bool Engine::Impl::condition(const Expr* e, bool* failed)
{
    // Without a handler in this frame the error simply goes up to the block that runs the
    // statement, which gives it its position.
    if (!frame_->resumeNext)
        return ops::truth(evalPlain(e));
    try {
        return ops::truth(evalPlain(e));
    } catch (...) {
        vbs::Error err = asError(std::current_exception());
        if (aborting_)
            throw;
        setErr(err);
        // The loops pass failed because they must tell a real True from a failed test. If passes
        // nothing, so a failing condition runs its block.
        if (failed)
            *failed = true;
        return true;
    }
}

Completion Engine::Impl::execIf(const If* s)
{
    // conds[i] guards blocks[i], and the conditions after the first true one are not evaluated.
    // The else block runs without a test, so for an If without Else it has to be empty.
    for (size_t i = 0; i < s->conds.size(); ++i)
        if (condition(s->conds[i]))
            return execBlock(s->blocks[i]);
    return execBlock(s->elseBlock);
}

Completion Engine::Impl::execSelect(const Select* s)
{
    // Evaluated once and held as a value: the case expressions may run code that changes the
    // variable it came from.
    const Value subject = evalPlain(s->subject);
    const bool hardSubject = s->subject->kind == ExprKind::Literal;
    for (const Select::Case& c : s->cases) {
        for (const Expr* e : c.values) {
            const Value v = evalPlain(e);
            // Null matches nothing, not even another Null, so a Null subject passes over the cases
            // and ends in Case Else. The case expressions are still evaluated on the way.
            if (subject.isNull() || v.isNull())
                continue;
            // The comparison may read both texts in full, so a Select over long strings is charged
            // by their length and not as one step.
            if (subject.isString() || v.isString())
                chargeWork(subject.asString().size() + v.asString().size());
            bool equal = false;
            try {
                // Which sides are literals in the source is passed on, as evalBinary does for its
                // operators.
                equal = ops::compare(subject, v, hardSubject, e->kind == ExprKind::Literal) == 0;
            } catch (const vbs::Error& err) {
                // A case of another type is just not equal.
                if (err.number() != err::TypeMismatch)
                    throw;
            }
            if (equal)
                return execBlock(c.body);
        }
    }
    if (s->hasElse)
        return execBlock(s->elseBlock);
    return Completion::Normal;
}

Completion Engine::Impl::execFor(const For* s)
{
    checkStack(); // once: the body runs at this depth every time
    Value from, to, step;
    try {
        // The header is evaluated once, before the loop variable is written. With i = 2, For i = i
        // + 1 To i + 3 runs from 3 to 5.
        from = evalPlain(s->from);
        to = evalPlain(s->to);
        step = s->step ? evalPlain(s->step) : Value::integer(1);
        for (Value* v : {&from, &to, &step}) {
            if (v->isNull())
                throw vbs::Error(err::InvalidUseOfNull);
            // Text such as "3" becomes a number here, so the loop compares and adds numbers from
            // the start.
            if (!v->isNumeric())
                *v = toNumeric(*v);
        }
    } catch (...) {
        // Under On Error Resume Next the body runs once, then Next fails.
        vbs::Error e = asError(std::current_exception());
        if (aborting_ || !frame_->resumeNext)
            throw;
        setErr(e);
        const Completion c = execBlock(s->body);
        // Exit For leaves before Next is reached, so error 92 is not raised for it, and the other
        // two exits go on to the loop or procedure they name. Otherwise 92 reaches the block that
        // runs this For, which records it in Err and goes on after the loop.
        if (c == Completion::ExitDo || c == Completion::ExitProc)
            return c;
        if (c == Completion::ExitFor)
            return Completion::Normal;
        throw vbs::Error(92);
    }
    const double limit = toDouble(to);
    // Direction and limit are fixed here. A step of 0 counts as upwards, so such a loop ends only
    // through an Exit, a change to the variable, an error or a broken limit.
    const bool up = toDouble(step) >= 0;
    *variableRef(s->var, true) = from;
    const size_t maxString = owner_.limits.maxStringLength;
    const auto whole = [](const Value& v) { return v.type() == Type::Integer || v.type() == Type::Long; };
    const bool wholeStep = whole(step);
    // Looked up again after anything that may run code (the body, freeing
    // an old value): Execute code can make a global of the same name.
    Value* var = variableRef(s->var, true);
    while (true) {
        // Read from the variable on every pass, as the body may assign to it.
        const double current = whole(*var) ? double(var->asInt64()) : toDouble(plain(*var));
        // Tested before the body: For i = 5 To 1 does not run at all, and For i = 1 To 3 leaves i
        // at 4.
        if (up ? current > limit : current < limit)
            break;
        tick();
        const Completion c = execStatementsInline(s->body);
        if (c == Completion::ExitFor)
            break;
        if (c != Completion::Normal)
            return c;
        var = variableRef(s->var, true);
        if (wholeStep && whole(*var)) {
            // What ops::add gives for Integer and Long, without the call.
            const int64_t next = var->asInt64() + step.asInt64();
            // The type grows with the value: Integer 32767 plus Integer 1 becomes the Long 32768,
            // and Long 2147483647 plus 1 becomes the Double 2147483648. The sum itself is made in
            // 64 bits, where two Longs cannot overflow.
            if (var->type() == Type::Integer && step.type() == Type::Integer && next >= INT16_MIN && next <= INT16_MAX)
                var->setInteger(int16_t(next));
            else if (next >= INT32_MIN && next <= INT32_MAX)
                var->setLong(int32_t(next));
            else
                *var = Value::double_(double(next));
            continue;
        }
        *var = ops::add(plain(*var), step, maxString);
        var = variableRef(s->var, true);
    }
    return Completion::Normal;
}

Completion Engine::Impl::execForEach(const ForEach* s)
{
    // Held for the whole loop, so the body may assign something else to the variable the
    // collection came from.
    const Value coll = evalExpr(s->collection);
    const auto body = [&](const Value& item) -> Completion {
        *variableRef(s->var, true) = item;
        tick();
        return execBlock(s->body);
    };
    if (coll.isArray()) {
        // The loop walks the array as it was: a write to the variable
        // inside the body copies the array first.
        const std::shared_ptr<ArrayData> data = coll.arrayRef();
        for (size_t i = 0; i < data->elems.size(); ++i) {
            const Completion c = body(data->elems[i]);
            if (c == Completion::ExitFor)
                break;
            if (c != Completion::Normal)
                return c;
        }
        return Completion::Normal;
    }
    // The test for Nothing has to stand before typeid, which looks at the object itself. Instances
    // of script classes are kept out and end in the error at the bottom.
    if (coll.isObject() && coll.asObject() && typeid(*coll.asObject()) != typeid(Instance)) {
        const ObjectRef obj = coll.asObject();
        std::vector<Value> items;
        bool collection = false;
        beforeHostCall(*obj);
        try {
            // The host fills the whole list in one call between the two clock readings. The loop
            // then walks that list, so items the body adds to the collection or removes from it do
            // not change the passes.
            collection = obj->enumerate(items);
        } catch (...) {
            // Also needed when the host fails, and before the rethrow: a passed deadline must come
            // before the host's own error, as in hostCallFailed.
            afterHostCall(*obj);
            throw;
        }
        afterHostCall(*obj);
        if (!collection)
            throw vbs::Error(err::NotACollection);
        for (const Value& item : items) {
            const Completion c = body(item);
            if (c == Completion::ExitFor)
                break;
            if (c != Completion::Normal)
                return c;
        }
        return Completion::Normal;
    }
    throw vbs::Error(err::NotACollection);
}

Completion Engine::Impl::execDo(const Do* s)
{
    using T = Do::Test;
    while (true) {
        tick();
        if (s->test == T::PreWhile || s->test == T::PreUntil) {
            bool failed = false;
            const bool c = condition(s->cond, &failed);
            // condition returns true for a failed test, which Do Until would take as its end. The
            // flag keeps the loop going into the body in both forms.
            if (!failed && (s->test == T::PreWhile ? !c : c))
                break;
        }
        const Completion r = execBlock(s->body);
        if (r == Completion::ExitDo) {
            // Exit Do inside While...Wend belongs to a Do loop further out, so it is handed on and
            // not taken here.
            if (s->wend)
                return r;
            break;
        }
        if (r != Completion::Normal)
            return r;
        if (s->test == T::PostWhile || s->test == T::PostUntil) {
            bool failed = false;
            const bool c = condition(s->cond, &failed);
            // After the body it is the other way round: a failed test ends the loop, for While and
            // Until alike.
            if (failed || (s->test == T::PostWhile ? !c : c))
                break;
        }
    }
    return Completion::Normal;
}

// Whole-number code on Integer and Long values, with the result type ops
// gives them; false where a value is of another type or the result needs
// more (Double, an error), which the general path then gives.
[[gnu::always_inline]] inline bool Engine::Impl::runIntInline(const IntOp* op, const IntOp* end, int64_t& out, bool& isLong)
{
    using K = IntOp::Kind;
    // The value on top stays in a register; v holds the ones below it
    // (v[0] a placeholder under the first), so sp counts the values.
    int64_t v[kIntStack];
    // a - b * 3 with a = 10 and b = 4: reading a sets top to 10, reading b moves the 10 to v[1]
    // and sets top to 4, MulNumber makes top 12, and Sub takes 10 from v[1] and gives -2. sp is
    // then back at 1.
    size_t sp = 0;
    int64_t top = 0;
    // A result is Long when an operand is or it leaves the Integer range,
    // and a Long operand makes every step above it Long: so the whole
    // expression is Long exactly when some leaf is Long or some step left
    // the Integer range. One flag for all of it, instead of one per value.
    bool wide = false;
    // The operands are within the Long range, so a product is at most 2 to the power of 62 and
    // fits. The range test after each step therefore sees the true result.
    int64_t y, r;
    // Nothing runs while the code does: what an implicit local depends on
    // is read once.
    Value* const locals = frame_->locals;
    const bool noMembers = memberObjects_.empty();
    Global* const* const globals = globalIndex_.data();
    const size_t globalCount = globalIndex_.size();
    for (; op != end; ++op) {
        const Value* w;
        switch (op->kind) {
        case K::Number:
            v[sp++] = top;
            top = op->number;
            wide |= op->isLong;
            continue;
        case K::Value: w = op->value; goto leaf;
        case K::Local: w = &locals[op->slot]; goto leaf;
        case K::Param: w = frame_->refs[op->slot]; goto leaf;
        case K::Field: w = &frame_->me->fields[size_t(op->slot)]; goto leaf;
        case K::Implicit:
            // A global of this name may have been made since the procedure was compiled, for
            // example by ExecuteGlobal. The name then means that global, and the look-up below
            // finds it.
            if (const uint32_t id = op->name->sym.id; noMembers && (id >= globalCount || !globals[id])) {
                w = &locals[op->slot];
                goto leaf;
            }
            [[fallthrough]];
        case K::Name:
            // Null stands for what is not a plain value, such as a procedure. Giving up halfway
            // does no harm, as nothing but local variables of this function has been written.
            w = plainVariable(op->name);
            if (!w)
                return false;
            goto leaf;
        // Two values, or a value and a literal.
        case K::Add: r = v[--sp] + top; goto result;
        case K::Sub: r = v[--sp] - top; goto result;
        case K::Mul: r = v[--sp] * top; goto result;
        // top holds the right operand, which is the divisor, so the two change places before the
        // shared division code.
        case K::Mod: y = top; top = v[--sp]; goto mod;
        case K::IntDiv: y = top; top = v[--sp]; goto intDiv;
        case K::AddNumber: r = top + op->number; wide |= op->isLong; goto result;
        case K::SubNumber: r = top - op->number; wide |= op->isLong; goto result;
        case K::MulNumber: r = top * op->number; wide |= op->isLong; goto result;
        case K::ModNumber: y = op->number; wide |= op->isLong; goto mod;
        case K::IntDivNumber: y = op->number; wide |= op->isLong; goto intDiv;
        }
        return false;
    // Operands are within a Long: a 32-bit division is much cheaper than a
    // 64-bit one (-1 aside, whose quotient may not fit).
    mod:
        if (y == 0)
            return false;
        // The C++ remainder takes the sign of the dividend, so -7 Mod 3 gives -1. A divisor of -1
        // always leaves 0, and dividing the lowest Long by it would overflow 32 bits.
        r = y == -1 ? 0 : int32_t(top) % int32_t(y);
        goto result;
    intDiv:
        if (y == 0)
            return false;
        r = y == -1 ? -top : int32_t(top) / int32_t(y);
    result:
        // Tested after every step, not only at the end: 2147483647 + 1 - 1 leaves here at the
        // addition, because from there on the general path computes with a Double.
        if (r < INT32_MIN || r > INT32_MAX)
            return false;
        // 200 * 200 is 40000 and makes the expression Long, and it stays Long when a later step
        // subtracts 39999 and brings the value down to 1.
        wide |= r < INT16_MIN || r > INT16_MAX;
        top = r;
        continue;
    leaf:
        if (const Type t = w->type(); t != Type::Integer) {
            if (t != Type::Long)
                return false;
            wide = true;
        }
        v[sp++] = top;
        top = w->asInt64();
    }
    if (sp != 1)
        return false;
    out = top;
    isLong = wide;
    return true;
}

void Engine::Impl::execAssign(const Assign* s)
{
    // Decided at the first run and kept in the tree. 0 is stored first, so a statement that does
    // not qualify goes straight to the general path from then on.
    if (s->intAssign < 0) {
        s->intAssign = 0;
        if (s->value->kind == ExprKind::Binary && !s->isSet && s->target->kind == ExprKind::Name) {
            const auto* b = static_cast<const Binary*>(s->value);
            const auto* n = static_cast<const Name*>(s->target);
            if (b->intTree < 0)
                prepareIntTree(b);
            // Comparisons are out because they give a Boolean. Fields and dynamic names are read
            // by the flat code or refused there, but as targets they go through store.
            s->intAssign = b->intTree && !isComparison(b->op) && !n->hasArgs &&
                           (n->nk == NameKind::Local || n->nk == NameKind::Param || n->nk == NameKind::Global);
        }
    }
    if (s->intAssign) {
        // n = whole-number arithmetic: computed and stored without the general machinery.
        const auto* b = static_cast<const Binary*>(s->value);
        const auto* n = static_cast<const Name*>(s->target);
        int64_t r;
        bool isLong;
        if (runIntInline(b->intCode.data(), b->intCode.data() + b->intCode.size(), r, isLong)) {
            // The number is written into the variable directly, without making a Value first. A
            // parameter gives no pointer here and is written through store.
            if (Value* dst = n->nk != NameKind::Param ? variableRef(n, true) : nullptr) {
                // The casts lose nothing: each step was held to the Long range, and isLong is
                // false only when nothing left the Integer range.
                if (isLong)
                    dst->setLong(int32_t(r));
                else
                    dst->setInteger(int16_t(r));
            } else {
                store(s->target, isLong ? Value::long_(int32_t(r)) : Value::integer(int16_t(r)), false);
            }
            return;
        }
    }
    // The right side comes first, before the target's object and subscripts: a(f()) = g() calls g
    // before f.
    Value v = evalExpr(s->value);
    if (s->isSet) {
        if (!v.isObject())
            throw vbs::Error(err::ObjectRequired);
    } else if (v.isObject()) {
        // An assignment without Set takes the object's default value, not the object.
        v = plain(std::move(v));
    }
    if (s->target->kind == ExprKind::Name) {
        // A local (a Function's own value too): what store does for it.
        const auto* n = static_cast<const Name*>(s->target);
        if (n->nk == NameKind::Local && !n->hasArgs) {
            frame_->locals[n->slot] = std::move(v);
            return;
        }
    }
    store(s->target, std::move(v), s->isSet);
}

void Engine::Impl::store(const Expr* target, Value v, bool isSet)
{
    // execAssign has done the checks of Set and Let, so v holds an object only when isSet is true.
    const Invoke kind = isSet ? Invoke::Set : Invoke::Let;
    switch (target->kind) {
    case ExprKind::Name: {
        const auto* n = static_cast<const Name*>(target);
        if (n->nk == NameKind::Method) {
            // A method name as target means a property of the class being run: its Let or Set
            // receives the value.
            callMethodOfMe(n, kind, &v);
            return;
        }
        if (n->nk == NameKind::Dynamic && frame_->me) {
            // A property of Me seen from Execute code.
            if (!dynamicRef(n->sym, false)) {
                // Looks for the nearest frame that has a Me. Fields are skipped, since dynamicRef
                // covers them; what remains are properties, which have to be called instead of
                // written.
                for (Frame* f = frame_; f; f = f->scopeParent) {
                    if (f->me) {
                        const int32_t m = f->me->cls->find(n->sym);
                        if (m >= 0 && f->me->cls->members[size_t(m)].field < 0) {
                            ObjectRef self = f->me->shared_from_this();
                            invokeInstance(f->me, self, n->sym, kind, Args{&n->args, {}, &v});
                            return;
                        }
                        break;
                    }
                    if (!f->program->isDynamic)
                        break;
                }
            }
        }
        if (!n->hasArgs) {
            Value* dst = variableRef(n, true);
            if (!dst)
                raiseNamed(501, n->sym);
            *dst = std::move(v);
            return;
        }
        if (n->nk == NameKind::Global) {
            // x(1) = 2 is refused for a procedure, a class or a constant before its subscripts are
            // evaluated.
            if (const Global* g = findGlobal(n->sym); g && g->kind != Global::Kind::Var && g->kind != Global::Kind::Object)
                raiseNamed(501, n->sym);
        }
        Indexes idx;
        Value* base = variableRef(n, true);
        if (!base)
            raiseNamed(501, n->sym);
        // With an object in the variable, x(1) = 2 assigns to its default member with the argument
        // 1. The copy keeps the object alive if that code changes x.
        if (base->isObject()) {
            const Value obj = *base;
            invokeObject(obj, Symbol{}, kind, Args{&n->args, {}, &v}, nullptr);
            return;
        }
        evalIndexes(Args{&n->args}, idx);
        // Looked up again because the subscripts may have run code that replaced the variable's
        // content. Only now does it matter whether it is an array.
        base = variableRef(n, true);
        if (!base->isArray())
            raiseNamed(err::TypeMismatch, n->sym);
        storeElement(*base, idx, std::move(v));
        return;
    }
    case ExprKind::Member: {
        const auto* m = static_cast<const Member*>(target);
        const Value obj = evalExpr(m->object);
        invokeObject(obj, m->sym, kind, Args{&m->args, {}, &v}, m);
        return;
    }
    case ExprKind::Index: {
        const auto* ix = static_cast<const Index*>(target);
        Indexes idx;
        // The last subscripts are evaluated before elementRef gives its pointer. That pointer
        // leads into the array's storage, and code run by a subscript could replace it. For
        // a(i)(j) this means j before i.
        evalIndexes(Args{&ix->args}, idx);
        Value* base = elementRef(ix->target);
        if (base->isObject()) {
            const Value obj = *base;
            invokeObject(obj, Symbol{}, kind, Args{&ix->args, {}, &v}, nullptr);
            return;
        }
        if (!base->isArray())
            throw vbs::Error(err::TypeMismatch);
        storeElement(*base, idx, std::move(v));
        return;
    }
    default:
        throw vbs::Error(501);
    }
}

// The storage of a(i) or a(i)(j) for an assignment to an element below it.
Value* Engine::Impl::elementRef(const Expr* e)
{
    if (e->kind == ExprKind::Name) {
        const auto* n = static_cast<const Name*>(e);
        if (!n->hasArgs) {
            Value* v = variableRef(n, true);
            if (!v)
                throw vbs::Error(501);
            return v;
        }
        Indexes idx;
        evalIndexes(Args{&n->args}, idx);
        Value* v = variableRef(n, true);
        if (!v || !v->isArray())
            throw vbs::Error(err::TypeMismatch);
        // writableArray separates a shared array before the pointer is taken, and the recursion
        // below does so at each level. A write to a(i)(j) is thus not seen through another
        // variable that holds either array.
        return &element(writableArray(*v), idx);
    }
    if (e->kind == ExprKind::Index) {
        const auto* ix = static_cast<const Index*>(e);
        Indexes idx;
        evalIndexes(Args{&ix->args}, idx);
        Value* v = elementRef(ix->target);
        if (!v->isArray())
            throw vbs::Error(err::TypeMismatch);
        return &element(writableArray(*v), idx);
    }
    throw vbs::Error(501);
}

void Engine::Impl::execReDim(const ReDim* s)
{
    for (const ReDim::Item& item : s->items) {
        std::vector<int32_t> bounds;
        // The bounds may run code, so they are all evaluated before the variable is looked up.
        for (const Expr* e : item.bounds)
            bounds.push_back(subscript(evalPlain(e)));
        Value* v = variableRef(item.target, true);
        if (!v)
            raiseNamed(501, item.target->sym);
        // An item of this kind makes a fixed array once: a variable that already holds an array
        // keeps it with its content.
        if (s->dim) {
            if (!v->isArray())
                *v = makeArray(bounds, true);
            continue;
        }
        if (v->isArray() && v->asArray().fixed)
            throw vbs::Error(err::ArrayLocked);
        // The old array still exists while the new one is made, so for a moment both count against
        // the memory budget.
        Value fresh = makeArray(bounds, false);
        // An array without dimensions, as Erase leaves it, has nothing to preserve and may take a
        // new shape freely.
        if (s->preserve && v->isArray() && !v->asArray().dims.empty()) {
            const ArrayData& old = v->asArray();
            ArrayData& now = fresh.mutableArray();
            // Preserve cannot change the number of dimensions, and below only the last bound may
            // differ.
            if (old.dims.size() != now.dims.size())
                throw vbs::Error(err::SubscriptOutOfRange);
            for (size_t k = 0; k + 1 < old.dims.size(); ++k)
                if (old.dims[k].count != now.dims[k].count)
                    throw vbs::Error(err::SubscriptOutOfRange);
            // The first subscript varies fastest, so keeping all but the
            // last bound keeps a prefix of the storage.
            const size_t keep = std::min(old.elems.size(), now.elems.size());
            // ReDim Preserve from a(2, 3) to a(2, 5): 3 * 4 = 12 elements become 3 * 6 = 18, and
            // a(i, j) is at i + 3 * j in both, so the first 12 stay in place. They are copied and
            // not moved, because another variable may share the old array.
            chargeWork(keep);
            std::copy(old.elems.begin(), old.elems.begin() + std::ptrdiff_t(keep), now.elems.begin());
        }
        *v = std::move(fresh);
    }
}

void Engine::Impl::execErase(const Erase* s)
{
    for (const Name* n : s->targets) {
        Value* v = variableRef(n, false);
        if (!v || !v->isArray())
            raiseNamed(err::TypeMismatch, n->sym);
        // A fixed array keeps its bounds and gets Empty in every element. A dynamic one is
        // replaced by an array without dimensions, for which element refuses subscripts until the
        // next ReDim.
        if (v->asArray().fixed) {
            chargeWork(v->asArray().elems.size());
            for (Value& e : writableArray(*v).elems)
                e = Value();
        } else {
            *v = Value::array(std::make_shared<ArrayData>());
        }
    }
}

void Engine::Impl::execRandomize(const Randomize* s)
{
    // A null pointer stands for Randomize without a number.
    if (!s->seed) {
        randomize(*this, nullptr);
        return;
    }
    const Value seed = evalExpr(s->seed);
    randomize(*this, &seed);
}

// ---- names and storage

Value* Engine::Impl::variableRefSlow(const Name* n, bool create)
{
    // create says that the name is about to be written. An undeclared name is then made, and one
    // that names something else raises 501; without it the answer in these cases is null.
    // Constants raise either way, and so does an undeclared name under Option Explicit.
    switch (n->nk) {
    case NameKind::Local: return &frame_->locals[n->slot];
    case NameKind::Param: return frame_->refs[n->slot];
    case NameKind::Field: return &frame_->me->fields[size_t(n->slot)];
    case NameKind::Const: raiseNamed(501, n->sym);
    case NameKind::Method: return nullptr;
    case NameKind::Dynamic: {
        Value* v = dynamicRef(n->sym, create);
        if (!v && create)
            raiseNamed(501, n->sym);
        return v;
    }
    case NameKind::Global:
    case NameKind::Unbound: break;
    }
    // A global comes before the implicit local slot, so what an undeclared name in a procedure
    // refers to can change once other code defines a global of that name.
    if (Global* g = findGlobal(n->sym)) {
        if (g->kind == Global::Kind::Var)
            return &g->value;
        if (!create)
            return nullptr;
        raiseNamed(501, n->sym);
    }
    if (n->slot >= 0)
        return &frame_->locals[n->slot];
    // Chr(13) passed ByRef is a call, not an undeclared variable.
    if (!create && (n->intrinsic != Intrinsic::None || n->builtin || n->hasConstant))
        return nullptr;
    if (frame_->program->optionExplicit)
        raiseNamed(err::VariableUndefined, n->sym);
    if (!create)
        return nullptr;
    // An undeclared name without a slot becomes a global at its first write.
    return &defineGlobal(n->sym, Global::Kind::Var).value;
}

// The first frame of a chain of Execute/Eval frames that is real code.
Frame* Engine::Impl::realScope(Frame* f) const
{
    // Stops at a dynamic frame that has no parent, so the result is null only when f is null.
    while (f && f->program && f->program->isDynamic && f->scopeParent)
        f = f->scopeParent;
    return f;
}

Value* Engine::Impl::dynamicRef(Symbol s, bool create)
{
    // Searches outwards through the Execute and Eval frames: the procedure's own names, then those
    // that dynamic code added, then the fields of Me. The first frame of real code is the last one
    // searched; after it only globals are left.
    for (Frame* f = frame_; f; f = f->scopeParent) {
        if (f->proc) {
            // A negative slot stands for a parameter: -1 is refs[0] and -3 is refs[2].
            for (const auto& [sym, slot] : f->proc->localNames)
                if (sym == s)
                    return slot >= 0 ? &f->locals[slot] : f->refs[-slot - 1];
        }
        if (f->dynamicLocals) {
            auto it = f->dynamicLocals->find(s.id);
            if (it != f->dynamicLocals->end())
                return &it->second;
        }
        // runProgram copies me into dynamic frames, so fields are looked up at the real frame
        // only, after its locals. Looked up earlier, a field would hide a local of the same name
        // in the procedure.
        if (f->me && (!f->program || !f->program->isDynamic)) {
            const int32_t m = f->me->cls->find(s);
            if (m >= 0 && f->me->cls->members[size_t(m)].field >= 0)
                return &f->me->fields[size_t(f->me->cls->members[size_t(m)].field)];
        }
        if (!f->program || !f->program->isDynamic)
            break;
    }
    if (Global* g = findGlobal(s))
        return g->kind == Global::Kind::Var ? &g->value : nullptr;
    if (!create)
        return nullptr;
    Frame* real = realScope(frame_);
    if (real && real->proc) {
        if (!real->dynamicLocals)
            real->dynamicLocals = std::make_unique<std::unordered_map<uint32_t, Value>>();
        // The variable belongs to the procedure and not to the Execute that made it, so later
        // dynamic code in the same call finds it. The map keeps its elements in place when it
        // grows, so the pointer stays good while other names are added.
        return &(*real->dynamicLocals)[s.id];
    }
    return &defineGlobal(s, Global::Kind::Var).value;
}

Global& Engine::Impl::defineGlobal(Symbol s, Global::Kind kind)
{
    ++globalDefs_;
    // The entry is used again, so pointers to it stay valid, but what it held is dropped. The
    // caller fills in the value, procedure or class of the new kind afterwards.
    if (Global* g = findGlobal(s)) {
        g->kind = kind;
        g->value = Value();
        g->proc = nullptr;
        g->cls = nullptr;
        g->program.reset();
        return *g;
    }
    // globalIndex_ and callers hold the address of this entry, so globals_ has to be a container
    // that does not move its elements when it grows.
    Global& g = globals_.emplace_back();
    g.kind = kind;
    g.name = s;
    // The symbol's id is the index. Growth at least doubles the table: from 100 entries, id 100
    // leads to 200 and id 500 to 501. New places are null, which means no such global.
    if (globalIndex_.size() <= s.id)
        globalIndex_.resize(std::max<size_t>(s.id + 1, globalIndex_.size() * 2), nullptr);
    globalIndex_[s.id] = &g;
    return g;
}

// A variable that a ByRef parameter can refer to, or null for a value.
Value* Engine::Impl::argumentRef(const Expr* e)
{
    if (e->kind != ExprKind::Name)
        return nullptr;
    const auto* n = static_cast<const Name*>(e);
    if (n->hasArgs)
        return nullptr;
    switch (n->nk) {
    case NameKind::Local: return &frame_->locals[n->slot];
    case NameKind::Param: return frame_->refs[n->slot];
    case NameKind::Field: return &frame_->me->fields[size_t(n->slot)];
    // Only looks and does not create. With null the argument is evaluated and passed as a value.
    case NameKind::Dynamic: return dynamicRef(n->sym, false);
    case NameKind::Global: break;
    default: return nullptr;
    }
    if (Global* g = findGlobal(n->sym))
        return g->kind == Global::Kind::Var ? &g->value : nullptr;
    if (n->intrinsic != Intrinsic::None || n->builtin || n->hasConstant)
        return nullptr;
    if (n->slot >= 0)
        return &frame_->locals[n->slot];
    // Null instead of an error: the caller then evaluates the name in the general way, and that is
    // where the undefined variable is reported.
    if (frame_->program->optionExplicit)
        return nullptr;
    // Passing an undeclared name to a ByRef parameter makes the variable, so what the procedure
    // writes there is kept.
    return &defineGlobal(n->sym, Global::Kind::Var).value;
}

void Engine::Impl::evalIndexes(Args args, Indexes& out)
{
    // Arguments come either as expressions of the tree, evaluated here, or as finished values.
    // extra is not a subscript and is left alone.
    if (args.exprs) {
        for (const Expr* e : *args.exprs)
            out.push(subscript(evalPlain(e)));
    } else {
        for (const Value& v : args.values)
            out.push(subscript(plain(v)));
    }
}

Value& Engine::Impl::element(ArrayData& a, const Indexes& idx)
{
    // An array without dimensions fails here with the same error as a wrong number of subscripts.
    if (idx.size() != a.dims.size() || a.dims.empty())
        throw vbs::Error(err::SubscriptOutOfRange);
    size_t offset = 0;
    size_t stride = 1;
    for (size_t k = 0; k < idx.size(); ++k) {
        const Dimension& d = a.dims[k];
        // Made in 64 bits, so subscripts at the ends of the Long range cannot wrap around into a
        // valid index.
        const int64_t i = int64_t(idx[k]) - d.lower;
        if (i < 0 || i >= d.count)
            throw vbs::Error(err::SubscriptOutOfRange);
        // The first subscript varies fastest. In Dim a(3, 4) the counts are 4 and 5, so a(2, 1) is
        // at 2 + 1 * 4 = 6.
        offset += size_t(i) * stride;
        stride *= size_t(d.count);
    }
    if (offset >= a.elems.size())
        throw vbs::Error(err::SubscriptOutOfRange);
    return a.elems[offset];
}

void Engine::Impl::storeElement(Value& container, const Indexes& idx, Value v)
{
    if (!container.isArray())
        throw vbs::Error(err::TypeMismatch);
    // Subscripts and value are finished by now, so no script code runs between separating the
    // array and writing to it.
    element(writableArray(container), idx) = std::move(v);
}

Value Engine::Impl::makeArray(const std::vector<int32_t>& bounds, bool fixed)
{
    auto data = std::make_shared<ArrayData>();
    // No bounds at all, as in Dim a(), gives a dynamic array without dimensions or elements, even
    // when fixed is asked for.
    data->fixed = fixed && !bounds.empty();
    uint64_t total = bounds.empty() ? 0 : 1;
    for (int32_t ub : bounds) {
        // -1 is allowed and gives a dimension with no elements, and so an array with none.
        if (ub < -1)
            throw vbs::Error(err::SubscriptOutOfRange);
        // In 64 bits: the count of a(2147483647) does not fit a Long.
        const uint64_t count = uint64_t(int64_t(ub) + 1);
        // Dividing avoids a product that could overflow. With a limit of 4194304, a(2047, 2047)
        // passes, as 4194304 / 2048 is 2048 and total is 2048. a(2047, 2048) does not, as 4194304
        // / 2049 is 2047. A count of 0 skips the division.
        if (count > uint64_t(INT32_MAX) || (count && total > owner_.limits.maxArrayElements / count))
            throw vbs::Error(err::OutOfMemory);
        data->dims.push_back(Dimension{0, int32_t(count)});
        total *= count;
    }
    checkArraySize(size_t(total));
    chargeWork(size_t(total));
    data->elems.resize(size_t(total));
    return Value::array(std::move(data));
}

void Engine::Impl::initArrays(Value* slots, const std::vector<ArrayInit>& arrays)
{
    // Runs for each call and each new instance, so none of them shares its fixed arrays with
    // another.
    for (const ArrayInit& a : arrays)
        slots[a.slot] = makeArray(a.bounds, true);
}

// ---- expressions

Value Engine::Impl::plainObject(Value v)
{
    // A default member may give an object again, so it is read repeatedly. The bound of 16 ends
    // the chain for an object whose default value leads back to itself; an object that is still
    // left raises 438.
    for (int i = 0; v.isObject() && i < 16; ++i) {
        if (!v.asObject())
            throw vbs::Error(err::ObjectNotSet);
        v = invokeObject(v, Symbol{}, Invoke::Get, Args{}, nullptr);
    }
    if (v.isObject())
        throw vbs::Error(err::NoSuchMember);
    return v;
}

Value Engine::Impl::evalExpr(const Expr* e)
{
    if (e->depth > 64)
        checkStack(); // deep expressions (f(f(...)), - - x, a.b.c...) recurse here
    switch (e->kind) {
    case ExprKind::Literal: return static_cast<const Literal*>(e)->value;
    case ExprKind::Name: return evalName(static_cast<const Name*>(e), Invoke::Get);
    case ExprKind::Member: return evalMember(static_cast<const Member*>(e), Invoke::Get);
    case ExprKind::Index: {
        const auto* ix = static_cast<const Index*>(e);
        const Value base = evalExpr(ix->target);
        return applyArgs(base, Args{&ix->args}, true, Symbol{}, Invoke::Get);
    }
    case ExprKind::Unary: {
        const auto* u = static_cast<const Unary*>(e);
        Value v = evalPlain(u->operand);
        switch (u->op) {
        case UnOp::Neg: return ops::negate(v);
        // Unary plus gives its operand back unchanged, without turning text into a number.
        case UnOp::Plus: return v;
        case UnOp::Not: return ops::logicalNot(v);
        }
        return v;
    }
    case ExprKind::Binary: return evalBinary(static_cast<const Binary*>(e));
    case ExprKind::Me: {
        // The first frame with an instance gives Me, so code run by Execute inside a method sees
        // the method's object.
        for (Frame* f = frame_; f; f = f->scopeParent)
            if (f->me)
                return Value::object(f->me->shared_from_this());
        throw vbs::Error(err::ObjectRequired, "Invalid use of 'Me' keyword");
    }
    case ExprKind::New: return evalNew(static_cast<const New*>(e));
    case ExprKind::Paren:
        if (e->depth > 64)
            checkStack();
        return evalExpr(static_cast<const Paren*>(e)->inner);
    // The node for a .Name outside a With block is harmless until it is reached; the error belongs
    // to the run, not to the compilation.
    case ExprKind::NoWith: throw vbs::Error(505);
    }
    throw vbs::Error(err::SyntaxError);
}

Value Engine::Impl::evalCall(const Expr* e, Invoke kind)
{
    // The kind applies to the outermost step only. In o.A.B as a statement, A is read with Get and
    // B is invoked with Call.
    switch (e->kind) {
    case ExprKind::Name: return evalName(static_cast<const Name*>(e), kind);
    case ExprKind::Member: return evalMember(static_cast<const Member*>(e), kind);
    case ExprKind::Index: {
        const auto* ix = static_cast<const Index*>(e);
        const Value base = evalExpr(ix->target);
        return applyArgs(base, Args{&ix->args}, true, Symbol{}, kind);
    }
    default: return evalExpr(e);
    }
}

// The variable or constant a plain name reads, as evalName reads it; null
// where evalName would do more (call, look further, raise).
inline const Value* Engine::Impl::plainVariable(const Name* n)
{
    switch (n->nk) {
    case NameKind::Local: return &frame_->locals[n->slot];
    case NameKind::Param: return frame_->refs[n->slot];
    case NameKind::Field: return &frame_->me->fields[size_t(n->slot)];
    case NameKind::Const: return &n->constant;
    case NameKind::Global:
        // Procedures and classes give null: the first would have to be called, the second raises
        // an error.
        if (const Global* g = findGlobal(n->sym))
            return g->kind == Global::Kind::Var || g->kind == Global::Kind::Object || g->kind == Global::Kind::Const
                       ? &g->value
                       : nullptr;
        // With member objects registered the slot cannot be trusted to be the answer, since
        // evalGlobal asks those objects before it turns to the implicit local.
        if (n->slot >= 0 && n->intrinsic == Intrinsic::None && !n->builtin && !n->hasConstant && memberObjects_.empty())
            return &frame_->locals[n->slot];
        return nullptr;
    default: return nullptr;
    }
}

// A literal or a plain variable, where it is; null for anything else.
const Value* Engine::Impl::leafValue(const Expr* e)
{
    if (e->kind == ExprKind::Literal)
        return &static_cast<const Literal*>(e)->value;
    if (e->kind == ExprKind::Name && !static_cast<const Name*>(e)->hasArgs)
        return plainVariable(static_cast<const Name*>(e));
    return nullptr;
}

// runIntInline for the expression evaluator; assignments take it inline.
bool Engine::Impl::runInt(const IntOp* op, const IntOp* end, int64_t& out, bool& isLong)
{
    return runIntInline(op, end, out, isLong);
}

Value Engine::Impl::evalBinary(const Binary* b)
{
    if (b->depth > 64)
        checkStack(); // deep expressions recurse here

    if (isComparison(b->op)) {
        // Two plain variables or literals: compared where they are.
        const Value* lp = leafValue(b->left);
        const Value* rp = lp ? leafValue(b->right) : nullptr;
        double x, y;
        // Also serves Double and Empty, which the whole-number code below refuses, as in x < 2.5.
        if (rp && comparableNumber(*lp, x) && comparableNumber(*rp, y))
            return compareNumbers(b->op, x, y);
    }
    if (b->intTree < 0)
        prepareIntTree(b);
    if (b->intTree) {
        int64_t x, y;
        bool lx, ly;
        const IntOp* code = b->intCode.data();
        const IntOp* end = code + b->intCode.size();
        if (!isComparison(b->op)) {
            if (runInt(code, end, x, lx))
                return lx ? Value::long_(int32_t(x)) : Value::integer(int16_t(x));
        } else if (runInt(code, code + b->intSplit, x, lx) && runInt(code + b->intSplit, end, y, ly)) {
            switch (b->op) {
            case BinOp::Eq: return Value::boolean(x == y);
            case BinOp::Ne: return Value::boolean(x != y);
            case BinOp::Lt: return Value::boolean(x < y);
            case BinOp::Gt: return Value::boolean(x > y);
            case BinOp::Le: return Value::boolean(x <= y);
            default: return Value::boolean(x >= y);
            }
        }
    }

    // Is needs the objects themselves, so it comes before evalPlain, which would read their
    // default values. Nothing Is Nothing is True. Two references count as one object when
    // identity() agrees, which need not be the same C++ address.
    if (b->op == BinOp::Is) {
        const Value l = evalExpr(b->left);
        const Value r = evalExpr(b->right);
        if (!l.isObject() || !r.isObject())
            throw vbs::Error(err::ObjectRequired);
        const ObjectRef& x = l.asObject();
        const ObjectRef& y = r.asObject();
        if (!x || !y)
            return Value::boolean(!x && !y);
        return Value::boolean(x->identity() == y->identity());
    }
    // Both sides are evaluated for the remaining operators, And and Or included: VBScript does not
    // stop after the left side.
    const Value l = evalPlain(b->left);
    const Value r = evalPlain(b->right);
    // Reached by operands that are not plain variables or whole-number trees, such as function
    // results.
    if (isComparison(b->op)) {
        double x, y;
        if (comparableNumber(l, x) && comparableNumber(r, y))
            return compareNumbers(b->op, x, y);
    }
    if (l.type() == Type::Integer && r.type() == Type::Integer) {
        const int64_t x = l.asInt64(), y = r.asInt64();
        switch (b->op) {
        case BinOp::Eq: return Value::boolean(x == y);
        case BinOp::Ne: return Value::boolean(x != y);
        case BinOp::Lt: return Value::boolean(x < y);
        case BinOp::Gt: return Value::boolean(x > y);
        case BinOp::Le: return Value::boolean(x <= y);
        case BinOp::Ge: return Value::boolean(x >= y);
        default: break;
        }
    }
    if (l.isString() || r.isString()) {
        // Concatenation copies both texts; comparison and conversion read them.
        const size_t chars = l.asString().size() + r.asString().size();
        // Asked before the joined text is made: two strings of 1,000 characters need 4,000 bytes.
        // With + this applies to two strings only, since otherwise it adds numbers.
        if ((b->op == BinOp::Concat || b->op == BinOp::Add) && l.isString() && r.isString())
            checkHeap(chars * sizeof(char16_t));
        chargeWork(chars);
    }
    return ops::binary(b->op, l, r, b->left->kind == ExprKind::Literal, b->right->kind == ExprKind::Literal,
                       owner_.limits.maxStringLength);
}

Value Engine::Impl::evalNew(const New* n)
{
    // A class of the script is looked for first, so a script may define a RegExp of its own that
    // replaces the built-in one.
    const Global* g = findGlobal(n->cls);
    if (!g || g->kind != Global::Kind::Class) {
        static const Symbol regExp = intern(std::string_view("RegExp"));
        if (n->cls == regExp)
            return Value::object(newRegExp(life_));
        raiseNamed(506, n->cls);
    }
    // The program goes along with the class, as the instance needs its declarations for as long as
    // it lives.
    return Value::object(newInstance(g->cls, g->program));
}

Value Engine::Impl::evalName(const Name* n, Invoke kind)
{
    if (!n->hasArgs && kind == Invoke::Get) {
        // The common case first: a variable read.
        switch (n->nk) {
        case NameKind::Local: return frame_->locals[n->slot];
        case NameKind::Param: return *frame_->refs[n->slot];
        case NameKind::Field: return frame_->me->fields[size_t(n->slot)];
        case NameKind::Const: return n->constant;
        case NameKind::Global:
            if (const Global* g = findGlobal(n->sym)) {
                if (g->kind == Global::Kind::Var || g->kind == Global::Kind::Object)
                    return g->value;
            } else if (n->slot >= 0 && n->intrinsic == Intrinsic::None && !n->builtin && !n->hasConstant &&
                       memberObjects_.empty()) {
                return frame_->locals[n->slot];
            }
            break;
        default: break;
        }
    }
    switch (n->nk) {
    // What is left here has arguments or is a call: the variable's content is indexed, or its
    // default member is invoked.
    case NameKind::Local: return applyArgs(frame_->locals[n->slot], Args{&n->args}, n->hasArgs, n->sym, kind);
    case NameKind::Param: return applyArgs(*frame_->refs[n->slot], Args{&n->args}, n->hasArgs, n->sym, kind);
    case NameKind::Field:
        return applyArgs(frame_->me->fields[size_t(n->slot)], Args{&n->args}, n->hasArgs, n->sym, kind);
    case NameKind::Const: return applyArgs(n->constant, Args{&n->args}, n->hasArgs, n->sym, kind);
    case NameKind::Method: return callMethodOfMe(n, kind, nullptr);
    case NameKind::Dynamic: return evalDynamic(n, kind);
    case NameKind::Global:
    case NameKind::Unbound: break;
    }
    return evalGlobal(n, kind);
}

Value Engine::Impl::evalGlobal(const Name* n, Invoke kind)
{
    // The order decides what a name means: a global of the script, an intrinsic, a built-in
    // function, a constant, a member of a registered object, the implicit local. A script
    // procedure with the name of a built-in therefore replaces it.
    if (const Global* g = findGlobal(n->sym)) {
        switch (g->kind) {
        case Global::Kind::Var:
        case Global::Kind::Const:
        case Global::Kind::Object: {
            // A copy, because the arguments may run code that assigns to the same global.
            const Value v = g->value;
            return applyArgs(v, Args{&n->args}, n->hasArgs, n->sym, kind);
        }
        case Global::Kind::Proc: {
            // The procedure may be redefined while it runs, and defineGlobal then lets go of the
            // program. This reference keeps the code alive until the call returns.
            const std::shared_ptr<const Program> keep = g->program;
            return callProc(g->proc, nullptr, nullptr, Args{&n->args});
        }
        case Global::Kind::Class: raiseNamed(err::TypeMismatch, n->sym);
        }
    }
    if (n->intrinsic != Intrinsic::None)
        return callIntrinsic(n, kind);
    if (n->builtin)
        return callBuiltin(n);
    if (n->hasConstant)
        return applyArgs(n->constant, Args{&n->args}, n->hasArgs, n->sym, kind);
    for (const ObjectRef& o : memberObjects_) {
        if (o->hasMember(n->sym)) {
            const Value target = Value::object(o);
            return invokeObject(target, n->sym, kind, Args{&n->args}, nullptr);
        }
    }
    if (n->slot >= 0)
        return applyArgs(frame_->locals[n->slot], Args{&n->args}, n->hasArgs, n->sym, kind);
    if (frame_->program->optionExplicit)
        raiseNamed(err::VariableUndefined, n->sym);
    if (n->hasArgs || kind == Invoke::Call)
        raiseNamed(err::TypeMismatch, n->sym); // an undefined procedure
    // Reading an undeclared name gives Empty and does not create a variable.
    return Value();
}

Value Engine::Impl::evalDynamic(const Name* n, Invoke kind)
{
    // A variable comes first, global ones included, then a method or property of Me, then whatever
    // evalGlobal knows. The copy guards against arguments that change the variable.
    if (Value* v = dynamicRef(n->sym, false)) {
        const Value copy = *v;
        return applyArgs(copy, Args{&n->args}, n->hasArgs, n->sym, kind);
    }
    for (Frame* f = frame_; f; f = f->scopeParent) {
        if (f->me) {
            const int32_t m = f->me->cls->find(n->sym);
            if (m >= 0) {
                ObjectRef self = f->me->shared_from_this();
                return invokeInstance(f->me, self, n->sym, kind, Args{&n->args});
            }
            break;
        }
        if (!f->program || !f->program->isDynamic)
            break;
    }
    return evalGlobal(n, kind);
}

Value Engine::Impl::evalMember(const Member* m, Invoke kind)
{
    const Value obj = evalExpr(m->object);
    return invokeObject(obj, m->sym, kind, Args{&m->args}, m);
}

// v(args): an element of an array, or the default member of an object.
Value Engine::Impl::applyArgs(const Value& v, Args args, bool hasArgs, Symbol name, Invoke kind)
{
    if (!hasArgs) {
        // A variable used as a statement: an object runs its default member, and a plain value is
        // a type mismatch, as for an undefined procedure.
        if (kind == Invoke::Call && v.isObject() && v.asObject())
            return invokeObject(v, Symbol{}, Invoke::Call, Args{}, nullptr);
        if (kind == Invoke::Call)
            raiseNamed(err::TypeMismatch, name);
        return v;
    }
    if (v.isArray()) {
        Indexes idx;
        const Value keep = v; // the subscripts may run code that changes v
        evalIndexes(args, idx);
        // element wants a writable array but is only read from here, and the result is a copy.
        // keep also counts as a second owner, so a write by the subscripts separates the
        // variable's array and leaves this one as it was.
        ArrayData& a = const_cast<ArrayData&>(keep.asArray());
        return element(a, idx);
    }
    if (v.isObject()) {
        const Value keep = v;
        return invokeObject(keep, Symbol{}, kind, args, nullptr);
    }
    raiseNamed(err::TypeMismatch, name);
}

namespace {

// A name without arguments: a variable that a ByRef parameter can refer to.
bool isPlainVariable(const Expr* e)
{
    return e->kind == ExprKind::Name && !static_cast<const Name*>(e)->hasArgs;
}

// The same value, not just an equal one: the same type and bits, or the same
// string, object or array.
bool sameValue(const Value& a, const Value& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    // Compares the address, not the text, so a host that writes back an equal string still counts
    // as having written.
    case Type::String: return &a.asString() == &b.asString();
    case Type::Object: return a.asObject() == b.asObject();
    case Type::Array: return a.arrayRef() == b.arrayRef();
    case Type::Single: case Type::Double: case Type::Date:
        // Compared as bits, a NaN equals itself, and 0.0 differs from -0.0.
        return std::bit_cast<uint64_t>(a.asDouble()) == std::bit_cast<uint64_t>(b.asDouble());
    default: return a.asInt64() == b.asInt64();
    }
}

} // namespace

Value Engine::Impl::invokeObject(const Value& target, Symbol member, Invoke kind, Args args, const Member* site)
{
    if (!target.isObject())
        raiseNamed(err::ObjectRequired, member);
    // A reference of its own, so the object lives through the call even if an argument or the
    // member itself clears the variable it came from.
    const ObjectRef self = target.asObject();
    if (!self)
        raiseNamed(err::ObjectRequired, member);
    Object& obj = *self;
    // Script instances run inside the interpreter and take their arguments unevaluated, so that
    // ByRef parameters can refer to variables. Host objects get finished values.
    if (typeid(obj) == typeid(Instance))
        return invokeInstance(static_cast<Instance*>(&obj), self, member, kind, args, site);
    ArgValues values(args.size());
    size_t i = 0;
    bool variables = false; // some argument is a plain variable
    if (args.exprs) {
        for (const Expr* e : *args.exprs) {
            values[i++] = evalExpr(e);
            variables = variables || isPlainVariable(e);
        }
    } else {
        for (const Value& v : args.values)
            values[i++] = v;
    }
    // The assigned value comes last: o.Item(3) = 5 reaches the host as the arguments 3 and 5.
    if (args.extra)
        values[i++] = *args.extra;
    // The host's call, with the run's clock read on both sides of it.
    const auto call = [&] {
        Value result;
        beforeHostCall(obj);
        try {
            result = obj.invoke(member, kind, values.span());
        } catch (...) {
            hostCallFailed(obj, member);
        }
        afterHostCall(obj);
        return result;
    };
    if (!variables)
        return call();
    // A host member may write to an argument (a reference parameter):
    // what it leaves there goes back to the variable passed, as ByRef
    // does for our own procedures. Arguments it left alone stay as they
    // are, also when the call changed the variable some other way.
    const size_t n = args.exprs->size();
    // variables is set only while walking exprs, so the pointer is not null here. The assigned
    // value is not in this count and is not written back.
    ArgValues passed(n);
    for (size_t k = 0; k < n; ++k)
        passed[k] = values[k];
    Value result = call();
    for (size_t k = 0; k < n; ++k) {
        const Expr* e = (*args.exprs)[k];
        // The variable is looked up after the call, since the call may have changed what the name
        // stands for. A name that is not a variable, such as a constant, gives null and is
        // skipped.
        if (isPlainVariable(e) && !sameValue(values[k], passed[k]))
            if (Value* target = argumentRef(e))
                *target = std::move(values[k]);
    }
    return result;
}

// In the handler of what a member call threw.
void Engine::Impl::hostCallFailed(const Object& obj, Symbol member)
{
    // Time up comes first: the error of a nested run past the shared
    // deadline, or any other, must not be one the script can resume after.
    afterHostCall(obj);
    // The bare throw needs an exception in flight, so this may only be called from a handler. The
    // name is added only to error 438 with exactly the standard text; a text of the host's own
    // goes on as it is.
    try {
        throw;
    } catch (const vbs::Error& e) {
        // A host that does not know a member says so in the engine's words.
        if (e.number() == err::NoSuchMember && member && e.description() == errorText(err::NoSuchMember))
            throw vbs::Error(e.number(), namedText(err::NoSuchMember, member), e.source());
        throw;
    }
}

Value Engine::Impl::invokeInstance(Instance* inst, const ObjectRef& self, Symbol member, Invoke kind, Args args,
                                   const Member* site)
{
    const ClassDecl* c = inst->cls;
    int32_t idx;
    // An empty member asks for the default one. A class without it has a negative index here,
    // which leads to the error below.
    if (!member) {
        idx = c->defaultMember;
    } else if (site && site->cacheClass == c && site->cacheIndex >= 0 &&
               size_t(site->cacheIndex) < c->members.size() && c->members[size_t(site->cacheIndex)].name == member) {
        // The name is checked too: a class freed and another made at its address must not match.
        idx = site->cacheIndex;
    } else {
        idx = c->find(member);
        if (site) {
            // The result stays at the place in the source that made the call, so a loop over
            // objects of one class searches once. A miss is stored too, but its negative index
            // does not count as a hit.
            site->cacheClass = c;
            site->cacheIndex = idx;
        }
    }
    if (idx < 0)
        raiseNoSuchMember(member);
    const ClassMember& m = c->members[size_t(idx)];
    // Private members are open only to code that runs on this very instance, not on another one of
    // the same class. To others they are reported as if they did not exist.
    if (!m.isPublic && !(frame_ && frame_->me == inst))
        raiseNoSuchMember(member);

    const Value* assigned = args.extra;
    // An assignment that comes with finished values has the new value as its last argument. It is
    // split off, so the rest are the subscripts or parameters alone.
    if ((kind == Invoke::Let || kind == Invoke::Set) && !assigned) {
        if (args.values.empty())
            throw vbs::Error(err::WrongArgumentCount);
        assigned = &args.values.back();
        args.values = args.values.first(args.values.size() - 1);
    }
    // From here on args.size() counts without the assigned value. The property branch at the end
    // puts it back.
    args.extra = nullptr;

    if (m.field >= 0) {
        Value& field = inst->fields[size_t(m.field)];
        if (kind == Invoke::Get || kind == Invoke::Call) {
            if (args.size() == 0)
                return field;
            const Value v = field;
            return applyArgs(v, args, true, member, Invoke::Get);
        }
        Value v = *assigned;
        if (kind == Invoke::Set && !v.isObject())
            throw vbs::Error(err::ObjectRequired);
        if (kind == Invoke::Let && v.isObject())
            v = plain(std::move(v));
        if (args.size() == 0) {
            inst->fields[size_t(m.field)] = std::move(v);
            return Value();
        }
        // o.F(1) = v with an object in the field F goes to that object's default member; with an
        // array it sets an element.
        if (inst->fields[size_t(m.field)].isObject()) {
            const Value obj = inst->fields[size_t(m.field)];
            invokeObject(obj, Symbol{}, kind, Args{args.exprs, args.values, &v}, nullptr);
            return Value();
        }
        Indexes ix;
        evalIndexes(args, ix);
        storeElement(inst->fields[size_t(m.field)], ix, std::move(v));
        return Value();
    }
    if (m.method) {
        // A method cannot be assigned to; only fields and properties can.
        if (kind == Invoke::Let || kind == Invoke::Set)
            throw vbs::Error(err::WrongArgumentCount);
        return callProc(m.method, inst, self, args);
    }
    if (kind == Invoke::Get || kind == Invoke::Call) {
        if (!m.get)
            throw vbs::Error(err::WrongArgumentCount);
        if (args.size() > 0 && m.get->params.empty()) {
            // o.Items(1) where Items takes no arguments: index its value.
            const Value v = callProc(m.get, inst, self, Args{});
            return applyArgs(v, args, true, member, Invoke::Get);
        }
        return callProc(m.get, inst, self, args);
    }
    // Set and Let do not stand in for each other: a class with only Property Let refuses a Set.
    const ProcDecl* p = kind == Invoke::Set ? m.set : m.let;
    if (!p)
        throw vbs::Error(err::WrongArgumentCount);
    Value v = *assigned;
    if (kind == Invoke::Set && !v.isObject())
        throw vbs::Error(err::ObjectRequired);
    if (kind == Invoke::Let && v.isObject())
        v = plain(std::move(v));
    // The value becomes the last parameter: o.P(1) = 5 calls the property with 1 and 5, so it has
    // to declare two. v lives in this function until the call returns.
    args.extra = &v;
    callProc(p, inst, self, args);
    return Value();
}

Value Engine::Impl::callMethodOfMe(const Name* n, Invoke kind, const Value* assigned)
{
    Instance* me = frame_->me;
    // Holds the instance during the call, in case the code drops the last other reference to it.
    const ObjectRef self = me->shared_from_this();
    return invokeInstance(me, self, n->sym, kind, Args{&n->args, {}, assigned});
}

Value Engine::Impl::callBuiltin(const Name* n)
{
    const Builtin* b = n->builtin;
    const size_t count = n->args.size();
    // A negative maxArgs means that there is no upper bound.
    if (count < size_t(b->minArgs) || (b->maxArgs >= 0 && count > size_t(b->maxArgs)))
        raiseNamed(err::WrongArgumentCount, n->sym);
    ArgValues values(count);
    size_t work = 0;
    for (size_t i = 0; i < count; ++i) {
        // Objects are passed as they are and not as their default values; what to do with them is
        // left to the function.
        values[i] = evalExpr(n->args[i]);
        work += values[i].asString().size();
    }
    // Most built-ins do work in proportion to the texts they read and make;
    // those that loop over arrays charge their own.
    chargeWork(work);
    Value result = b->fn(*this, std::span<const Value>(values.data(), count));
    chargeWork(result.asString().size());
    return result;
}

// ---- procedures

struct Engine::Impl::WriteBack {
    const Name* target; // a(i) passed ByRef: copied in, written back after the call
    // The number of the parameter and also of the local slot that holds the copy.
    size_t param;
    Indexes idx;
};

void Engine::Impl::fillArgs(const ProcDecl* proc, Args args, Value* locals, Value** refs,
                            std::unique_ptr<std::vector<WriteBack>>& writeBacks)
{
    // Parameter i owns locals[i] and refs[i]. refs[i] leads to the caller's variable or to the
    // copy in locals[i], so the first local slots have to belong to the parameters. callProc has
    // compared the counts, which keeps params[i] in range.
    size_t i = 0;
    if (args.exprs) {
        for (const Expr* e : *args.exprs) {
            if (!proc->params[i].byVal) {
                if (Value* r = argumentRef(e)) {
                    refs[i] = r;
                    ++i;
                    continue;
                }
                if (e->kind == ExprKind::Name) {
                    const auto* n = static_cast<const Name*>(e);
                    Value* base = n->hasArgs && n->nk != NameKind::Method ? variableRef(n, false) : nullptr;
                    if (base && base->isArray()) {
                        if (!writeBacks)
                            writeBacks = std::make_unique<std::vector<WriteBack>>();
                        WriteBack wb{n, i, {}};
                        // The subscripts are evaluated once and kept for the write back: f(a(g()))
                        // calls g once, and a change of i during f(a(i)) does not send the result
                        // to another element.
                        evalIndexes(Args{&n->args}, wb.idx);
                        base = variableRef(n, false);
                        if (base && base->isArray()) {
                            locals[i] = element(const_cast<ArrayData&>(base->asArray()), wb.idx);
                            writeBacks->push_back(std::move(wb));
                            refs[i] = &locals[i];
                            ++i;
                            continue;
                        }
                    }
                }
            }
            locals[i] = evalExpr(e);
            refs[i] = &locals[i];
            ++i;
        }
    } else {
        // Finished values are copied into the slots, so what the procedure writes to its
        // parameters does not reach the caller.
        for (const Value& v : args.values) {
            locals[i] = v;
            refs[i] = &locals[i];
            ++i;
        }
    }
    if (args.extra) {
        locals[i] = *args.extra;
        refs[i] = &locals[i];
    }
}

Value Engine::Impl::callProc(const ProcDecl* proc, Instance* me, const ObjectRef& meRef, Args args)
{
    (void)meRef; // the caller holds it for the duration of the call
    if (args.size() != proc->params.size())
        raiseNamed(err::WrongArgumentCount, proc->name);
    if (callDepth_ >= owner_.limits.maxDepth)
        throw vbs::Error(err::OutOfStack);
    checkStack();

    Frame f;
    const size_t nLocals = size_t(proc->nLocals);
    const size_t nParams = proc->params.size();
    // The slots of a small procedure live in this frame: they stay put for
    // the call as the slot stack's do, and cost no bookkeeping.
    constexpr size_t kInline = 6;
    Value inlineLocals[kInline];
    Value* inlineRefs[kInline];
    // Both counts have to fit, since Cleanup releases the two kinds of slot by this one flag.
    const bool small = nLocals <= kInline && nParams <= kInline;
    struct Cleanup {
        Impl& impl;
        Frame* saved;
        Value* locals;
        size_t nLocals;
        Value** refs;
        size_t nParams;
        bool small;
        std::unique_ptr<std::vector<WriteBack>> writeBacks;
        // The slots are cleared while still reserved: clearing may run
        // script code (Class_Terminate) with frames of its own.
        ~Cleanup()
        {
            // The caller's frame comes back first, so script code started by the clearing below
            // does not see the frame that is ending.
            impl.frame_ = saved;
            // The array's own destructor would clear the values too, but only after this one.
            // Doing it here lets Class_Terminate run while the call still counts in callDepth_.
            if (small) {
                for (size_t i = 0; i < nLocals; ++i)
                    locals[i] = Value();
            } else {
                impl.refSlots_.pop(refs, nParams);
                impl.slots_.pop(locals, nLocals);
            }
            --impl.callDepth_;
        }
    } cleanup{*this, frame_, small ? inlineLocals : slots_.push(nLocals), nLocals,
              small ? inlineRefs : refSlots_.push(nParams), nParams, small, nullptr};
    // Raised only once cleanup exists, whose destructor lowers it again. If reserving the slots
    // throws, neither happens.
    ++callDepth_;

    // The arguments are evaluated while the caller's frame is still current, since their names
    // belong there. frame_ moves to the new procedure only after that.
    fillArgs(proc, args, cleanup.locals, cleanup.refs, cleanup.writeBacks);
    initArrays(cleanup.locals, proc->arrays);
    f.proc = proc;
    f.program = proc->program;
    f.locals = cleanup.locals;
    f.refs = cleanup.refs;
    f.me = me;
    frame_ = &f;
    // The Completion is dropped: Exit Sub or Exit Function has done its work once the body
    // returns.
    execBlock(proc->body);
    Value result;
    // Moved out before cleanup clears the slots. A negative slot means that there is no value to
    // give, and the result stays Empty.
    if (proc->returnSlot >= 0)
        result = std::move(cleanup.locals[proc->returnSlot]);
    // The targets of the write back are names of the caller, so its frame has to be current before
    // they are looked up.
    frame_ = cleanup.saved;
    if (cleanup.writeBacks) {
        for (const WriteBack& wb : *cleanup.writeBacks) {
            Value* base = variableRef(wb.target, false);
            if (base && base->isArray()) {
                try {
                    storeElement(*base, wb.idx, cleanup.locals[wb.param]);
                } catch (const vbs::Error&) {
                    // The array changed shape during the call: nothing to write back to.
                }
            }
        }
    }
    return result;
}

void Engine::Impl::runTerminate(Instance* inst, const ObjectRef& self)
{
    RunScope scope(*this);
    if (aborting_)
        return; // the budget is spent: no more script code runs
    Frame* saved = frame_;
    try {
        callProc(inst->cls->terminate, inst, self, Args{});
    } catch (...) {
        // Errors in Class_Terminate are not reported.
    }
    frame_ = saved;
    // An error inside may have set the mark. Dropped here, it does not take the position from the
    // next error that is reported.
    annotated_ = false;
}

ObjectRef Engine::Impl::newInstance(const ClassDecl* cls, std::shared_ptr<const Program> program)
{
    auto* raw = new Instance(cls, std::move(program), life_);
    // From here on ref owns the instance, so an exception further down releases it.
    ObjectRef ref(raw, InstanceDeleter{});
    raw->liveHead = &instances_;
    raw->nextLive = instances_;
    // The instance goes to the front of a doubly linked list of live ones. The old head has to
    // learn of its new neighbour before instances_ moves on.
    if (instances_)
        instances_->prevLive = raw;
    instances_ = raw;
    try {
        raw->fields.resize(size_t(cls->nFields));
        raw->charge.set(sizeof(Instance) + 64 + raw->fields.capacity() * sizeof(Value));
        initArrays(raw->fields.data(), cls->arrays);
        // Class_Initialize runs after the fields exist and the fixed arrays are made, so it can
        // use them at once.
        if (cls->initialize)
            callProc(cls->initialize, raw, ref, Args{});
    } catch (...) {
        // An instance whose start failed is marked as already terminated before ref lets it go.
        raw->terminated = true;
        throw;
    }
    return ref;
}

// ---- programs and dynamic code

void Engine::Impl::linkProgram(const std::shared_ptr<const Program>& program, Frame* target)
{
    // Classes and procedures become global even when Execute runs inside a procedure; only
    // constants and variables can be local to it. All of this happens before the first statement
    // runs, so code may call procedures that stand further down. A later definition replaces an
    // earlier one.
    for (const ClassDecl* c : program->classes) {
        Global& g = defineGlobal(c->name, Global::Kind::Class);
        g.cls = c;
        g.program = program;
    }
    for (const ProcDecl* p : program->procs) {
        Global& g = defineGlobal(p->name, Global::Kind::Proc);
        g.proc = p;
        g.program = program;
    }
    const bool local = target && target->proc;
    if (local && (!program->consts.empty() || !program->vars.empty()) && !target->dynamicLocals)
        target->dynamicLocals = std::make_unique<std::unordered_map<uint32_t, Value>>();
    for (const GlobalConst& c : program->consts) {
        if (local) {
            (*target->dynamicLocals)[c.name.id] = c.value;
        } else {
            Global& g = defineGlobal(c.name, Global::Kind::Const);
            g.value = c.value;
        }
    }
    for (const GlobalVar& v : program->vars) {
        Value init;
        if (v.isArray) {
            try {
                init = makeArray(v.bounds, true);
            } catch (const vbs::Error& e) {
                // Too big an array: reported at its Dim.
                vbs::Error out(e.number(), e.description(), runtimeErrorSource);
                out.line = int(v.line);
                out.column = 1;
                errorText_ = program->lineText(int(v.line));
                // No statement of this program is running yet, so the position is set by hand, and
                // the mark stops the blocks further out from replacing it.
                annotated_ = true;
                throw out;
            }
        }
        if (local) {
            (*target->dynamicLocals)[v.name.id] = std::move(init);
            continue;
        }
        Global* g = findGlobal(v.name);
        // Dim x for a global variable that exists keeps its value, while Dim x(5) makes the array
        // anew. A name that was a procedure, class or constant becomes a variable.
        if (!g || g->kind != Global::Kind::Var) {
            defineGlobal(v.name, Global::Kind::Var).value = std::move(init);
        } else if (v.isArray) {
            g->value = std::move(init);
        }
    }
}

Value Engine::Impl::runProgram(const std::shared_ptr<const Program>& program, Frame* scopeParent, bool dynamicCode)
{
    Frame f;
    const size_t n = size_t(program->nLocals);
    struct Cleanup {
        Impl& impl;
        Frame* saved;
        Value* locals;
        size_t n;
        ~Cleanup()
        {
            impl.frame_ = saved;
            impl.slots_.pop(locals, n);
        }
    } cleanup{*this, frame_, slots_.push(n), n};
    f.program = program.get();
    f.locals = cleanup.locals;
    f.scopeParent = scopeParent;
    // Copied from the parent, so Execute and Eval code inside a method can use the fields and
    // private members of its object. Without a parent there is no Me.
    f.me = scopeParent ? scopeParent->me : nullptr;
    f.dynamicCode = dynamicCode;
    frame_ = &f;
    // An Eval gives the value of its expression. Other programs run for their effect and return
    // Empty.
    if (program->isExpression)
        return evalExpr(program->expression);
    execBlock(program->body);
    return Value();
}

Value Engine::Impl::runDynamic(std::u16string_view code, bool expression, bool global)
{
    // Eval, Execute and ExecuteGlobal nest like calls (Eval of a text that
    // runs Eval again) and share their depth limit.
    if (callDepth_ >= owner_.limits.maxDepth)
        throw vbs::Error(err::OutOfStack);
    checkStack();
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(callDepth_);
    chargeWork(code.size());
    checkLimits(); // the run's deadline is set from here on
    std::shared_ptr<const Program> program;
    try {
        const CompileDeadline deadline(deadline_);
        program = compile(code, ParseMode{expression, !global});
    } catch (const CompileDeadline::Passed&) {
        checkLimits(); // past the deadline: raises 9001 as any step would
        throw vbs::Error(err::ScriptTooLong);
    } catch (const vbs::Error& e) {
        // Reported at the statement that ran the code.
        throw vbs::Error(e.number(), e.description(), e.source());
    }
    // A program that defines procedures or classes is kept beyond this run. The same text can give
    // the same program again, so the list is searched first and holds it once.
    if (!program->procs.empty() || !program->classes.empty()) {
        if (std::find(programs_.begin(), programs_.end(), program) == programs_.end())
            programs_.push_back(program);
    }
    // ExecuteGlobal gets no parent and so sees neither the caller's locals nor its Me. For the
    // others, new names go to the procedure below a whole chain of nested Execute calls.
    Frame* parent = global ? nullptr : frame_;
    linkProgram(program, global ? nullptr : realScope(parent));
    return runProgram(program, parent, true);
}

std::u16string Engine::Impl::echoText(const Value& v)
{
    const Value p = plain(v);
    if (p.isNull())
        return u"Null";
    if (p.isEmpty())
        return {};
    if (p.isArray())
        throw vbs::Error(err::TypeMismatch);
    return toString(p);
}

Value Engine::Impl::callIntrinsic(const Name* n, Invoke kind)
{
    const std::vector<Expr*>& args = n->args;
    const auto argCount = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi)
            raiseNamed(err::WrongArgumentCount, n->sym);
    };
    // Evaluates the argument at every use, so it may be called only once for each of them.
    const auto text = [&](size_t i) { return toString(evalPlain(args[i])); };
    switch (n->intrinsic) {
    case Intrinsic::Err:
        return applyArgs(Value::object(errRef_), Args{&n->args}, n->hasArgs, n->sym, kind);
    case Intrinsic::Echo: {
        // Without a hook Echo acts like a procedure that does not exist, with the same error that
        // evalGlobal raises for one.
        if (!owner_.ui.echo)
            raiseNamed(err::TypeMismatch, n->sym);
        std::u16string line;
        for (size_t i = 0; i < args.size(); ++i) {
            if (i)
                line.push_back(u' ');
            line += echoText(evalExpr(args[i]));
        }
        chargeWork(line.size());
        owner_.ui.echo(line);
        return Value();
    }
    case Intrinsic::Eval: {
        argCount(1, 1);
        return runDynamic(text(0), true, false);
    }
    case Intrinsic::Execute:
        argCount(1, 1);
        runDynamic(text(0), false, false);
        return Value();
    case Intrinsic::ExecuteGlobal:
        argCount(1, 1);
        runDynamic(text(0), false, true);
        return Value();
    case Intrinsic::GetRef: {
        argCount(1, 1);
        const Symbol name = intern(std::u16string_view(text(0)));
        const Global* g = findGlobal(name);
        // Only procedures of the script can be referred to, not built-in functions. The reference
        // gets the program as well, which keeps the code valid if the name is defined anew later.
        if (!g || g->kind != Global::Kind::Proc)
            throw vbs::Error(err::InvalidCall);
        return Value::object(std::make_shared<ProcRef>(g->proc, g->program, life_));
    }
    case Intrinsic::CreateObject:
    case Intrinsic::GetObject: {
        argCount(1, 2);
        const std::u16string what = text(0);
        throw vbs::Error(err::CannotCreateObject, namedErrorText(err::CannotCreateObject, toUtf8(what)));
    }
    case Intrinsic::MsgBox: {
        argCount(1, 5);
        // Tested before the arguments are evaluated, so a refused MsgBox runs none of the code in
        // them.
        if (!owner_.AllowUI)
            throw vbs::Error(err::PermissionDenied, namedErrorText(err::PermissionDenied, "MsgBox"));
        const std::u16string prompt = text(0);
        const int buttons = args.size() > 1 ? toLong(evalPlain(args[1])) : 0;
        const std::u16string title = args.size() > 2 ? text(2) : std::u16string();
        return Value::integer(int16_t(owner_.ui.msgBox ? owner_.ui.msgBox(prompt, buttons, title) : 1));
    }
    case Intrinsic::InputBox: {
        argCount(1, 7);
        if (!owner_.AllowUI)
            throw vbs::Error(err::PermissionDenied, namedErrorText(err::PermissionDenied, "InputBox"));
        const std::u16string prompt = text(0);
        const std::u16string title = args.size() > 1 ? text(1) : std::u16string();
        const std::u16string def = args.size() > 2 ? text(2) : std::u16string();
        // Without a hook the answer is Empty, and the arguments have still been evaluated.
        return owner_.ui.inputBox ? owner_.ui.inputBox(prompt, title, def) : Value();
    }
    case Intrinsic::None:
        break;
    }
    raiseNamed(err::TypeMismatch, n->sym);
}

} // namespace vbs

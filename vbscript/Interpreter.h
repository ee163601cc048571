#pragma once
// The interpreter: the state of one engine (globals, named objects, the Err
// object, Rnd) and the evaluation of compiled programs. It is the Impl of
// the Engine facade and the BuiltinContext of the built-ins.
//
// Control flow (Exit Do/For/Sub) is a completion value of statement
// execution; run-time errors are vbs::Error exceptions that unwind to the
// nearest On Error Resume Next frame or out of the facade.

#include <chrono>
#include <ctime>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>
#include <vector>

#include "vbscript/Ast.h"
#include "vbscript/Builtins.h"
#include "vbscript/Engine.h"
#include "vbscript/Parser.h"

namespace vbs {

class Instance;
class ErrObject;

enum class Completion : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

// Contiguous runs of slots that never move while in use, so a ByRef
// parameter can point into its caller's frame.
template <class T>
class SlotStack {
public:
    T* push(size_t n)
    {
        if (n == 0)
            return nullptr;
        while (true) {
            if (current_ < chunks_.size()) {
                Chunk& c = chunks_[current_];
                if (c.size - c.used >= n) {
                    T* p = c.data.get() + c.used;
                    c.used += n;
                    return p;
                }
                if (c.used == 0) {
                    chunks_.erase(chunks_.begin() + std::ptrdiff_t(current_), chunks_.end());
                    continue;
                }
                ++current_;
                continue;
            }
            const size_t size = n > kChunk ? n : kChunk;
            chunks_.push_back(Chunk{std::make_unique<T[]>(size), size, 0});
            current_ = chunks_.size() - 1;
        }
    }

    // Releases the last push. The slots are cleared first, while still
    // reserved: clearing may run script code (Class_Terminate) that pushes
    // frames of its own above them.
    void pop(T* p, size_t n)
    {
        if (n == 0)
            return;
        for (size_t i = 0; i < n; ++i)
            p[i] = T();
        Chunk& c = chunks_[current_];
        c.used -= n;
        if (c.used == 0 && current_ > 0)
            --current_;
    }

private:
    static constexpr size_t kChunk = 1024;
    struct Chunk {
        std::unique_ptr<T[]> data;
        size_t size;
        size_t used;
    };
    std::vector<Chunk> chunks_;
    size_t current_ = 0;
};

// A running procedure, the global code of a program, or Execute/Eval code.
struct Frame {
    const ast::ProcDecl* proc = nullptr;
    const ast::Program* program = nullptr;
    Value* locals = nullptr;
    Value** refs = nullptr;       // parameters: the caller's variable or the frame's own slot
    Instance* me = nullptr;
    Frame* scopeParent = nullptr; // Execute/Eval code: the frame whose names it sees
    bool resumeNext = false;      // On Error Resume Next
    bool dynamicCode = false;     // Execute/Eval text: errors are reported at the statement that ran it
    std::unique_ptr<std::unordered_map<uint32_t, Value>> dynamicLocals; // made by Execute code
};

// What an engine-level name refers to.
struct Global {
    enum class Kind : uint8_t { Var, Const, Proc, Class, Object };
    Kind kind = Kind::Var;
    Symbol name;
    Value value;
    const ast::ProcDecl* proc = nullptr;
    const ast::ClassDecl* cls = nullptr;
    std::shared_ptr<const ast::Program> program; // of proc or cls
};

// Arguments of a call: expressions evaluated in the caller's frame (which
// can pass variables by reference), or values, plus the assigned value of
// a Property Let/Set.
struct Args {
    Args() = default;
    Args(const std::vector<ast::Expr*>* e, std::span<Value> v = {}, const Value* x = nullptr)
        : exprs(e), values(v), extra(x) {}

    const std::vector<ast::Expr*>* exprs = nullptr;
    std::span<Value> values;
    const Value* extra = nullptr;

    size_t size() const { return (exprs ? exprs->size() : values.size()) + (extra ? 1 : 0); }
};

// A small array of values on the stack, for the arguments of host calls.
// Only the values asked for are made: most calls pass one or none.
class ArgValues {
public:
    explicit ArgValues(size_t n) : n_(n)
    {
        if (n > kInline)
            heap_.resize(n);
        else
            for (size_t i = 0; i < n; ++i)
                new (&inline_[i * sizeof(Value)]) Value();
    }
    ~ArgValues()
    {
        if (n_ <= kInline)
            for (size_t i = n_; i > 0; --i)
                data()[i - 1].~Value();
    }
    ArgValues(const ArgValues&) = delete;
    ArgValues& operator=(const ArgValues&) = delete;
    Value* data() { return n_ > kInline ? heap_.data() : std::launder(reinterpret_cast<Value*>(inline_)); }
    size_t size() const { return n_; }
    Value& operator[](size_t i) { return data()[i]; }
    std::span<Value> span() { return {data(), n_}; }

private:
    static constexpr size_t kInline = 6;
    alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
    std::vector<Value> heap_;
    size_t n_;
};

// The subscripts of one array access, converted to whole numbers.
class Indexes {
public:
    void push(int32_t i)
    {
        if (n_ < kInline)
            inline_[n_] = i;
        else {
            if (heap_.empty())
                heap_.assign(inline_, inline_ + kInline);
            heap_.push_back(i);
        }
        ++n_;
    }
    size_t size() const { return n_; }
    int32_t operator[](size_t i) const { return n_ > kInline ? heap_[i] : inline_[i]; }

private:
    static constexpr size_t kInline = 4;
    int32_t inline_[kInline] = {};
    std::vector<int32_t> heap_;
    size_t n_ = 0;
};

struct LifeToken {
    Engine::Impl* impl;
};

struct Engine::Impl final : BuiltinContext {
    explicit Impl(Engine& owner);
    ~Impl() override;

    // ---- BuiltinContext
    Engine& engine() override { return owner_; }
    uint32_t& rndSeed() override { return rndSeed_; }
    float& rndLast() override { return rndLast_; }
    void checkStringLength(size_t length) override;
    void checkArraySize(size_t elements) override;
    // Before a big allocation: raises 7 when it would take the engine's
    // memory past its budget, before the bytes are taken.
    void checkHeap(size_t bytes);
    Value defaultValue(const Value& object) override { return plain(object); }
    // Work of one step that grows with its data: every kWorkPerStep units
    // count as a step, so costly steps bring the next clock read closer.
    void chargeWork(size_t units) override
    {
        work_ += units;
        if (work_ >= kWorkPerStep) {
            steps_ += work_ / kWorkPerStep;
            work_ %= kWorkPerStep;
            if (steps_ >= nextCheck_)
                checkLimits();
        }
    }
    static constexpr uint64_t kWorkPerStep = 4096;

    // ---- facade operations (Engine.cpp)
    // At teardown the fields of instances the host still holds are emptied
    // too: with the engine gone they can never be used again.
    void reset(bool teardown = false);
    bool releaseUnreachable(bool everything);
    void addObject(Symbol name, ObjectRef obj, bool addMembers);
    void addCode(std::u16string_view code, const size_t* hash = nullptr);
    Value run(std::u16string_view procedure, std::span<Value> args);
    Value eval(std::u16string_view expression);

    // ---- for script objects (ScriptObjects.cpp)
    Value invokeInstance(Instance* inst, const ObjectRef& self, Symbol member, Invoke kind, Args args,
                         const ast::Member* site = nullptr);
    Value callProc(const ast::ProcDecl* proc, Instance* me, const ObjectRef& meRef, Args args);
    void runTerminate(Instance* inst, const ObjectRef& self);
    ObjectRef newInstance(const ast::ClassDecl* cls, std::shared_ptr<const ast::Program> program);
    const std::shared_ptr<LifeToken>& life() const { return life_; }
    ErrObject& err() { return *errObject_; }

    // Marks a top-level run: the first one starts the step and time budget.
    // What the run makes is charged to the engine's memory account. A run
    // that begins inside another engine's run on this thread (in a host
    // call of it) is part of that run: it ends at that run's deadline, its
    // steps count against what that run has left and are added to it at
    // the end, and it may take no more memory than that run has left.
    struct RunScope {
        explicit RunScope(Impl& impl);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
        Impl& impl;
        bool outer;
        MemoryAccount::Use account;
    };

    // Turns any exception into a vbs::Error of the right number.
    static vbs::Error asError(std::exception_ptr e);

    // ---- evaluation (Interpreter.cpp)
    Value evalExpr(const ast::Expr* e);
    Value plain(Value v)
    {
        if (v.isObject())
            return plainObject(std::move(v));
        return v;
    }
    Value plainObject(Value v);
    Value evalPlain(const ast::Expr* e)
    {
        Value v = evalExpr(e);
        if (v.isObject())
            return plainObject(std::move(v));
        return v;
    }
    Completion execBlock(const ast::Block& block);
    void linkProgram(const std::shared_ptr<const ast::Program>& program, Frame* target);
    Value runProgram(const std::shared_ptr<const ast::Program>& program, Frame* scopeParent, bool dynamicCode = false);
    void setErr(const vbs::Error& e);
    std::u16string echoText(const Value& v);

    Global* findGlobal(Symbol s)
    {
        return s.id < globalIndex_.size() ? globalIndex_[s.id] : nullptr;
    }
    Global& defineGlobal(Symbol s, Global::Kind kind);

    Engine& owner_;
    std::shared_ptr<LifeToken> life_;
    std::deque<Global> globals_;
    std::deque<Global> spareGlobals_;         // empty: reset swaps it in
    std::vector<Global*> globalIndex_;        // by symbol id
    std::vector<std::shared_ptr<const ast::Program>> programs_; // code added since Reset
    // Programs of code added with the host's hash of its text, by that hash:
    // a host that runs the same few texts in turn finds them again without
    // the compile cache hashing the whole text every time.
    struct Known {
        size_t hash = 0;
        std::shared_ptr<const ast::Program> program;
    };
    Known known_[64][2]; // two ways a set, the one found last first
    std::shared_ptr<const ast::Program> compileCode(std::u16string_view code, const size_t* hash);
    std::shared_ptr<const ast::Program> knownProgram(std::u16string_view code, size_t hash) noexcept;
    std::vector<ObjectRef> memberObjects_;    // AddObject with addMembers
    Instance* instances_ = nullptr;           // the live instances of script classes (Instance::liveHead)
    // State dropped by a Reset while code runs; freed when the run ends.
    std::vector<std::deque<Global>> retiredGlobals_;
    std::vector<std::shared_ptr<const ast::Program>> retiredPrograms_;
    std::shared_ptr<ErrObject> errObject_;
    ObjectRef errRef_;

    SlotStack<Value> slots_;
    SlotStack<Value*> refSlots_;
    Frame* frame_ = nullptr;

    uint32_t rndSeed_ = kRndInitialSeed;
    float rndLast_ = float(kRndInitialSeed) / 16777216.0f;

    int runDepth_ = 0;
    int callDepth_ = 0;
    uint64_t steps_ = 0;
    uint64_t work_ = 0;       // charged work not yet counted as a step
    uint64_t nextCheck_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    bool deadlineSet_ = false;
    MemoryAccount* memory_ = nullptr; // closed when the engine goes
    size_t stackBudget_ = 0;
    // Where the thread entered its first engine: nested engines (a dice
    // vector's condition inside the game's run) share one stack budget.
    static thread_local uintptr_t stackBase_;
    uintptr_t runStackBase_ = 0; // stackBase_ as the current run found it: no thread-local read per check
    static thread_local int threadRuns_;
    bool aborting_ = false;   // a limit was broken: no handler may continue
    bool annotated_ = false;  // the error in flight has its line already
    std::u16string errorText_; // the source line of the error in flight
    bool shuttingDown_ = false;
    uint64_t stepLimit_ = 0;   // the run's own maxSteps, or less: what the enclosing run had left
    uint64_t stepsShown_ = 0;  // the limit a run past stepLimit_ names in its error
    std::chrono::milliseconds timeShown_{0}; // the limit a run past deadline_ names
    // The run of another engine this run began in (a host call of it), or
    // null; the innermost such run of the thread is activeRun_.
    Impl* enclosing_ = nullptr;
    static thread_local Impl* activeRun_;

    // ---- the setup a Reset may keep (Engine.cpp)
    // A host resets its engine and adds the same objects and code before
    // every run. The named objects and the code added since the last full
    // reset are kept as steps; when the run changed nothing of that state
    // (no global written or added, no instance alive), a Reset keeps it and
    // the steps that follow are compared with the kept ones: while they are
    // the same, there is nothing to do. The first step that differs (or a
    // call that is no step before all of them came) does the full reset
    // there and then, and adds again the steps that came before it.
    struct SetupStep {
        std::u16string name;                          // AddObject: the name as given
        Symbol sym;
        ObjectRef obj;
        std::shared_ptr<const ast::Program> program; // AddCode
    };
    std::vector<SetupStep> setup_;
    uint64_t globalDefs_ = 0;       // every change of the table of globals counts one
    uint64_t keptDefs_ = 0;         // the count when the setup was done
    size_t keptPrograms_ = 0;
    bool recording_ = true;         // every call since the full reset was a step of setup_
    bool keptValid_ = false;        // keptDefs_ and keptPrograms_ are of the state setup_ makes
    bool replaying_ = false;        // a Reset kept the state; setup_[0, replayed_) came again
    size_t replayed_ = 0;
    uint64_t namesKey_ = 0;         // of the names of setup_[0, namesCount_), all objects; 0 none
    size_t namesCount_ = 0;
    Symbol lastProcName_;           // Run's last procedure name, to skip interning it again
    std::u16string lastProcText_;

    void fastReset();
    // The cheap cases of Reset, AddObject and AddCode, which cannot fail:
    // true when done.
    bool keepSetup() noexcept;
    bool nextStepIs(std::u16string_view name, const ObjectRef& obj) noexcept;
    bool nextStepIs(std::u16string_view code) noexcept;
    bool setupIntact() const;
    void endSetup();
    void diverge();
    void breakSetup();
    void leaveReplay()
    {
        // All the steps came again: the state is the one they make.
        if (replaying_ && replayed_ == setup_.size())
            replaying_ = false;
        else if (replaying_)
            diverge();
        if (recording_)
            endSetup();
    }
    bool replayObject(std::u16string_view name, const ObjectRef& obj);
    bool replayCode(std::u16string_view code, const size_t* hash);
    bool swapCode(std::u16string_view code, const size_t* hash);
    void recordObject(std::u16string_view name, Symbol sym, const ObjectRef& obj);
    void recordCode(const std::shared_ptr<const ast::Program>& program);

private:
    // Interpreter.cpp
    void tick()
    {
        if (++steps_ >= nextCheck_)
            checkLimits();
    }
    void checkLimits();
    void setDeadline(std::chrono::steady_clock::time_point now);
    void shareBudget(Impl& enclosing);
    [[noreturn, gnu::cold]] void raiseTooLong(bool pastDeadline);
    // After a call into host code: it may have run other engines on this
    // run's budget, or taken long itself.
    // The coarse monotonic clock: a few milliseconds of resolution at a
    // fraction of the precise clock's cost, enough for the reads around every
    // host call. It counts from the same start as steady_clock.
    static std::chrono::steady_clock::time_point coarseNow() noexcept
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
    }
    void afterHostCall(const Object& obj)
    {
        if (obj.runsHostCode() && (aborting_ || steps_ > stepLimit_ || !deadlineSet_ || coarseNow() > deadline_))
            checkLimits();
    }
    // Before one: the run's time starts at the latest here, so that what the
    // host spends counts even when no step has read the clock yet.
    void beforeHostCall(const Object& obj)
    {
        if (!deadlineSet_ && obj.runsHostCode())
            setDeadline(coarseNow());
    }
    [[noreturn]] void hostCallFailed(const Object& obj, Symbol member);
    void checkStack()
    {
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (runStackBase_ > here && runStackBase_ - here > stackBudget_) [[unlikely]]
            raiseOutOfStack();
    }
    [[noreturn]] static void raiseOutOfStack();
    vbs::Error annotate(const vbs::Error& e, const ast::Stmt* s);
    Completion execStmt(const ast::Stmt* s);
    Completion execStatements(const ast::Block& block);
    Completion execStatementsInline(const ast::Block& block);
    Completion execIf(const ast::If* s);
    Completion execSelect(const ast::Select* s);
    Completion execFor(const ast::For* s);
    Completion execForEach(const ast::ForEach* s);
    Completion execDo(const ast::Do* s);
    void execAssign(const ast::Assign* s);
    void execReDim(const ast::ReDim* s);
    void execErase(const ast::Erase* s);
    void execRandomize(const ast::Randomize* s);
    bool condition(const ast::Expr* e, bool* failed = nullptr);

    Value evalName(const ast::Name* n, Invoke kind);
    Value evalGlobal(const ast::Name* n, Invoke kind);
    Value evalDynamic(const ast::Name* n, Invoke kind);
    Value evalMember(const ast::Member* m, Invoke kind);
    Value evalBinary(const ast::Binary* b);
    const Value* plainVariable(const ast::Name* n);
    const Value* leafValue(const ast::Expr* e);
    bool runInt(const ast::IntOp* op, const ast::IntOp* end, int64_t& out, bool& isLong);
    bool runIntInline(const ast::IntOp* op, const ast::IntOp* end, int64_t& out, bool& isLong);
    Value evalNew(const ast::New* n);
    Value evalCall(const ast::Expr* e, Invoke kind);
    Value applyArgs(const Value& v, Args args, bool hasArgs, Symbol name, Invoke kind);
    Value invokeObject(const Value& target, Symbol member, Invoke kind, Args args, const ast::Member* site);
    Value callBuiltin(const ast::Name* n);
    Value callIntrinsic(const ast::Name* n, Invoke kind);
    Value callMethodOfMe(const ast::Name* n, Invoke kind, const Value* assigned);

    struct WriteBack;
    // The storage of a variable: locals and the implicit local of a global
    // name here, the rest in variableRefSlow.
    Value* variableRef(const ast::Name* n, bool create)
    {
        if (n->nk == ast::NameKind::Local)
            return &frame_->locals[n->slot];
        if (n->nk == ast::NameKind::Global && n->slot >= 0 && !findGlobal(n->sym))
            return &frame_->locals[n->slot];
        return variableRefSlow(n, create);
    }
    Value* variableRefSlow(const ast::Name* n, bool create);
    Value* dynamicRef(Symbol s, bool create);
    Frame* realScope(Frame* f) const;
    Value* argumentRef(const ast::Expr* e);
    void store(const ast::Expr* target, Value v, bool isSet);
    Value* elementRef(const ast::Expr* e);
    ArrayData& writableArray(Value& v);
    void evalIndexes(Args args, Indexes& out);
    Value& element(ArrayData& a, const Indexes& idx);
    void storeElement(Value& container, const Indexes& idx, Value v);
    Value makeArray(const std::vector<int32_t>& bounds, bool fixed);
    void initArrays(Value* slots, const std::vector<ast::ArrayInit>& arrays);
    void fillArgs(const ast::ProcDecl* proc, Args args, Value* locals, Value** refs,
                  std::unique_ptr<std::vector<WriteBack>>& writeBacks);
    Value runDynamic(std::u16string_view code, bool expression, bool global);

public:
    // Compiles for a run nested in another engine's: the text may be one
    // that script built, so the compile stops at the shared deadline.
    template <class F>
    auto compileInRun(F&& compile) -> decltype(compile());
};

} // namespace vbs

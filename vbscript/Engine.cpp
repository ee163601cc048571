// The control facade and the engine's top-level runs: every call starts the
// budget (steps, time, stack), and every exception that leaves it is a
// vbs::Error, recorded as the last error.

#include "vbscript/Engine.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

#include "vbscript/Compiler.h"
#include "vbscript/Interpreter.h"
#include "vbscript/ScriptObjects.h"

namespace vbs {

namespace {

// The part of the thread's stack a run may use: half of the limit, at most 4 MB.
size_t stackBudget()
{
    rlimit rl{};
    size_t limit = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = size_t(rl.rlim_cur);
    return std::clamp<size_t>(limit / 2, 256u << 10, 4u << 20);
}

std::u16string lineOf(std::u16string_view code, int line)
{
    ast::Program p;
    p.source = std::u16string(code);
    return p.lineText(line);
}

} // namespace

// ---- Impl: state

thread_local uintptr_t Engine::Impl::stackBase_ = 0;
thread_local int Engine::Impl::threadRuns_ = 0;
thread_local Engine::Impl* Engine::Impl::activeRun_ = nullptr;

Engine::Impl::Impl(Engine& owner) : owner_(owner)
{
    life_ = std::make_shared<LifeToken>(LifeToken{this});
    errObject_ = std::make_shared<ErrObject>();
    errRef_ = errObject_;
    stackBudget_ = stackBudget();
    memory_ = new MemoryAccount;
    stepLimit_ = stepsShown_ = owner.limits.maxSteps;
    timeShown_ = owner.limits.maxTime;
}

Engine::Impl::~Impl()
{
    try {
        reset(true);
    } catch (...) {
    }
    shuttingDown_ = true;
    for (Instance* i = instances_; i; i = i->nextLive)
        i->liveHead = nullptr;
    instances_ = nullptr;
    life_->impl = nullptr;
    memory_->close();
}

// ---- Impl: the budget of a run

// Past the deadline, or begun inside a run that broke its limit: no
// handler of the run may continue from here.
void Engine::Impl::raiseTooLong(bool pastDeadline)
{
    aborting_ = true;
    nextCheck_ = steps_ + 1;
    if (!pastDeadline)
        throw vbs::Error(err::ScriptTooLong,
                         "Script ran too long (more than " + std::to_string(stepsShown_) + " steps)");
    // The runs this one is nested in are past theirs too: none of them may
    // resume, and what else their host calls start stops at once.
    const auto now = std::chrono::steady_clock::now();
    for (Impl* e = enclosing_; e && now > e->deadline_; e = e->enclosing_) {
        e->aborting_ = true;
        e->nextCheck_ = e->steps_ + 1;
    }
    const auto ms = timeShown_.count();
    throw vbs::Error(err::ScriptTooLong,
                     ms % 1000 == 0 ? "Script ran too long (more than " + std::to_string(ms / 1000) + " seconds)"
                                    : "Script ran too long (more than " + std::to_string(ms) + " milliseconds)");
}

// The clock's first read in a run: the deadline is the run's own, or the
// enclosing run's when that comes first (set now too if it had none yet).
void Engine::Impl::setDeadline(std::chrono::steady_clock::time_point now)
{
    deadline_ = now + owner_.limits.maxTime;
    timeShown_ = owner_.limits.maxTime;
    if (Impl* e = enclosing_) {
        if (!e->deadlineSet_)
            e->setDeadline(now);
        if (e->deadline_ <= deadline_) {
            deadline_ = e->deadline_;
            timeShown_ = e->timeShown_;
        }
    }
    deadlineSet_ = true;
}

// A run that begins inside enclosing's: its budget is what that one has left.
void Engine::Impl::shareBudget(Impl& e)
{
    const Limits& limits = owner_.limits;
    const uint64_t left = e.steps_ < e.stepLimit_ ? e.stepLimit_ - e.steps_ : 0;
    stepLimit_ = std::min(limits.maxSteps, left);
    stepsShown_ = limits.maxSteps <= left ? limits.maxSteps : e.stepsShown_;
    // The enclosing run's clock starts now if it has not yet: the host call
    // this run is in counts. Without a limit of its own that comes first,
    // this run needs no clock until it checks.
    if (!e.deadlineSet_)
        e.setDeadline(std::chrono::steady_clock::now());
    deadlineSet_ = limits.maxTime >= e.owner_.limits.maxTime;
    if (deadlineSet_) {
        deadline_ = e.deadline_;
        timeShown_ = e.timeShown_;
    }
    const uint64_t used = e.memory_->used();
    const uint64_t free = e.memory_->budget > used ? e.memory_->budget - used : 0;
    const uint64_t mine = memory_->used();
    memory_->budget = std::min<uint64_t>(limits.maxMemory, free > UINT64_MAX - mine ? UINT64_MAX : mine + free);
    aborting_ = e.aborting_;
}

Engine::Impl::RunScope::RunScope(Impl& i) : impl(i), outer(i.runDepth_ == 0), account(i.memory_)
{
    ++impl.runDepth_;
    if (threadRuns_++ == 0)
        stackBase_ = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    impl.runStackBase_ = stackBase_;
    if (!outer)
        return;
    const Limits& limits = impl.owner_.limits;
    impl.steps_ = 0;
    impl.work_ = 0;
    impl.annotated_ = false;
    impl.enclosing_ = activeRun_;
    activeRun_ = &impl;
    if (impl.enclosing_) {
        impl.shareBudget(*impl.enclosing_);
    } else {
        impl.stepLimit_ = limits.maxSteps;
        impl.stepsShown_ = limits.maxSteps;
        impl.deadlineSet_ = false; // the clock is read at the first check: short runs never read it
        impl.memory_->budget = limits.maxMemory;
        impl.aborting_ = false;
    }
    impl.nextCheck_ = impl.aborting_ ? 0 : std::min<uint64_t>(256, impl.stepLimit_ + 1);
}

Engine::Impl::RunScope::~RunScope()
{
    if (outer) {
        // Still part of the run: the Class_Terminate code of what a Reset
        // during the run dropped shares the run's budget.
        for (int round = 0; round < 4 && !impl.retiredGlobals_.empty(); ++round) {
            std::vector<std::deque<Global>> dropped = std::move(impl.retiredGlobals_);
            impl.retiredGlobals_ = {};
            dropped.clear();
        }
        if (!impl.retiredPrograms_.empty())
            impl.retiredPrograms_.clear();
        if (Impl* e = impl.enclosing_)
            e->steps_ += impl.steps_;
        activeRun_ = impl.enclosing_;
        impl.enclosing_ = nullptr;
    }
    --threadRuns_;
    --impl.runDepth_;
}

vbs::Error Engine::Impl::asError(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const vbs::Error& err) {
        return err;
    } catch (const std::bad_alloc&) {
        return vbs::Error(err::OutOfMemory);
    } catch (const std::length_error&) {
        return vbs::Error(err::OutOfStringSpace);
    } catch (const std::exception& ex) {
        return vbs::Error(51, std::string("Internal error: ") + ex.what());
    } catch (...) {
        return vbs::Error(51);
    }
}

void Engine::Impl::reset(bool teardown)
{
    if (runDepth_ > 0) {
        // Code is running (a host object reset its own engine): keep what
        // it may still point to until the run ends.
        for (Global& g : globals_)
            globalIndex_[g.name.id] = nullptr;
        retiredGlobals_.push_back(std::move(globals_));
        globals_ = {};
        for (auto& p : programs_)
            retiredPrograms_.push_back(std::move(p));
    } else {
        // One budget for all the Class_Terminate code that releasing runs.
        RunScope scope(*this);
        // Class_Terminate may define globals again; a few rounds drop those too.
        for (int round = 0; round < 4; ++round) {
            // Swapped with a spare, not moved: a deque allocates on every
            // construction, and a Reset comes with every Execute.
            std::deque<Global>& old = spareGlobals_;
            old.swap(globals_);
            for (Global& g : old)
                if (globalIndex_[g.name.id] == &g)
                    globalIndex_[g.name.id] = nullptr;
            old.clear();
            releaseUnreachable(false);
            if (globals_.empty())
                break;
        }
        for (int round = 0; teardown && round < 4 && releaseUnreachable(true); ++round) {
        }
    }
    programs_.clear();
    memberObjects_.clear();
    errObject_->clear();
    ++globalDefs_;
}

// Instances that point at each other keep themselves alive. Trial
// deletion finds them: of each instance, and each array reached from one,
// count the references that do not come from the instances and arrays
// reached; what no such outside reference leads to is garbage. Its
// Class_Terminate runs (once, as ever), then its fields are emptied, which
// frees it all. With everything (teardown), the instances held from outside
// (directly or through arrays) are emptied too; what they held goes with
// them, or is garbage for the next round. Returns whether it emptied any.
bool Engine::Impl::releaseUnreachable(bool everything)
{
    // No code runs until the garbage is known: the instances stay as they are.
    std::vector<Instance*> live;
    for (Instance* i = instances_; i; i = i->nextLive) {
        if (const long uses = i->weak_from_this().use_count(); uses > 0) {
            i->gc = GcNode{&i->fields, uses, true};
            live.push_back(i);
        }
    }
    if (live.empty())
        return false;
    const auto gcOf = [](Instance* i) -> GcNode& { return i->gc; };

    std::unordered_map<const ArrayData*, GcNode> arrays;
    // The node a value refers to: an instance of this engine or an array.
    const auto nodeOf = [&](const Value& v) -> GcNode* {
        if (v.isArray()) {
            const std::shared_ptr<ArrayData>& a = v.arrayRef();
            auto [it, fresh] = arrays.try_emplace(a.get());
            if (fresh)
                it->second = GcNode{&a->elems, long(a.use_count())};
            return &it->second;
        }
        if (v.isObject() && v.asObject() && typeid(*v.asObject()) == typeid(Instance)) {
            auto* inst = static_cast<Instance*>(v.asObject().get());
            return inst->liveHead == &instances_ ? &inst->gc : nullptr;
        }
        return nullptr;
    };
    // All iterative: chains of instances may be long.
    std::vector<GcNode*> work;
    for (Instance* i : live)
        work.push_back(&gcOf(i));
    while (!work.empty()) {
        GcNode* n = work.back();
        work.pop_back();
        if (n->scanned)
            continue;
        n->scanned = true;
        for (const Value& v : *n->contents) {
            if (GcNode* m = nodeOf(v)) {
                --m->outside;
                if (!m->scanned)
                    work.push_back(m);
            }
        }
    }
    std::vector<GcNode*> roots;
    for (Instance* i : live)
        if (gcOf(i).outside > 0)
            roots.push_back(&gcOf(i));
    for (auto& [key, n] : arrays)
        if (n.outside > 0)
            roots.push_back(&n);
    // What the roots reach; with arraysOnly, not through an instance.
    const auto mark = [&](bool GcNode::*flag, bool arraysOnly) {
        for (GcNode* root : roots) {
            if (root->*flag)
                continue;
            root->*flag = true;
            work.push_back(root);
            while (!work.empty()) {
                GcNode* n = work.back();
                work.pop_back();
                if (arraysOnly && n->isInstance)
                    continue;
                for (const Value& v : *n->contents) {
                    GcNode* m = nodeOf(v);
                    if (m && !(m->*flag)) {
                        m->*flag = true;
                        work.push_back(m);
                    }
                }
            }
        }
    };
    mark(&GcNode::reached, false);
    if (everything)
        mark(&GcNode::front, true);
    arrays.clear();

    // Oldest first, as they were made.
    std::vector<ObjectRef> garbage;
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        if (!gcOf(*it).reached || gcOf(*it).front)
            garbage.push_back((*it)->shared_from_this());
    live.clear();
    for (const ObjectRef& r : garbage) {
        auto* inst = static_cast<Instance*>(r.get());
        if (!inst->gc.reached && !inst->terminated) {
            inst->terminated = true;
            if (inst->cls->terminate)
                runTerminate(inst, r);
        }
    }
    std::vector<Value> dropped;
    for (const ObjectRef& r : garbage)
        for (Value& field : static_cast<Instance&>(*r).fields)
            if (!field.isEmpty())
                dropped.push_back(std::move(field));
    const bool any = !dropped.empty();
    dropped.clear();
    return any;
}

void Engine::Impl::addObject(Symbol name, ObjectRef obj, bool addMembers)
{
    Global& g = defineGlobal(name, Global::Kind::Object);
    if (!addMembers) {
        g.value = Value::object(std::move(obj));
        return;
    }
    g.value = Value::object(obj);
    if (obj)
        memberObjects_.push_back(std::move(obj));
}

template <class F>
auto Engine::Impl::compileInRun(F&& compile) -> decltype(compile())
{
    if (!enclosing_)
        return compile(); // the host's own code
    if (!deadlineSet_)
        setDeadline(std::chrono::steady_clock::now());
    try {
        const CompileDeadline deadline(deadline_);
        return compile();
    } catch (const CompileDeadline::Passed&) {
        checkLimits(); // past the deadline: raises 9001 as any step would
        throw vbs::Error(err::ScriptTooLong);
    }
}

void Engine::Impl::addCode(std::u16string_view code, const size_t* hash)
{
    RunScope scope(*this);
    std::shared_ptr<const ast::Program> program = compileInRun([&] { return compileCode(code, hash); });
    if (std::find(programs_.begin(), programs_.end(), program) == programs_.end())
        programs_.push_back(program);
    linkProgram(program, nullptr);
    runProgram(program, nullptr);
    recordCode(program);
}

// ---- Impl: the kept setup

namespace {

// Names of up to eight units compared in two loads of each (overlapping
// where shorter): for them a call to memcmp costs more than the comparison.
template <class T>
T load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline bool sameText(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    const size_t bytes = a.size() * sizeof(char16_t);
    if (bytes > 16)
        return std::memcmp(a.data(), b.data(), bytes) == 0;
    const char* p = reinterpret_cast<const char*>(a.data());
    const char* q = reinterpret_cast<const char*>(b.data());
    if (bytes >= 8)
        return load<uint64_t>(p) == load<uint64_t>(q) && load<uint64_t>(p + bytes - 8) == load<uint64_t>(q + bytes - 8);
    if (bytes >= 4)
        return load<uint32_t>(p) == load<uint32_t>(q) && load<uint32_t>(p + bytes - 4) == load<uint32_t>(q + bytes - 4);
    return bytes == 0 || load<uint16_t>(p) == load<uint16_t>(q);
}

} // namespace

std::shared_ptr<const ast::Program> Engine::Impl::knownProgram(std::u16string_view code, size_t hash) noexcept
{
    Known(&set)[2] = known_[hash % std::size(known_)];
    for (int way = 0; way < 2; ++way) {
        if (set[way].program && set[way].hash == hash && sameText(set[way].program->source, code)) {
            if (way == 1)
                std::swap(set[0], set[1]);
            return set[0].program;
        }
    }
    return nullptr;
}

std::shared_ptr<const ast::Program> Engine::Impl::compileCode(std::u16string_view code, const size_t* hash)
{
    if (!hash)
        return compile(code, ParseMode{});
    if (std::shared_ptr<const ast::Program> known = knownProgram(code, *hash))
        return known;
    Known(&set)[2] = known_[*hash % std::size(known_)];
    std::shared_ptr<const ast::Program> program = compile(code, ParseMode{});
    set[1] = std::move(set[0]);
    set[0] = Known{*hash, program};
    return program;
}

bool Engine::Impl::keepSetup() noexcept
{
    if (runDepth_ != 0 || recording_ || !(replaying_ || setupIntact()))
        return false;
    replaying_ = true;
    replayed_ = 0;
    if (errObject_->number != 0 || !errObject_->description.empty() || !errObject_->source.empty() ||
        !errObject_->helpFile.empty() || errObject_->helpContext != 0 || errObject_->fromRaise)
        errObject_->clear();
    return true;
}

bool Engine::Impl::nextStepIs(std::u16string_view name, const ObjectRef& obj) noexcept
{
    if (!replaying_ || replayed_ >= setup_.size())
        return false;
    const SetupStep& step = setup_[replayed_];
    if (step.program || step.obj != obj || !sameText(step.name, name))
        return false;
    ++replayed_;
    return true;
}

bool Engine::Impl::nextStepIs(std::u16string_view code) noexcept
{
    if (!replaying_ || replayed_ >= setup_.size())
        return false;
    const SetupStep& step = setup_[replayed_];
    if (!step.program || !sameText(step.program->source, code))
        return false;
    ++replayed_;
    return true;
}

void Engine::Impl::fastReset()
{
    if (runDepth_ == 0) {
        if (recording_)
            endSetup();
        // Replaying, nothing has changed yet; else the run must have left
        // the setup as it was.
        if (replaying_ || setupIntact()) {
            replaying_ = true;
            replayed_ = 0;
            errObject_->clear();
            return;
        }
    }
    replaying_ = false;
    reset();
    setup_.clear();
    namesKey_ = 0;
    keptValid_ = false;
    recording_ = true;
}

// Only defineGlobal adds a global or changes what one is; the values of
// objects, procedures and classes are never written otherwise.
bool Engine::Impl::setupIntact() const
{
    return keptValid_ && !recording_ && globalDefs_ == keptDefs_ && !instances_ && memberObjects_.empty() &&
           retiredGlobals_.empty() && programs_.size() == keptPrograms_;
}

void Engine::Impl::endSetup()
{
    recording_ = false;
    keptValid_ = false;
    for (const Global& g : globals_)
        if (g.kind != Global::Kind::Object && g.kind != Global::Kind::Proc && g.kind != Global::Kind::Class)
            return;
    keptDefs_ = globalDefs_;
    keptPrograms_ = programs_.size();
    keptValid_ = true;
}

void Engine::Impl::diverge()
{
    replaying_ = false;
    setup_.resize(replayed_);
    if (replayed_ < namesCount_)
        namesKey_ = 0;
    reset();
    keptValid_ = false;
    recording_ = true;
    for (const SetupStep& step : setup_) {
        if (step.program) {
            programs_.push_back(step.program);
            linkProgram(step.program, nullptr);
        } else {
            addObject(step.sym, step.obj, false);
        }
    }
}

bool Engine::Impl::replayObject(std::u16string_view name, const ObjectRef& obj)
{
    if (!replaying_)
        return false;
    if (replayed_ < setup_.size()) {
        const SetupStep& step = setup_[replayed_];
        if (!step.program && step.obj == obj && step.name.size() == name.size() &&
            std::memcmp(step.name.data(), name.data(), name.size() * sizeof(char16_t)) == 0) {
            ++replayed_;
            return true;
        }
    }
    diverge();
    return false;
}

// Other code in place of the kept setup's last step, when it defines
// procedures of the same names in the same order as the kept code and
// nothing else: linked over the kept code's globals, it leaves the table of
// globals as a full reset and both steps would.
bool Engine::Impl::swapCode(std::u16string_view code, const size_t* hash)
{
    const auto pure = [](const ast::Program& p) {
        return p.body.empty() && p.vars.empty() && p.consts.empty() && p.classes.empty();
    };
    SetupStep& step = setup_[replayed_];
    if (!pure(*step.program) || programs_.size() != 1 || programs_[0] != step.program)
        return false;
    // Code found by the host's hash compiles nothing: no run to budget.
    std::shared_ptr<const ast::Program> program = hash ? knownProgram(code, *hash) : nullptr;
    if (!program) {
        try {
            RunScope scope(*this);
            program = compileInRun([&] { return compileCode(code, hash); });
        } catch (...) {
            // As after a full reset: the objects are there, no code.
            diverge();
            throw;
        }
    }
    if (!pure(*program) || program->procs.size() != step.program->procs.size())
        return false;
    for (size_t i = 0; i < program->procs.size(); ++i)
        if (program->procs[i]->name != step.program->procs[i]->name)
            return false;
    programs_[0] = program;
    linkProgram(program, nullptr);
    step.program = std::move(program);
    keptDefs_ = globalDefs_;
    ++replayed_;
    return true;
}

bool Engine::Impl::replayCode(std::u16string_view code, const size_t* hash)
{
    if (!replaying_)
        return false;
    if (replayed_ < setup_.size()) {
        const SetupStep& step = setup_[replayed_];
        if (step.program && step.program->source.size() == code.size() &&
            std::memcmp(step.program->source.data(), code.data(), code.size() * sizeof(char16_t)) == 0) {
            ++replayed_;
            return true;
        }
        if (step.program && replayed_ + 1 == setup_.size() && swapCode(code, hash))
            return true;
    }
    diverge();
    return false;
}

void Engine::Impl::recordObject(std::u16string_view name, Symbol sym, const ObjectRef& obj)
{
    if (recording_)
        setup_.push_back(SetupStep{std::u16string(name), sym, obj, nullptr});
}

// Only code that defines procedures and classes and runs nothing is a step
// that can be kept: a variable or a statement would hold or do what a
// replay cannot see.
void Engine::Impl::recordCode(const std::shared_ptr<const ast::Program>& program)
{
    if (!recording_)
        return;
    if (program->body.empty() && program->vars.empty() && program->consts.empty())
        setup_.push_back(SetupStep{{}, Symbol{}, nullptr, program});
    else
        breakSetup();
}

void Engine::Impl::breakSetup()
{
    recording_ = false;
    keptValid_ = false;
    setup_.clear();
    namesKey_ = 0;
}

Value Engine::Impl::run(std::u16string_view procedure, std::span<Value> args)
{
    leaveReplay();
    RunScope scope(*this);
    if (!lastProcName_ || !sameText(lastProcText_, procedure)) {
        lastProcName_ = intern(procedure);
        lastProcText_ = std::u16string(procedure);
    }
    const Symbol name = lastProcName_;
    const Global* g = findGlobal(name);
    if (!g || g->kind != Global::Kind::Proc)
        throw vbs::Error(35, namedErrorText(35, toUtf8(procedure)));
    // The procedure's program lives on in programs_ (or, after a Reset in
    // the run, in retiredPrograms_) until the outermost run ends.
    return callProc(g->proc, nullptr, nullptr, Args{nullptr, args});
}

Value Engine::Impl::eval(std::u16string_view expression)
{
    leaveReplay();
    RunScope scope(*this);
    std::shared_ptr<const ast::Program> program =
        compileInRun([&] { return compile(expression, ParseMode{true, false}); });
    return runProgram(program, nullptr);
}

// ---- the facade

namespace {

// Runs one facade call: any failure is recorded and raised as vbs::Error.
template <class F>
auto guarded(Engine::Impl& impl, LastError& last, std::u16string_view code, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (...) {
        // What failed may have changed the engine halfway: no setup to keep.
        if (impl.recording_)
            impl.breakSetup();
        vbs::Error e = Engine::Impl::asError(std::current_exception());
        last = LastError{};
        last.number = e.number();
        last.description = fromUtf8(e.description());
        last.source = fromUtf8(e.source().empty() ? std::string(runtimeErrorSource) : e.source());
        last.line = e.line;
        last.column = e.column;
        if (impl.annotated_)
            last.text = impl.errorText_;
        else if (e.line > 0)
            last.text = lineOf(code, e.line);
        impl.annotated_ = false;
        impl.errorText_.clear();
        if (e.source().empty()) {
            vbs::Error withSource(e.number(), e.description(), runtimeErrorSource);
            withSource.line = e.line;
            withSource.column = e.column;
            throw withSource;
        }
        throw e;
    }
}

} // namespace

Engine::Engine() : impl_(std::make_unique<Impl>(*this)) {}

Engine::~Engine() = default;

void Engine::Reset()
{
    // The kept setup needs no more than a few checks, which cannot fail.
    if (impl_->keepSetup())
        return;
    guarded(*impl_, lastError_, {}, [&] { impl_->fastReset(); });
}

void Engine::AddObject(std::u16string_view name, const ObjectRef& obj, bool addMembers)
{
    if (!addMembers && impl_->nextStepIs(name, obj))
        return;
    guarded(*impl_, lastError_, {}, [&] {
        if (!addMembers && impl_->replayObject(name, obj))
            return;
        if (impl_->replaying_)
            impl_->diverge();
        const Symbol sym = intern(name);
        impl_->addObject(sym, obj, addMembers);
        if (addMembers)
            impl_->breakSetup();
        else
            impl_->recordObject(name, sym, obj);
    });
}

uint64_t Engine::NewNamesKey()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void Engine::ResetWith(uint64_t namesKey, std::span<const NamedObject> objects)
{
    Impl& impl = *impl_;
    const size_t n = objects.size();
    if (namesKey != 0 && namesKey == impl.namesKey_ && n == impl.namesCount_ && impl.keepSetup()) {
        // The steps' names are the key's: only the objects can differ.
        size_t same = 0;
        while (same < n && impl.setup_[same].obj == objects[same].obj)
            ++same;
        if (same == n) {
            impl.replayed_ = n;
            return;
        }
        // Replaying from the first step, as after a Reset.
    } else {
        Reset();
    }
    for (const NamedObject& o : objects)
        AddObject(o.name, o.obj);
    // Where the setup now begins with these steps, the key stands for their names.
    if (namesKey == 0 || !(impl.recording_ || impl.replaying_) || impl.setup_.size() < n)
        return;
    for (size_t k = 0; k < n; ++k) {
        const Impl::SetupStep& step = impl.setup_[k];
        if (step.program || step.obj != objects[k].obj || !sameText(step.name, objects[k].name))
            return;
    }
    impl.namesKey_ = namesKey;
    impl.namesCount_ = n;
}

void Engine::AddCode(std::u16string_view code)
{
    if (impl_->nextStepIs(code))
        return;
    guarded(*impl_, lastError_, code, [&] {
        if (!impl_->replayCode(code, nullptr))
            impl_->addCode(code);
    });
}

void Engine::AddCode(std::u16string_view code, size_t hash)
{
    if (impl_->nextStepIs(code))
        return;
    guarded(*impl_, lastError_, code, [&] {
        if (!impl_->replayCode(code, &hash))
            impl_->addCode(code, &hash);
    });
}

Value Engine::Run(std::u16string_view procedure, std::vector<Value> args)
{
    return guarded(*impl_, lastError_, {}, [&] { return impl_->run(procedure, std::span<Value>(args)); });
}

Value Engine::Call(std::u16string_view procedure, std::span<const Value> args)
{
    // The arguments are only read: callProc copies them into the frame.
    const std::span<Value> values(const_cast<Value*>(args.data()), args.size());
    return guarded(*impl_, lastError_, {}, [&] { return impl_->run(procedure, values); });
}

Value Engine::Eval(std::u16string_view expression)
{
    return guarded(*impl_, lastError_, expression, [&] { return impl_->eval(expression); });
}

void Engine::ExecuteStatement(std::u16string_view code)
{
    guarded(*impl_, lastError_, code, [&] {
        impl_->leaveReplay();
        impl_->addCode(code);
    });
}

size_t Engine::MemoryInUse() const
{
    return size_t(impl_->memory_->used());
}

std::u16string Engine::EchoText(const Value& value)
{
    return guarded(*impl_, lastError_, {}, [&] {
        impl_->leaveReplay();
        Impl::RunScope scope(*impl_);
        return impl_->echoText(value);
    });
}

} // namespace vbs

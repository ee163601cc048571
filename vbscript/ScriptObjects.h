#pragma once
// The objects the engine itself makes: instances of script classes, the Err
// object and the procedure references of GetRef. All are vbs::Objects, so
// a host that receives one can call it like any other object.

#include <memory>
#include <string>
#include <vector>

#include "vbscript/Ast.h"
#include "vbscript/Interpreter.h"
#include "vbscript/Object.h"

namespace vbs {

// What Engine::Impl::releaseUnreachable notes of an instance or array.
struct GcNode {
    const std::vector<Value>* contents = nullptr;
    long outside = 0;     // references from outside the instances and arrays seen
    bool isInstance = false;
    bool scanned = false;
    bool reached = false; // from outside
    bool front = false;   // from outside, not through an instance
};

// An instance of a script Class. Its last reference going away runs
// Class_Terminate (see InstanceDeleter).
class Instance final : public Object {
public:
    Instance(const ast::ClassDecl* cls, std::shared_ptr<const ast::Program> program, std::weak_ptr<LifeToken> engine);
    ~Instance() override;

    std::u16string typeName() const override;
    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override;
    bool hasMember(Symbol member) const override;

    const ast::ClassDecl* cls;
    std::shared_ptr<const ast::Program> program; // keeps the class's code alive
    std::vector<Value> fields;
    std::weak_ptr<LifeToken> engine;
    bool terminated = false;
    MemoryCharge charge;
    // The engine's list of the instances it made that are alive, so Reset
    // and teardown find those only cycles hold (liveHead is null once the
    // engine is gone).
    Instance** liveHead = nullptr;
    Instance* prevLive = nullptr;
    Instance* nextLive = nullptr;
    GcNode gc;
};

struct InstanceDeleter {
    void operator()(Instance* p) const noexcept;
};

// Err: Number (the default member), Description, Source, HelpFile,
// HelpContext, Raise, Clear.
class ErrObject final : public Object {
public:
    ErrObject() { engineOwn_ = true; }
    std::u16string typeName() const override { return u"ErrObject"; }
    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override;

    void clear();
    void set(const Error& e);

    int32_t number = 0;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;
    int32_t helpContext = 0;
    bool fromRaise = false; // description and source were given by Raise

private:
    bool raising_ = false;  // Raise threw: set() of that error keeps fromRaise
    int32_t raisedNumber_ = 0;
};

// What GetRef returns: calling its default member calls the procedure.
class ProcRef final : public Object {
public:
    ProcRef(const ast::ProcDecl* proc, std::shared_ptr<const ast::Program> program, std::weak_ptr<LifeToken> engine)
        : proc_(proc), program_(std::move(program)), engine_(std::move(engine))
    {
        charge_.set(sizeof(ProcRef) + 48); // GetRef in a loop makes one each time
    }

    std::u16string typeName() const override { return u"Object"; }
    Value invoke(Symbol member, Invoke kind, std::span<Value> args) override;

private:
    const ast::ProcDecl* proc_;
    std::shared_ptr<const ast::Program> program_;
    std::weak_ptr<LifeToken> engine_;
    MemoryCharge charge_;
};

} // namespace vbs

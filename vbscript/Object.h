#pragma once
// The host-object interface. Everything a script reaches by name that is not
// its own variable is an Object: our QObjects through the bridge, script class
// instances, the Err object.

#include <span>
#include <string>
#include <vector>

#include "vbscript/Symbol.h"
#include "vbscript/Value.h"

namespace vbs {

enum class Invoke {
    Get,    // x = obj.Member(args)   (also a call used as a value)
    Let,    // obj.Member(args) = value   (value is the last argument)
    Set,    // Set obj.Member(args) = object   (object is the last argument)
    Call,   // obj.Member args   (statement call, result ignored)
};

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The TypeName of the object.
    virtual std::u16string typeName() const = 0;

    // Invokes a member by name (member.id == 0: the default member). Raises
    // vbs::Error (438 for an unknown member, 450 for a wrong argument count);
    // arguments may be written back for ByRef parameters.
    virtual Value invoke(Symbol member, Invoke kind, std::span<Value> args) = 0;

    // Whether the object has a member of that name (for With, Eval of names).
    virtual bool hasMember(Symbol member) const { (void)member; return true; }

    // For Each: fills the elements and returns true, or false when the object
    // is not a collection (error 451).
    virtual bool enumerate(std::vector<Value>& out) { (void)out; return false; }

    // Identity for Is: two references to the same host thing compare equal
    // even when the bridge made two wrappers.
    virtual const void* identity() const { return this; }

    // False for the engine's own objects (Err, RegExp and its matches): a
    // call to one runs no host code, so the engine reads no clock after it.
    bool runsHostCode() const noexcept { return !engineOwn_; }

protected:
    bool engineOwn_ = false;
};

// Raises 438 for an unknown member in the engine's words, "Object doesn't
// support this property or method: 'X'", for host objects as for the engine.
[[noreturn]] void raiseNoSuchMember(Symbol member);

} // namespace vbs

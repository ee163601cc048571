#include "vbscript/ScriptObjects.h"

#include "vbscript/Convert.h"
#include "vbscript/Error.h"

namespace vbs {

// ---- Instance

Instance::Instance(const ast::ClassDecl* c, std::shared_ptr<const ast::Program> p, std::weak_ptr<LifeToken> e)
    : cls(c), program(std::move(p)), engine(std::move(e))
{
}

Instance::~Instance()
{
    if (!liveHead)
        return;
    if (prevLive)
        prevLive->nextLive = nextLive;
    else
        *liveHead = nextLive;
    if (nextLive)
        nextLive->prevLive = prevLive;
}

std::u16string Instance::typeName() const
{
    return cls->spelling.empty() ? symbolName(cls->name) : cls->spelling;
}

bool Instance::hasMember(Symbol member) const
{
    const int32_t m = cls->find(member);
    return m >= 0 && cls->members[size_t(m)].isPublic;
}

// A call from the host (or from another engine): a top-level run of its own.
Value Instance::invoke(Symbol member, Invoke kind, std::span<Value> args)
{
    const std::shared_ptr<LifeToken> token = engine.lock();
    if (!token || !token->impl)
        throw Error(err::ObjectRequired, "Object required (its script engine is gone)");
    Engine::Impl& impl = *token->impl;
    Engine::Impl::RunScope scope(impl);
    const ObjectRef self = shared_from_this();
    try {
        return impl.invokeInstance(this, self, member, kind, Args{nullptr, args});
    } catch (...) {
        impl.annotated_ = false; // the error now belongs to the host's caller
        throw Engine::Impl::asError(std::current_exception());
    }
}

// The last reference is gone: run Class_Terminate with a fresh reference
// (the script may even keep it), then free the instance when that goes too.
void InstanceDeleter::operator()(Instance* p) const noexcept
{
    if (!p->terminated && p->cls->terminate) {
        p->terminated = true;
        const std::shared_ptr<LifeToken> token = p->engine.lock();
        if (token && token->impl && !token->impl->shuttingDown_) {
            try {
                ObjectRef self(p, InstanceDeleter{});
                token->impl->runTerminate(p, self);
            } catch (...) {
                // Out of memory for the reference: nothing more to run.
            }
            return; // self's release deleted p, or will
        }
    }
    delete p;
}

// ---- Err

namespace {

struct ErrNames {
    Symbol number = intern(std::string_view("Number"));
    Symbol description = intern(std::string_view("Description"));
    Symbol source = intern(std::string_view("Source"));
    Symbol helpFile = intern(std::string_view("HelpFile"));
    Symbol helpContext = intern(std::string_view("HelpContext"));
    Symbol raise = intern(std::string_view("Raise"));
    Symbol clear = intern(std::string_view("Clear"));
};

const ErrNames& errNames()
{
    static const ErrNames n;
    return n;
}

// The system's HRESULTs that VBScript reports as one of its own errors.
int32_t vbscriptNumberOf(uint32_t hresult)
{
    switch (hresult) {
    case 0x80004001u: return 445; // E_NOTIMPL
    case 0x80004002u: return 430; // E_NOINTERFACE
    case 0x80004005u: return 5;   // E_FAIL
    case 0x8007000Eu: return 7;   // E_OUTOFMEMORY
    case 0x80070057u: return 5;   // E_INVALIDARG
    case 0x80070005u: return 70;  // E_ACCESSDENIED
    case 0x80070002u: return 53;  // file not found
    case 0x80070003u: return 76;  // path not found
    case 0x80020003u: return 438; // DISP_E_MEMBERNOTFOUND
    case 0x80020006u: return 438; // DISP_E_UNKNOWNNAME
    case 0x80020005u: return 13;  // DISP_E_TYPEMISMATCH
    case 0x8002000Au: return 6;   // DISP_E_OVERFLOW
    case 0x8002000Bu: return 9;   // DISP_E_BADINDEX
    case 0x8002000Du: return 10;  // DISP_E_ARRAYISLOCKED
    case 0x8002000Eu: return 450; // DISP_E_BADPARAMCOUNT
    case 0x8002000Fu: return 449; // DISP_E_PARAMNOTOPTIONAL
    case 0x80020008u: return 458; // DISP_E_BADVARTYPE
    case 0x80040154u: return 429; // REGDB_E_CLASSNOTREG
    default: return 0;
    }
}

// The number Err.Raise reports: VBScript's own HRESULTs (&H800A....) as
// their low word, the system's it knows as its number for them, 0 and
// numbers above 65535 as 5.
int32_t raisedNumber(const Value& v)
{
    const double d = toDouble(v);
    if (d < -2147483648.0 || d > 4294967295.0)
        throw Error(err::Overflow);
    int64_t n = int64_t(roundHalfEven(d));
    if (n > 2147483647)
        n -= 4294967296LL; // &H800A0005 written as a positive Double
    if (n == 0 || n > 65535)
        return err::InvalidCall;
    if (n < 0 && (uint32_t(n) & 0xFFFF0000u) == 0x800A0000u)
        return int32_t(uint32_t(n) & 0xFFFFu);
    if (const int32_t own = n < 0 ? vbscriptNumberOf(uint32_t(n)) : 0)
        return own;
    return int32_t(n);
}

} // namespace

void ErrObject::clear()
{
    number = 0;
    description.clear();
    source.clear();
    helpFile.clear();
    helpContext = 0;
    fromRaise = false;
}

namespace {

// Err.Description is the standard text alone: the engine's reports say what
// an error is about ("Type mismatch: 'CInt'", "Syntax error in regular
// expression: back-references (\1) are not supported"), VBScript's Err does
// not. A description that Err.Raise was given stays as it was.
std::u16string errDescription(const Error& e, bool raised)
{
    const std::string& text = e.description();
    const std::string standard = errorText(e.number());
    if (!raised && !standard.empty() && text.size() > standard.size() + 2 &&
        text.compare(0, standard.size(), standard) == 0 && text.compare(standard.size(), 2, ": ") == 0)
        return fromUtf8(standard);
    return fromUtf8(text);
}

} // namespace

void ErrObject::set(const Error& e)
{
    number = e.number();
    fromRaise = raising_ && e.number() == raisedNumber_;
    description = errDescription(e, fromRaise);
    source = fromUtf8(e.source().empty() ? std::string(runtimeErrorSource) : e.source());
    if (!fromRaise) {
        // A new error has no help topic of its own.
        helpFile.clear();
        helpContext = 0;
    }
    raising_ = false;
}

Value ErrObject::invoke(Symbol member, Invoke kind, std::span<Value> args)
{
    const ErrNames& n = errNames();
    const bool put = kind == Invoke::Let;
    const auto value = [&]() -> const Value& {
        if (args.empty())
            throw Error(err::WrongArgumentCount);
        return args.back();
    };
    if (!member || member == n.number) {
        if (put) {
            number = toLong(value());
            return Value();
        }
        if (!args.empty())
            throw Error(err::WrongArgumentCount);
        return Value::long_(number);
    }
    if (member == n.description || member == n.source || member == n.helpFile) {
        std::u16string& field = member == n.description ? description : member == n.source ? source : helpFile;
        if (put) {
            field = toString(value());
            return Value();
        }
        return Value::string(field);
    }
    if (member == n.helpContext) {
        if (put) {
            helpContext = toLong(value());
            return Value();
        }
        return Value::long_(helpContext);
    }
    if (member == n.clear) {
        clear();
        return Value();
    }
    if (member == n.raise) {
        if (args.empty() || args.size() > 5)
            throw Error(err::WrongArgumentCount);
        // An argument left out (Err.Raise n, , "text") arrives as the
        // Error value; it counts as not given, like an Empty one.
        const auto given = [&](size_t i) {
            return i < args.size() && !args[i].isEmpty() && args[i].type() != Type::Error;
        };
        if (!given(0) && !args[0].isEmpty())
            throw Error(err::WrongArgumentCount);
        const int32_t num = raisedNumber(args[0]);
        std::u16string src = given(1) ? toString(args[1])
                             : (fromRaise && !source.empty() ? source : fromUtf8(runtimeErrorSource));
        std::u16string desc;
        if (given(2)) {
            desc = toString(args[2]);
        } else if (fromRaise && !description.empty()) {
            desc = description;
        } else {
            desc = fromUtf8(errorText(num));
            if (desc.empty())
                desc = u"Unknown runtime error";
        }
        if (given(3))
            helpFile = toString(args[3]);
        if (given(4))
            helpContext = toLong(args[4]);
        raising_ = true;
        raisedNumber_ = num;
        throw Error(num, toUtf8(desc), toUtf8(src));
    }
    raiseNoSuchMember(member);
}

// ---- GetRef

Value ProcRef::invoke(Symbol member, Invoke kind, std::span<Value> args)
{
    (void)kind;
    if (member)
        raiseNoSuchMember(member);
    const std::shared_ptr<LifeToken> token = engine_.lock();
    if (!token || !token->impl)
        throw Error(err::ObjectRequired, "Object required (its script engine is gone)");
    Engine::Impl& impl = *token->impl;
    Engine::Impl::RunScope scope(impl);
    try {
        return impl.callProc(proc_, nullptr, nullptr, Args{nullptr, args});
    } catch (...) {
        impl.annotated_ = false; // the error now belongs to the host's caller
        throw Engine::Impl::asError(std::current_exception());
    }
}

} // namespace vbs

// Placeholder bodies so the engine links while the built-ins are written.
#include "vbscript/Builtins.h"

namespace vbs {
const Builtin* findBuiltin(Symbol) { return nullptr; }
bool findConstant(Symbol, Value&) { return false; }
} // namespace vbs

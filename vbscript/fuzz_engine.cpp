// libFuzzer target for the whole engine: compiles and runs the input with
// the program's limits, then calls what it defined and resets the engine.
// Nothing but vbs::Error may come out, and nothing may crash. Built by
// tests/vbscript/fuzz/run.sh.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vbscript/Compiler.h"
#include "vbscript/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string source = vbs::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    // The program's own limits: what a hostile game type meets in the game.
    vbs::Engine engine;
    engine.ui.echo = [](const std::u16string&) {};
    try {
        engine.AddCode(source);
    } catch (const vbs::Error&) {
    }
    try {
        engine.Run(u"Value", {vbs::Value::integer(1)});
    } catch (const vbs::Error&) {
    }
    try {
        engine.Eval(source);
    } catch (const vbs::Error&) {
    }
    engine.Reset();
    if (vbs::compileCacheSize() > 512)
        vbs::clearCompileCache();
    return 0;
}

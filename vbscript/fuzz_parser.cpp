// libFuzzer target for the lexer and parser: any input either compiles or
// raises vbs::Error, in each of the four modes. Built by
// tests/vbscript/fuzz/run.sh, not part of the library.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vbscript/Error.h"
#include "vbscript/Parser.h"
#include "vbscript/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string source = vbs::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int mode = 0; mode < 4; ++mode) {
        try {
            vbs::parseProgram(source, vbs::ParseMode{(mode & 1) != 0, (mode & 2) != 0});
        } catch (const vbs::Error&) {
        }
    }
    return 0;
}

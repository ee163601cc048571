#pragma once
// Compile once, run many times: compiled programs are cached by their
// source text and mode, process-wide, so every Execute of code seen before
// costs a hash lookup instead of a parse. Everything runs on one thread.

#include <cstddef>
#include <memory>
#include <string_view>

#include "vbscript/Ast.h"
#include "vbscript/Parser.h"

namespace vbs {

// The program of the text, compiled now or taken from the cache. A text
// that does not compile raises its compile error (and that is cached too).
std::shared_ptr<const ast::Program> compile(std::u16string_view source, ParseMode mode);

// For tests and tools.
void clearCompileCache();
size_t compileCacheSize();

} // namespace vbs

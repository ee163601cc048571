#pragma once
// Interned names. Member and variable names are folded and interned when code
// is compiled, so a call looks up a small integer rather than hashing text.

#include <cstdint>
#include <string>
#include <string_view>

namespace vbs {

struct Symbol {
    uint32_t id = 0; // 0: no name (the default member)
    bool operator==(const Symbol&) const = default;
    explicit operator bool() const { return id != 0; }
};

// The symbol of a name, without regard to case. Thread-safe.
Symbol intern(std::u16string_view name);
Symbol intern(std::string_view utf8Name);
// The name as it was first written.
const std::u16string& symbolName(Symbol s);
// The folded (lower-case) name.
const std::u16string& symbolFolded(Symbol s);

} // namespace vbs

template <>
struct std::hash<vbs::Symbol> {
    size_t operator()(vbs::Symbol s) const noexcept { return s.id; }
};

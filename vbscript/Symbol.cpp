#include "vbscript/Symbol.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "vbscript/Value.h"

namespace vbs {

namespace {

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
    size_t operator()(const std::u16string& s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};

struct Table {
    std::mutex mutex;
    std::unordered_map<std::u16string, uint32_t, ViewHash, std::equal_to<>> ids; // folded name -> id
    std::deque<std::u16string> names{u""};            // by id; deque keeps references stable
    std::deque<std::u16string> folded{u""};
};

Table& table()
{
    static Table t;
    return t;
}

char16_t foldChar(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char16_t(c + 32);
    return c;
}

} // namespace

namespace {

// The last names looked up on this thread, by exact spelling: the facade
// looks up the same few names ("Game", "Value") for every Execute.
struct RecentNames {
    static constexpr size_t kSize = 8;
    static constexpr size_t kMaxLength = 24;
    char16_t text[kSize][kMaxLength];
    uint8_t length[kSize] = {};
    uint32_t id[kSize] = {};
    size_t next = 0;

    uint32_t find(std::u16string_view name) const
    {
        for (size_t i = 0; i < kSize; ++i)
            if (id[i] && length[i] == name.size() && std::equal(name.begin(), name.end(), text[i]))
                return id[i];
        return 0;
    }
    void add(std::u16string_view name, uint32_t symbol)
    {
        if (name.size() > kMaxLength)
            return;
        std::copy(name.begin(), name.end(), text[next]);
        length[next] = uint8_t(name.size());
        id[next] = symbol;
        next = (next + 1) % kSize;
    }
};

thread_local RecentNames recent;

Symbol internNew(std::u16string_view name);

} // namespace

Symbol intern(std::u16string_view name)
{
    if (const uint32_t id = recent.find(name))
        return Symbol{id};
    const Symbol s = internNew(name);
    recent.add(name, s.id);
    return s;
}

namespace {

Symbol internNew(std::u16string_view name)
{
    // Names are short: fold into a buffer on the stack so a lookup of a
    // known name does not allocate.
    char16_t buffer[64];
    std::u16string longKey;
    std::u16string_view key;
    if (name.size() <= std::size(buffer)) {
        for (size_t i = 0; i < name.size(); ++i)
            buffer[i] = foldChar(name[i]);
        key = std::u16string_view(buffer, name.size());
    } else {
        longKey = foldCase(name);
        key = longKey;
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(key);
    if (it != t.ids.end())
        return Symbol{it->second};
    const uint32_t id = uint32_t(t.names.size());
    t.names.emplace_back(name);
    t.folded.emplace_back(key);
    t.ids.emplace(std::u16string(key), id);
    return Symbol{id};
}

} // namespace

Symbol intern(std::string_view utf8Name)
{
    return intern(fromUtf8(utf8Name));
}

const std::u16string& symbolName(Symbol s)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return s.id < t.names.size() ? t.names[s.id] : t.names[0];
}

const std::u16string& symbolFolded(Symbol s)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return s.id < t.folded.size() ? t.folded[s.id] : t.folded[0];
}

} // namespace vbs

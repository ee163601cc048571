#include "vbscript/Symbol.h"

#include <deque>
#include <mutex>
#include <unordered_map>

#include "vbscript/Value.h"

namespace vbs {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<std::u16string, uint32_t> ids; // folded name -> id
    std::deque<std::u16string> names{u""};            // by id; deque keeps references stable
    std::deque<std::u16string> folded{u""};
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

Symbol intern(std::u16string_view name)
{
    Table& t = table();
    std::u16string key = foldCase(name);
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(key);
    if (it != t.ids.end())
        return Symbol{it->second};
    const uint32_t id = uint32_t(t.names.size());
    t.names.emplace_back(name);
    t.folded.push_back(key);
    t.ids.emplace(std::move(key), id);
    return Symbol{id};
}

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

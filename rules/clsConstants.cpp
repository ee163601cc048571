/*
 * Presents a language pack's constants as a read-only collection, looked up by name or position or
 * copied out as one array. Nothing is cached: each call asks the pack for its key list, whose
 * order sets the positions.
 */
#include "rules/clsConstants.h"

#include <memory>

#include "rules/clsLanguage.h"
#include "support/Text.h"
#include "support/modKeys.h"
#include "vbscript/Error.h"

// The pack is also the QObject parent, so it deletes this object with itself.
clsConstants::clsConstants(clsLanguage* pack) : QObject(pack), pack_(pack) {}

int clsConstants::Count() const
{
    return pack_ ? int(pack_->ConstantKeys().size()) : 0;
}

namespace {

// As a collection's keys: a text is always a key, even one that reads as a
// number; any other value, a date too, is a 1-based position.
constexpr modKeys::Rule ConstantKeys{
    .base = 1,
    .texts = modKeys::Texts::Names,
    .empty = modKeys::Reading::Number,
    .null = modKeys::Reading::None,
    .boolean = modKeys::Reading::Number,
    .number = modKeys::Reading::Number,
    .date = modKeys::Reading::Number,
    .object = modKeys::Reading::None,
    .limit = INT32_MAX,
    .outside = -1,
};

} // namespace

vbs::Value clsConstants::Item(const vbs::Value& Key) const
{
    const QStringList keys = pack_ ? pack_->ConstantKeys() : QStringList();
    const modKeys::Key key = modKeys::read(Key, ConstantKeys);
    if (key.isName() && pack_ && pack_->HasConstant(key.name))
        return pack_->ConstantValue(key.name);
    // Position 1 arrives as index 0; with three keys, position 4 gives index 3 and fails. Without
    // a pack the list is empty, so pack_ is not dereferenced.
    if (key.isPosition() && key.index >= 0 && key.index < keys.size())
        return pack_->ConstantValue(keys.at(key.index));
    // An unknown name ends here too, without being tried as a position.
    nelvo::raise(vbs::err::InvalidCall, QStringLiteral("clsLanguage.Constant"),
                 nelvo::errorText(vbs::err::InvalidCall, QStringLiteral("no language constant with this key")));
}

vbs::Value clsConstants::Items() const
{
    auto a = std::make_shared<vbs::ArrayData>();
    const QStringList keys = pack_ ? pack_->ConstantKeys() : QStringList();
    a->dims.push_back(vbs::Dimension{0, int32_t(keys.size())});
    // One element per key, matching the dimension set above.
    for (const QString& key : keys)
        a->elems.push_back(pack_->ConstantValue(key));
    return vbs::Value::array(std::move(a));
}

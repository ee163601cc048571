#include "rules/clsConstants.h"

#include <cmath>
#include <memory>

#include "rules/clsLanguage.h"
#include "support/Text.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"

clsConstants::clsConstants(clsLanguage* pack) : QObject(pack), pack_(pack) {}

int clsConstants::Count() const
{
    return pack_ ? int(pack_->ConstantKeys().size()) : 0;
}

vbs::Value clsConstants::Item(const vbs::Value& Key) const
{
    const QStringList keys = pack_ ? pack_->ConstantKeys() : QStringList();
    if (Key.isString()) {
        const QString key = QString::fromStdU16String(Key.asString());
        if (pack_ && pack_->HasConstant(key))
            return pack_->ConstantValue(key);
    } else if (!Key.isObject() && !Key.isArray() && !Key.isNull()) {
        double n = 0;
        try {
            n = vbs::toDouble(Key);
        } catch (const vbs::Error&) {
            n = 0;
        }
        const double p = std::nearbyint(n);
        if (p >= 1 && p <= double(keys.size()))
            return pack_->ConstantValue(keys.at(int(p) - 1));
    }
    nelvo::raise(vbs::err::InvalidCall, QStringLiteral("clsLanguage.Constant"),
                 QStringLiteral("Invalid procedure call or argument: no language constant with this key"));
}

vbs::Value clsConstants::Items() const
{
    auto a = std::make_shared<vbs::ArrayData>();
    const QStringList keys = pack_ ? pack_->ConstantKeys() : QStringList();
    a->dims.push_back(vbs::Dimension{0, int32_t(keys.size())});
    for (const QString& key : keys)
        a->elems.push_back(pack_->ConstantValue(key));
    return vbs::Value::array(std::move(a));
}

#include "rules/clsType.h"

#include "support/ScriptAccess.h"

#include <QFileInfo>

#include "rules/clsBridge.h"
#include "rules/clsScript.h"
#include "rules/clsScriptProvider.h"
#include "rules/clsTypeFile.h"
#include "rules/clsVector.h"
#include "support/ScriptCaps.h"
#include "support/Text.h"
#include "support/modKeys.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"

namespace {

// Entry keys: texts that IsNumeric takes are positions, and a date names the
// entry its text spells.
constexpr modKeys::Rule EntryKeys{
    .base = 0,
    .texts = modKeys::Texts::ScriptNumbers,
    .empty = modKeys::Reading::Number,
    .null = modKeys::Reading::None,
    .boolean = modKeys::Reading::Number,
    .number = modKeys::Reading::Number,
    .date = modKeys::Reading::Name,
    .object = modKeys::Reading::None,
    .limit = INT32_MAX,
    .outside = -1,
};

// What a script may store in an entry.
void checkEntryName(qsizetype size, const QString& source)
{
    nelvo::checkScriptCap(size, nelvo::caps::EntryName, "characters in an entry's name", source);
}

void checkEntryCode(qsizetype size, const QString& source)
{
    nelvo::checkScriptCap(size, nelvo::caps::EntryCode, "characters in an entry's code", source);
}

void checkEntryCount(qsizetype count, const QString& source)
{
    nelvo::checkScriptCap(count, nelvo::caps::TypeEntries, "entries in a game type", source);
}

vbs::Value keyValue(const QVariant& Index)
{
    try {
        return clsBridge::toValue(Index);
    } catch (const vbs::Error&) {
        return vbs::Value::null(); // a key of a type scripts do not know is no entry
    }
}

// The dice as the vector's Source.
vbs::Value diceValue(const QVariant& DiceArray)
{
    if (DiceArray.metaType() == QMetaType::fromType<QVariantList>() && DiceArray.toList().size() == 7) {
        const QVariantList list = DiceArray.toList();
        auto a = std::make_shared<vbs::ArrayData>();
        a->dims.push_back(vbs::Dimension{1, 6});
        for (int f = 1; f <= 6; ++f)
            a->elems.push_back(clsBridge::toValue(list[f]));
        return vbs::Value::array(std::move(a));
    }
    return clsBridge::toValue(DiceArray);
}

} // namespace

clsType::clsType(QObject* parent) : QObject(parent) {}

clsType::~clsType() = default;

int clsType::ResolveIndex(const QVariant& Index) const
{
    // What a text stands for depends only on the text and the entries' names.
    const bool text = Index.metaType() == QMetaType::fromType<QString>();
    if (text) {
        const auto known = textKeys_.constFind(*static_cast<const QString*>(Index.constData()));
        if (known != textKeys_.cend())
            return *known;
    }
    const modKeys::Key key = modKeys::read(keyValue(Index), EntryKeys);
    const int position = key.isPosition() ? key.index : key.isName() ? FindType(key.name) : -1;
    if (text) {
        // Scripts may look up any number of texts that name nothing.
        constexpr qsizetype MaxTextKeys = 1024;
        if (textKeys_.size() >= MaxTextKeys)
            textKeys_.clear();
        textKeys_.insert(*static_cast<const QString*>(Index.constData()), position);
    }
    return position;
}

int clsType::FindType(const QString& name) const
{
    // Names that differ in length never match (the comparison folds one
    // unit at a time), and the length is much cheaper to compare.
    for (int i = 0; i < records_.size(); ++i)
        if (records_[i].name.size() == name.size() && records_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const GameRecord* clsType::record(const QVariant& Index) const
{
    const int i = ResolveIndex(Index);
    return IsGame(i) ? &records_[i] : nullptr;
}

GameRecord* clsType::record(const QVariant& Index)
{
    const int i = ResolveIndex(Index);
    return IsGame(i) ? &records_[i] : nullptr;
}

int clsType::GameRegion(const QVariant& Index) const
{
    const GameRecord* r = record(Index);
    return r ? r->region : 0;
}

void clsType::setGameRegion(const QVariant& Index, int value)
{
    if (GameRecord* r = record(Index))
        r->region = value;
}

QString clsType::GameName(const QVariant& Index) const
{
    const GameRecord* r = record(Index);
    return r ? r->name : QString();
}

void clsType::setGameName(const QVariant& Index, const QString& value)
{
    if (GameRecord* r = record(Index)) {
        checkEntryName(value.size(), QStringLiteral("clsType.GameName"));
        r->name = value;
        entriesChanged();
    }
}

QString clsType::GameCode(const QVariant& Index) const
{
    const GameRecord* r = record(Index);
    return r ? r->code : QString();
}

void clsType::setGameCode(const QVariant& Index, const QString& value)
{
    if (GameRecord* r = record(Index)) {
        checkEntryCode(value.size(), QStringLiteral("clsType.GameCode"));
        r->code = value;
    }
}

int clsType::AddType(int lngRegion, const QString& Name, const QString& Code, const QVariant& Index)
{
    int position = GameCount();
    if (Index.isValid()) {
        const modKeys::Key key = modKeys::read(keyValue(Index), EntryKeys);
        if (!key.isPosition() || key.number >= 0) // a negative number (or NaN) appends
            position = ResolveIndex(Index);
    }
    if (position < 0 || position > GameCount())
        return 0;
    const QString source = QStringLiteral("clsType.AddType");
    checkEntryCount(GameCount() + 1, source);
    checkEntryName(Name.size(), source);
    checkEntryCode(Code.size(), source);
    records_.insert(position, GameRecord{lngRegion, Name, Code});
    entriesChanged();
    return position;
}

void clsType::RemoveType(const QVariant& Index)
{
    const int i = ResolveIndex(Index);
    if (IsGame(i)) {
        records_.removeAt(i);
        entriesChanged();
    }
    if (records_.isEmpty())
        records_.squeeze();
}

void clsType::ClearGames()
{
    records_.clear();
    entriesChanged();
}

clsScript* clsType::script() const
{
    QObject* game = parentGame_.data();
    if (!game)
        return nullptr;
    // A Parent destroyed since leaves parentGame_ null, and setParentGame
    // forgets the provider, so one at the same address is never taken for it.
    if (game != providerOf_) {
        provider_ = dynamic_cast<clsScriptProvider*>(game);
        providerOf_ = game;
    }
    return provider_ ? provider_->Script() : nullptr;
}

int clsType::CalulateValue(const QVariant& Index, const QVariant& DiceArray)
{
    vbs::Value dice;
    try {
        dice = diceValue(DiceArray);
    } catch (const vbs::Error&) {
        dice = {};
    }
    return CalulateValue(Index, dice);
}

int clsType::CalulateValue(const QVariant& Index, const DiceCounts& Dice)
{
    return CalulateValue(Index, clsVector::DiceArray(Dice));
}

int clsType::CalulateValue(const QVariant& Index, const vbs::Value& DiceArray)
{
    const GameRecord* r = record(Index);
    if (!r)
        return 0;
    clsScript* host = script();
    if (!host)
        nelvo::raise(vbs::err::ObjectNotSet, QStringLiteral("clsType.CalulateValue"),
                     QStringLiteral("The game type has no Parent with a script host"));
    const clsVector::Lease vector(DiceArray, host->hostGame(), host->hostForm(), host->hostNet());

    const QString name = r->name; // the code may change the entry list
    const vbs::Value result = host->Execute(r->code, vector.value());
    if (host->lastError().number != 0)
        return 0;
    try {
        return vbs::toLong(result);
    } catch (const vbs::Error& e) {
        host->reportFailure(e.number(),
                            QStringLiteral("The value of '%1' is not a whole number of the 32-bit range: %2")
                                .arg(name, QString::fromStdString(e.description())),
                            QStringLiteral("clsType.CalulateValue"));
        return 0;
    }
}

void clsType::LoadData(const QString& sFile)
{
    nelvo::checkScriptPath(sFile, QStringLiteral("clsType.LoadData"));
    fileName_ = sFile;
    if (!QFileInfo::exists(sFile))
        return;
    const QString source = QStringLiteral("clsType.LoadData");
    const QList<GameTypeEntry> entries = clsTypeFile::read(sFile);
    // The whole file or nothing: the old entries stay when one goes over.
    checkEntryCount(entries.size(), source);
    QList<GameRecord> loaded;
    loaded.reserve(entries.size());
    for (const GameTypeEntry& e : entries) {
        loaded.append(GameRecord{e.region, nelvo::decodeText(e.name), nelvo::decodeText(e.code)});
        checkEntryName(loaded.last().name.size(), source);
        checkEntryCode(loaded.last().code.size(), source);
    }
    records_ = std::move(loaded);
    entriesChanged();
}

void clsType::SaveData(const QString& sFile) const
{
    const QString source = QStringLiteral("clsType.SaveData");
    QList<GameTypeEntry> entries;
    entries.reserve(records_.size());
    for (const GameRecord& r : records_)
        entries.append(GameTypeEntry{r.region, nelvo::encodeText(r.name), nelvo::encodeText(r.code)});
    nelvo::checkScriptWrite(sFile, clsTypeFile::byteSize(entries), source);
    const bool created = !QFileInfo::exists(sFile);
    clsTypeFile::write(sFile, entries);
    nelvo::settleScriptWrite(sFile, created);
}

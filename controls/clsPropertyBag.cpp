/*
 * Keeps named values in a list and turns them into lines of text and back. Reading and writing
 * share one linear search, so names differing only in case reach the same entry. Loading text goes
 * through the same write, so a repeated name keeps its first place and takes the later value.
 * Loaded values are strings, and a stored -1 still converts to true.
 */
#include "controls/clsPropertyBag.h"

qsizetype clsPropertyBag::find(const QString& Name) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].first.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant clsPropertyBag::ReadProperty(const QString& Name, const QVariant& DefaultValue) const
{
    const qsizetype i = find(Name);
    return i < 0 ? DefaultValue : entries_[i].second;
}

void clsPropertyBag::WriteProperty(const QString& Name, const QVariant& Value)
{
    const qsizetype i = find(Name);
    if (i < 0)
        entries_.append({Name, Value});
    else
        entries_[i].second = Value;
}

QStringList clsPropertyBag::Names() const
{
    QStringList names;
    for (const auto& e : entries_)
        names << e.first;
    return names;
}

QString clsPropertyBag::toText() const
{
    QString text;
    for (const auto& e : entries_) {
        // Booleans as -1 and 0, the way the program stores them.
        const QString value = e.second.typeId() == QMetaType::Bool ? (e.second.toBool() ? QStringLiteral("-1") : QStringLiteral("0"))
                                                                   : e.second.toString();
        text += e.first + QStringLiteral(" = ") + value + QLatin1Char('\n');
    }
    return text;
}

clsPropertyBag clsPropertyBag::fromText(const QString& text)
{
    clsPropertyBag bag;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Only the first equals sign divides the line: "A = b = c" gives the name A and the value
        // "b = c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        if (!name.isEmpty())
            bag.WriteProperty(name, line.mid(eq + 1).trimmed());
    }
    return bag;
}

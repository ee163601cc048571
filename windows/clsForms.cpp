#include "windows/clsForms.h"

#include <QApplication>
#include <cmath>

clsForms::clsForms(QObject* parent) : QObject(parent) {}

void clsForms::add(QWidget* form)
{
    if (form && !forms_.contains(form))
        forms_.append(form);
}

// Ours first, in their order, then any other named top-level window (the
// editor, a plug-in's window) that is up.
QList<QWidget*> clsForms::forms() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& f : forms_)
        if (f)
            list << f.data();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!list.contains(w) && w->objectName().startsWith(QLatin1String("frm")) && w->isVisible())
            list << w;
    return list;
}

int clsForms::Count() const { return int(forms().size()); }

QObject* clsForms::Item(const QVariant& Key) const
{
    const QList<QWidget*> list = forms();
    bool number = false;
    const double d = Key.toString().trimmed().toDouble(&number);
    if (number) {
        const int i = int(std::nearbyint(d));
        return i >= 0 && i < list.size() ? list[i] : nullptr;
    }
    for (QWidget* w : list)
        if (w->objectName().compare(Key.toString(), Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QVariantList clsForms::Items() const
{
    QVariantList list;
    for (QWidget* w : forms())
        list << QVariant::fromValue(static_cast<QObject*>(w));
    return list;
}

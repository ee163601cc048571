#include "windows/clsForms.h"

#include <QApplication>

#include "support/modKeys.h"

namespace {

// Every key is read as its Qt text: one that reads as a number is a 0-based
// position, any other a window name.
constexpr modKeys::Rule FormKeys = modKeys::textKeys(0);

} // namespace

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
    const int i = modKeys::indexIn(modKeys::read(Key, FormKeys), list.size(), [&list](const QString& name) {
        for (int j = 0; j < list.size(); ++j)
            if (list[j]->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return j;
        return -1;
    });
    return i >= 0 ? list[i] : nullptr;
}

QVariantList clsForms::Items() const
{
    QVariantList list;
    for (QWidget* w : forms())
        list << QVariant::fromValue(static_cast<QObject*>(w));
    return list;
}

#pragma once
// The language constants as scripts see them: a keyed collection with Count,
// Item by key (any case) or by 1-based position, and For Each over the
// values. It reads through to its pack, so it always shows what is loaded.

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "rules/clsBridge.h" // vbs::Value as a Qt meta type

class clsLanguage;

class clsConstants : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerate", "Items")
    Q_PROPERTY(int Count READ Count)
public:
    explicit clsConstants(clsLanguage* pack);

    int Count() const;
    // Error 5 for a key or position that holds no constant, as a collection does.
    Q_INVOKABLE vbs::Value Item(const vbs::Value& Key) const;
    Q_INVOKABLE vbs::Value Items() const;

private:
    QPointer<clsLanguage> pack_;
};

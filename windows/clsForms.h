#pragma once
// The program's open windows, as scripts reach them through ScriptForms:
// Count, and Item by 0-based position or by window name (any case).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class clsForms : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerate", "Items")
    Q_PROPERTY(int Count READ Count)
public:
    explicit clsForms(QObject* parent = nullptr);

    // A window of the program joins the collection when it is created.
    void add(QWidget* form);

    int Count() const;
    Q_INVOKABLE QObject* Item(const QVariant& Key) const;
    Q_INVOKABLE QVariantList Items() const;
    // The windows in the order they were made.
    QList<QWidget*> forms() const;

private:
    QList<QPointer<QWidget>> forms_;
};

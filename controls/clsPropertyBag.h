#pragma once
// The design properties of a control as its window keeps them: named values
// in the order they were written. Names match without regard to case.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class clsPropertyBag {
public:
    // The value stored under Name, or DefaultValue when there is none.
    QVariant ReadProperty(const QString& Name, const QVariant& DefaultValue = {}) const;
    // Stores Value under Name, replacing an entry of the same name in its place.
    void WriteProperty(const QString& Name, const QVariant& Value);

    QStringList Names() const;
    bool isEmpty() const { return entries_.isEmpty(); }

    // One "Name = Value" line per entry, and back; a window can keep its
    // controls' properties as text. Unreadable lines are skipped.
    QString toText() const;
    static clsPropertyBag fromText(const QString& text);

private:
    qsizetype find(const QString& Name) const;

    QList<QPair<QString, QVariant>> entries_;
};

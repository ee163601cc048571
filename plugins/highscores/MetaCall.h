#pragma once
// Calling the game's members by name. The game and its objects publish their
// members as invokable methods and properties; a plug-in reaches them through
// Qt's meta-object system alone, so it does not depend on our headers.

#include <QObject>
#include <QVariant>
#include <QVariantList>

namespace MetaCall {

// The value of Member on Object: its property of that name, or else the
// result of its invokable method of that name taking Args. An invalid
// QVariant when there is no such member or the arguments do not convert.
QVariant get(QObject* Object, const char* Member, const QVariantList& Args = {});

// The same when the member gives an object (a property or method returning a
// pointer to a QObject); null otherwise.
QObject* object(QObject* Object, const char* Member, const QVariantList& Args = {});

} // namespace MetaCall

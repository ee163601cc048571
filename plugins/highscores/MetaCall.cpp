#include "MetaCall.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <array>

namespace MetaCall {

QVariant get(QObject* Object, const char* Member, const QVariantList& Args)
{
    if (!Object)
        return {};
    const QMetaObject* mo = Object->metaObject();
    if (Args.isEmpty()) {
        const int p = mo->indexOfProperty(Member);
        if (p >= 0)
            return mo->property(p).read(Object);
    }
    // The first invokable of that name whose parameters the arguments convert to.
    for (int m = mo->methodCount() - 1; m >= 0; --m) {
        const QMetaMethod method = mo->method(m);
        if (method.name() != Member || method.parameterCount() != Args.size()
            || method.methodType() == QMetaMethod::Signal)
            continue;
        if (Args.size() > 10)
            return {};
        QVariantList args = Args;
        const QList<QByteArray> typeNames = method.parameterTypes(); // outlives the call below
        std::array<QGenericArgument, 10> generic{};
        bool converts = true;
        for (int i = 0; i < args.size(); ++i) {
            const QMetaType type = method.parameterMetaType(i);
            if (type.id() != QMetaType::QVariant && !args[i].convert(type)) {
                converts = false;
                break;
            }
            generic[i] = type.id() == QMetaType::QVariant
                ? QGenericArgument("QVariant", &Args[i])
                : QGenericArgument(typeNames.at(i).constData(), args[i].constData());
        }
        if (!converts)
            continue;
        const QMetaType returnType = method.returnMetaType();
        QVariant result = returnType.id() == QMetaType::Void ? QVariant() : QVariant(returnType, nullptr);
        QGenericReturnArgument ret = returnType.id() == QMetaType::Void
            ? QGenericReturnArgument()
            : QGenericReturnArgument(method.typeName(), result.data());
        if (!method.invoke(Object, Qt::DirectConnection, ret, generic[0], generic[1], generic[2], generic[3],
                           generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]))
            return {};
        return result;
    }
    return {};
}

QObject* object(QObject* Object, const char* Member, const QVariantList& Args)
{
    const QVariant v = get(Object, Member, Args);
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return *static_cast<QObject* const*>(v.constData());
    return nullptr;
}

} // namespace MetaCall

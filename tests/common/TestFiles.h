#pragma once
// Small file and error helpers shared by the tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

#include "vbscript/Error.h"

namespace testfiles {

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The number of the error the call raises, or 0.
inline int errorNumber(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vbs::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace testfiles

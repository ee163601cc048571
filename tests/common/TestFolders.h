#pragma once
// The program's folder (tools, shipped game types, language packs) and the
// sources, for tests that run or read them. The test main fills
// NELVO_BIN_DIR and NELVO_SOURCE_DIR with the build's folders unless the
// environment names others.

#include <QString>
#include <QtGlobal>

namespace testfolders {

inline QString binDir() { return qEnvironmentVariable("NELVO_BIN_DIR"); }
inline QString sourceDir() { return qEnvironmentVariable("NELVO_SOURCE_DIR"); }

} // namespace testfolders

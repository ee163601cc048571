#pragma once
// Calls that scripts make into our objects. While one is under way, a file
// path that one of our objects takes from the script must lie inside the
// program's folder: game type code received from a network host runs on this
// machine too and must not read or write the player's other files. Our own
// C++ callers are not limited.

#include <QString>

namespace nelvo {

class ScriptCallScope {
public:
    ScriptCallScope();
    ~ScriptCallScope();
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;

    // True while a script's call into one of our objects is under way.
    static bool active();
};

// Raises Permission denied (70) under the given source when a script call is
// under way and Path lies outside the program's folder (after "..", links and
// relative parts are resolved).
void checkScriptPath(const QString& Path, const QString& source);

// The same for a path a script's call writes: it must also be a place that
// cannot become code (clsFileSystem::isWritableInsideRoot).
void checkScriptWrite(const QString& Path, const QString& source);

// After a script's call wrote Path: leaves it without an executable bit
// (clsFileSystem::settleWrittenFile). Nothing outside a script call.
void settleScriptWrite(const QString& Path, bool created);

} // namespace nelvo

#pragma once
// Calls that scripts make into our objects. While one is under way, a file
// path that one of our objects takes from the script must lie inside the
// program's folder: game type code received from a network host runs on this
// machine too and must not read or write the player's other files. What such
// a call stores or writes is bounded as well (support/ScriptCaps.h). Our own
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

// Our own code that runs beneath a script's call without being part of it:
// a nested event loop (a wait for the network, a modal box) handles the
// player's clicks and the network's lines, which no script asked for. The
// script call is suspended for as long as the pause lasts.
class ScriptCallPause {
public:
    ScriptCallPause();
    ~ScriptCallPause();
    ScriptCallPause(const ScriptCallPause&) = delete;
    ScriptCallPause& operator=(const ScriptCallPause&) = delete;

private:
    int depth_;
    qint64 written_;
};

// Raises Permission denied (70) under the given source when a script call is
// under way and Path lies outside the program's folder (after "..", links and
// relative parts are resolved).
void checkScriptPath(const QString& Path, const QString& source);

// The same for a path a script's call writes: it must also be a place that
// cannot become code (clsFileSystem::isWritableInsideRoot), and no game type
// or language pack (*.gtf, *.lpk in any case), which other players' programs
// and the next start would run.
void checkScriptWrite(const QString& Path, const QString& source);
// What a member calls before it writes Bytes to Path on a script's behalf
// (an append: the bytes it adds; a file replaced: its new size): the checks
// above, then the write quota (caps::WritePerCall for the script's call,
// caps::WriteTotal for the program's run), refused with 70 before anything
// is written. The bytes count from then on, even should the write fail.
void checkScriptWrite(const QString& Path, qint64 Bytes, const QString& source);

// After a script's call wrote Path: leaves it without an executable bit
// (clsFileSystem::settleWrittenFile). Nothing outside a script call.
void settleScriptWrite(const QString& Path, bool created);

// Raises Out of memory (7) under source when a script call is under way and
// Size, what the object would hold after the call, goes over Cap; What names
// the cap ("players in the roster"). Call it before storing anything.
void checkScriptCap(qint64 Size, qint64 Cap, const char* What, const QString& source);

// The bytes scripts have written while the program runs (see checkScriptWrite).
qint64 scriptWriteTotal();
// For tests: sets that count, to 0 unless told.
void resetScriptWriteTotal(qint64 Total = 0);

} // namespace nelvo

#include "support/ScriptAccess.h"

#include <QFileInfo>

#include <atomic>

#include "support/ProgramFolders.h"
#include "support/ScriptCaps.h"
#include "support/Text.h"
#include "support/clsFileSystem.h"

namespace nelvo {

namespace {
thread_local int scriptCallDepth = 0;
// What the outermost script call under way has written so far.
thread_local qint64 callWritten = 0;
// Every thread's scripts count against the one total.
std::atomic<qint64> totalWritten{0};

// A game type or a language pack by its name: the program runs them at the
// next start and sends a game type to every joining program.
bool isGameDataName(const QString& path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.endsWith(QLatin1String(".gtf"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".lpk"), Qt::CaseInsensitive);
}
} // namespace

ScriptCallScope::ScriptCallScope()
{
    if (scriptCallDepth++ == 0)
        callWritten = 0;
}

ScriptCallScope::~ScriptCallScope()
{
    --scriptCallDepth;
}

bool ScriptCallScope::active()
{
    return scriptCallDepth > 0;
}

ScriptCallPause::ScriptCallPause() : depth_(scriptCallDepth), written_(callWritten)
{
    scriptCallDepth = 0;
}

ScriptCallPause::~ScriptCallPause()
{
    scriptCallDepth = depth_;
    callWritten = written_;
}

void checkScriptPath(const QString& Path, const QString& source)
{
    if (!ScriptCallScope::active())
        return;
    clsFileSystem confined;
    confined.setRoot(programFolder());
    confined.setUserRoot(userFolder(programFolder()));
    if (!confined.isInsideRoot(Path))
        raise(vbs::err::PermissionDenied, source);
}

void checkScriptWrite(const QString& Path, const QString& source)
{
    if (!ScriptCallScope::active())
        return;
    clsFileSystem confined;
    confined.setRoot(programFolder());
    confined.setUserRoot(userFolder(programFolder()));
    if (!confined.isWritableInsideRoot(Path))
        raise(vbs::err::PermissionDenied, source);
    // A link named otherwise would lead the write onto one all the same.
    const QString target = QFileInfo(Path).canonicalFilePath();
    if (isGameDataName(Path) || (!target.isEmpty() && isGameDataName(target)))
        raise(vbs::err::PermissionDenied, source,
              errorText(vbs::err::PermissionDenied, QStringLiteral("scripts write no game type or language pack")));
}

void checkScriptWrite(const QString& Path, qint64 Bytes, const QString& source)
{
    if (!ScriptCallScope::active())
        return;
    checkScriptWrite(Path, source);
    auto usedUp = [&](qint64 quota, const char* per) {
        raise(vbs::err::PermissionDenied, source,
              errorText(vbs::err::PermissionDenied, QStringLiteral("the script write quota of %1 bytes %2 is used up")
                                                        .arg(quota).arg(QLatin1String(per))));
    };
    Bytes = qMax<qint64>(Bytes, 0);
    if (Bytes > caps::WritePerCall - callWritten)
        usedUp(caps::WritePerCall, "for one call");
    qint64 total = totalWritten.load();
    do {
        if (Bytes > caps::WriteTotal - total)
            usedUp(caps::WriteTotal, "for this run of the program");
    } while (!totalWritten.compare_exchange_weak(total, total + Bytes));
    callWritten += Bytes;
}

void settleScriptWrite(const QString& Path, bool created)
{
    if (ScriptCallScope::active())
        clsFileSystem::settleWrittenFile(Path, created);
}

void checkScriptCap(qint64 Size, qint64 Cap, const char* What, const QString& source)
{
    if (Size <= Cap || !ScriptCallScope::active())
        return;
    raise(vbs::err::OutOfMemory, source,
          errorText(vbs::err::OutOfMemory, QStringLiteral("scripts may store at most %1 %2").arg(Cap).arg(QLatin1String(What))));
}

qint64 scriptWriteTotal()
{
    return totalWritten.load();
}

void resetScriptWriteTotal(qint64 Total)
{
    totalWritten.store(Total);
}

} // namespace nelvo

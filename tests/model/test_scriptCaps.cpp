// The roster and the sheet outlive the script runs that change them: a
// script's call stores within the caps or raises 7 with nothing stored; the
// game's own calls are not held to them.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <functional>

#include "TestErrors.h"
#include "model/clsDatabase.h"
#include "model/clsPlayers.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

using testerrors::errorNumber;

namespace {

namespace caps = nelvo::caps;

// What a call does to the object.
enum Outcome { Stored, Refused, Nothing };

// Every character is one QChar, so the length of the result is exactly n: a call with a cap gives
// the longest text allowed, and with the cap plus one the shortest that is too long.
QString text(qsizetype n)
{
    return QString(n, QLatin1Char('n'));
}

// The error of the call made as a script makes it (0 for none).
int fromScript(const std::function<void()>& call)
{
    // The scope has to live until the call has returned. The return expression is evaluated before
    // the local is destroyed, so the whole call runs inside it.
    const nelvo::ScriptCallScope scope;
    return errorNumber(call);
}

// Flattens the roster to name, source, name, source, so that one comparison shows an added player
// as well as a changed name or source. Other player state is not compared.
QStringList rosterOf(const clsPlayers& p)
{
    QStringList all;
    for (int i = 0; i < p.PlayerCount(); ++i)
        all << p.PlayerName(i) << p.PlayerSource(i);
    return all;
}

// The "line" entry marks where a line begins, so a new line shows up even while it has no cells.
// An empty cell adds an empty string, which makes the list longer too.
QStringList sheetOf(const clsDatabase& d)
{
    QStringList all;
    for (int l = 0; l < d.LineCount(); ++l) {
        all << QStringLiteral("line");
        for (int c = 0; c < d.CellCount(l); ++c)
            all << d.CellText(l, c);
    }
    return all;
}

} // namespace

// Runs each case twice, as a script and as the game, and compares the roster's names and sources
// before and after.
TEST(ScriptCapsRoster, AScriptCallOverACapRaises7AndLeavesTheRosterAsItWas)
{
    const struct {
        const char* what;
        int players; // in the roster before the call
        std::function<void(clsPlayers&)> call;
        Outcome fromScript; // from C++ every call stores what it is given
    } cases[] = {
        {"the last player the roster takes", int(caps::Players) - 1, [](clsPlayers& p) { p.AddPlayer("last"); }, Stored},
        {"a player more", int(caps::Players), [](clsPlayers& p) { p.AddPlayer("one more"); }, Refused},
        {"the longest name", 2, [](clsPlayers& p) { p.AddPlayer(text(caps::PlayerName)); }, Stored},
        {"a longer name", 2, [](clsPlayers& p) { p.AddPlayer(text(caps::PlayerName + 1)); }, Refused},
        {"renaming a player", 2, [](clsPlayers& p) { p.setPlayerName(QVariant(1), text(caps::PlayerName + 1)); }, Refused},
        {"renaming the current player", 2, [](clsPlayers& p) { p.setPlayerName(text(caps::PlayerName + 1)); }, Refused},
        {"a long source", 2, [](clsPlayers& p) { p.setPlayerSource(QVariant(0), text(caps::PlayerName + 1)); }, Refused},
        {"renaming nobody", 2, [](clsPlayers& p) { p.setPlayerName(QVariant(9), text(caps::PlayerName + 1)); }, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool script : {true, false}) {
            SCOPED_TRACE(script ? "from a script" : "from C++");
            // A new roster for each run: what the script's run stored must not count towards the
            // cap in the C++ run.
            clsPlayers roster;
            // Filled outside any script scope, before the snapshot and the spy, so that neither
            // sees these calls.
            for (int i = 0; i < c.players; ++i)
                roster.AddPlayer("P" + QString::number(i));
            const QStringList before = rosterOf(roster);
            QSignalSpy changed(&roster, &clsPlayers::PlayerChanged);
            // Only Refused depends on the caller. "a player more" raises 7 from a script, but from
            // C++ it is expected to store player number caps::Players + 1. Stored and Nothing hold
            // for both.
            const Outcome expected = script || c.fromScript != Refused ? c.fromScript : Stored;
            EXPECT_EQ(script ? fromScript([&] { c.call(roster); }) : errorNumber([&] { c.call(roster); }),
                      expected == Refused ? 7 : 0);
            // For Nothing both sides are false: renaming index 9 in a roster of two raises no
            // error, even with a name over the cap, and changes nothing.
            EXPECT_EQ(rosterOf(roster) != before, expected == Stored);
            if (expected == Refused) {
                EXPECT_EQ(changed.count(), 0);
            }
        }
    }
}

namespace {

// A sheet of a header and one line of a label and two cells.
struct Sheet {
    clsDatabase d;
    Sheet()
    {
        // The sheet starts empty, so the line just added has index l. It ends up with three cells,
        // a number the cell cases below count on.
        for (int l = 0; l < 2; ++l) {
            d.AddLine(-1, 0);
            d.AddCell(l, -1, 0, "label", 8, 73);
            d.AddEmptyCells(l, 2, 40, 0);
        }
    }
};

} // namespace

TEST(ScriptCapsSheet, AScriptCallOverACapRaises7AndLeavesTheSheetAsItWas)
{
    const int cellsToFill = int(caps::SheetCells) - 4; // leaves the line one cell short of the cap
    // The inner lambda copies count, because it runs long after this parameter is gone. Its loop
    // counts the two lines the sheet starts with.
    auto fillLines = [](qsizetype count) {
        return [count](clsDatabase& d) {
            while (d.LineCount() < count)
                d.AddLine(-1, 1);
        };
    };
    const struct {
        const char* what;
        std::function<void(clsDatabase&)> setUp;
        std::function<void(clsDatabase&)> call;
        Outcome fromScript;
    } cases[] = {
        {"the longest text", {}, [](clsDatabase& d) { d.setCellText(1, 1, text(caps::CellText)); }, Stored},
        {"a longer text", {}, [](clsDatabase& d) { d.setCellText(1, 1, text(caps::CellText + 1)); }, Refused},
        {"a longer text outside the sheet", {}, [](clsDatabase& d) { d.setCellText(5, 1, text(caps::CellText + 1)); }, Nothing},
        {"a cell with a longer text", {}, [](clsDatabase& d) { d.AddCell(1, -1, 0, text(caps::CellText + 1), 0, 40); }, Refused},
        {"the last cell a line takes", [&](clsDatabase& d) { d.AddEmptyCells(1, cellsToFill, 40, 0); },
         [](clsDatabase& d) { d.AddCell(1, -1, 0, QString(), 0, 40); }, Stored},
        {"a cell more", [&](clsDatabase& d) { d.AddEmptyCells(1, cellsToFill + 1, 40, 0); },
         [](clsDatabase& d) { d.AddCell(1, 1, 0, QString(), 0, 40); }, Refused},
        // All of them or none: not the ones that still fit.
        {"empty cells past the cap", {}, [&](clsDatabase& d) { d.AddEmptyCells(1, cellsToFill + 2, 40, 0); }, Refused},
        {"the last line the sheet takes", fillLines(caps::SheetLines - 1), [](clsDatabase& d) { d.AddLine(-1, 0); }, Stored},
        {"a line more", fillLines(caps::SheetLines), [](clsDatabase& d) { d.AddLine(0, 0); }, Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool script : {true, false}) {
            SCOPED_TRACE(script ? "from a script" : "from C++");
            Sheet s;
            // Cases written with {} hold an empty std::function, and calling one would throw
            // std::bad_function_call.
            if (c.setUp)
                c.setUp(s.d);
            // Taken after setUp, so the comparison covers the tested call alone.
            const QStringList before = sheetOf(s.d);
            QSignalSpy cells(&s.d, &clsDatabase::CellChange);
            QSignalSpy lines(&s.d, &clsDatabase::LineChange);
            const Outcome expected = script || c.fromScript != Refused ? c.fromScript : Stored;
            EXPECT_EQ(script ? fromScript([&] { c.call(s.d); }) : errorNumber([&] { c.call(s.d); }),
                      expected == Refused ? 7 : 0);
            EXPECT_EQ(sheetOf(s.d) != before, expected == Stored);
            if (expected == Refused) {
                EXPECT_EQ(cells.count() + lines.count(), 0) << "the board redraws nothing";
            }
        }
    }
}

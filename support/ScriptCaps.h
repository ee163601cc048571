#pragma once
// How much a script's calls may store in our objects, the ones that outlive
// its run, and write to disk. The engine bounds what a script holds while
// it runs; these bound what it leaves behind, so a game type from a network
// host cannot fill the memory or the disk of every joining computer. A call
// from a script that would go over fails (checkScriptCap: Out of memory, 7;
// the write quota: Permission denied, 70) and stores nothing; our own C++
// callers are not held to them, but for the two marked "any caller".

#include <QtGlobal>

#include <cstddef>

namespace nelvo::caps {

// Players in the roster: far more than sit at one table, and each one is a
// column of the sheet that every entry redraws.
constexpr qsizetype Players = 256;
// A player's name, and a network participant's (a player's source): what a
// column header shows is a few words; names travel in every list line.
constexpr qsizetype PlayerName = 256;
// Participants of a network game: each brings at least one player.
constexpr qsizetype Participants = Players;

// Entries of a game type: the shipped ones have about twenty, and each is a
// line of the sheet and a script run for every preview.
constexpr qsizetype TypeEntries = 1024;
// An entry's name: it labels a line of the sheet.
constexpr qsizetype EntryName = 256;
// An entry's code: the file's 16-bit length holds no more bytes, so no more
// characters survive a save anyway.
constexpr qsizetype EntryCode = 65535;

// Lines of the score sheet: the header, one per entry, the two sums, the
// bonus and the spacer, as the game builds it for the largest game type.
constexpr qsizetype SheetLines = TypeEntries + 5;
// Cells of one line: the label and one per player.
constexpr qsizetype SheetCells = Players + 1;
// A cell's text: a label (an entry's name and ":") or a score, with room.
constexpr qsizetype CellText = 1024;

// Captions and other texts of controls and windows set through our objects:
// a page of help text fits many times over.
constexpr qsizetype ControlText = 65536;
// The debug window's log, as far as scripts add to it: the network's lines
// go on without end there, a script's stop at this many characters.
constexpr qsizetype DebugLog = qsizetype(1) << 20;
// Controls clsScript::AddControl adds to one window, for any caller: VB's
// own limit of control names on a form.
constexpr int AddedControls = 254;
// A window's or control's width and height in pixels: it is painted into a
// picture of its size, and a large screen shows no more.
constexpr int WindowSize = 8192;
// Its position, which costs nothing but must stay a number Qt takes.
constexpr int WindowPosition = 32767;

// The highest die index, for any caller (error 5): a row of a thousand dice
// is already no game.
constexpr int DiceCount = 999;

// What each object a script clones costs its run's memory budget: a clone
// lives no longer than the script's references, but a loop of them must end.
constexpr std::size_t ScriptObject = 4096;

// Constants of the language pack (every load adds its keys to the ones
// before): the shipped packs have about 130.
constexpr qsizetype LanguageConstants = 1024;
// Their texts together, in characters (an array counts its elements too):
// the shipped packs hold under 8,000.
constexpr qsizetype LanguageText = qsizetype(1) << 20;

// Bytes that one call from a script into our objects may write (an append
// counts what it adds, a file replaced its new size): more than any table
// or game type a script has reason to save.
constexpr qint64 WritePerCall = qint64(1) << 20;
// Bytes that scripts may write in all while the program runs: a game type's
// loop of small writes ends long before the disk fills.
constexpr qint64 WriteTotal = qint64(16) << 20;

} // namespace nelvo::caps

#pragma once
// What scripts may do through our objects. Game types come from other
// computers and language packs are shared as files, so a member is open to
// scripts only when the table in ScriptPolicy.cpp says so: reading and
// changing the game (sheet, roster, dice, its own game type, window texts
// and controls) and reading files in the program's folders. The network,
// waits, ending the program and writing game types or packs are refused.
// Our own C++ callers are not limited: the table is applied by the bridge.
//
// Classes of this program are listed in the table, every member the bridge
// can reach with it (tests/windows/test_scriptPolicy.cpp checks that none
// is missing). Qt's own classes follow one rule (qtPermit), and a class the
// table does not know (a plug-in the player installed) is not confined.

#include <QByteArray>
#include <QMetaObject>

#include <span>

namespace nelvo {

enum class Permit {
    Allowed, // reads or changes the game on this computer
    Capped,  // allowed; what it stores or writes is bounded (support/ScriptCaps.h)
    Refused, // error 70 from scripts
};

struct PolicyEntry {
    const char* className;
    const char* member; // as the meta-object names it; a property's write is "set" + its name
    Permit permit;
};

// The whole table, for the census and the README.
std::span<const PolicyEntry> scriptPolicy();
// True when the class is one of ours, listed in the table.
bool isPolicyClass(const char* className);
// True for Qt's own classes (QWidget, QPushButton...).
bool isQtClass(const QMetaObject* meta);

// The permit for a script's use of a method, or of a property (write: its
// setter's name), declared by the class `declaring`. For a class of ours
// that the table lists, a member it does not list is refused.
Permit methodPermit(const QMetaObject* declaring, const QByteArray& name);
Permit propertyPermit(const QMetaObject* declaring, const QByteArray& name, bool write);

// The class among meta and its bases that declares the method or property
// of that index.
const QMetaObject* declaringMethodClass(const QMetaObject* meta, int methodIndex);
const QMetaObject* declaringPropertyClass(const QMetaObject* meta, int propertyIndex);

} // namespace nelvo

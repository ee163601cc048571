#pragma once
// Keys of the program's collections: a key that reads as a number is a
// position, rounded to the nearest whole number with ties to even; any other
// key is a name, which the collection compares without regard to case.
//
// The collections grew up apart and still differ in which keys read as
// numbers, what Empty, Null, True, a date or an object stand for, and where
// they count from. A Rule says all of that for one collection, so the rule
// itself is read here and nowhere else.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <string_view>

#include "vbscript/Value.h"

namespace modKeys {

// Which texts are positions.
enum class Texts {
    Names,          // none: a text is always a name
    ScriptNumbers,  // those IsNumeric accepts: blanks, signs, &H and &O, 1e1, 1,000, $, (1)
    CNumbers,       // those QString::toDouble reads once trimmed: 1e1, inf, nan; no &H, no 1,000
    CLocaleNumbers, // as CNumbers, but 1,000 is a thousand (the C locale's group separator)
    Val,            // all of them: the number Val reads from the start, 0 when there is none
};

// What a key of one kind stands for.
enum class Reading {
    Number, // the number it converts to (Empty is 0, True is -1, a date its serial); none for Null and objects
    Text,   // its text (vbs::toString, which raises for Null and objects; QVariant::toString), read as Texts says
    Name,   // its text, always a name
    Absent, // no key at all: the collection's default (a current item)
    None,   // no item
};

struct Rule {
    int base = 0; // the position of the first item
    Texts texts = Texts::ScriptNumbers;
    // The other kinds of key. A QVariant is Empty when invalid, Null when it
    // holds a null pointer, a number when toDouble takes it, else an object.
    Reading empty = Reading::Number;
    Reading null = Reading::None;
    Reading boolean = Reading::Number;
    Reading number = Reading::Number;
    Reading date = Reading::Name; // script values only
    Reading object = Reading::None; // objects, arrays and any other key
    // A rounded position beyond ±limit gives the index `outside`.
    int32_t limit = INT32_MAX;
    int32_t outside = -1;
};

// The rule of collections that read every key as its Qt text (the plug-ins,
// the windows): a text that QString::toDouble reads once trimmed is a
// position counted from Base, any other a name.
constexpr Rule textKeys(int Base)
{
    Rule r;
    r.base = Base;
    r.texts = Texts::CNumbers;
    r.empty = r.null = r.boolean = r.number = r.date = r.object = Reading::Text;
    return r;
}

struct Key {
    enum class Kind { None, Absent, Position, Name };
    Kind kind = Kind::None;
    double number = 0; // a position's number as read, before rounding
    int32_t index = 0; // a position's rounded number less the base, or Rule::outside
    QString name;      // a name as given, not trimmed

    bool isPosition() const { return kind == Kind::Position; }
    bool isName() const { return kind == Kind::Name; }
    bool isAbsent() const { return kind == Kind::Absent; }
};

Key read(const vbs::Value& key, const Rule& rule);
Key read(const QVariant& key, const Rule& rule);

// The 0-based index of the item a key stands for among count items, given
// how a name is found (its index, or -1); -1 for none.
int indexIn(const Key& key, qsizetype count, const std::function<int(const QString&)>& find);

// The number a text begins with, as Val reads it: blanks anywhere are
// skipped, &H and &O are bit patterns as in literals, and a text that does
// not begin with a number reads 0.
double val(std::u16string_view text);

} // namespace modKeys

#pragma once
// The lexer: source text to a vector of tokens, in one pass before parsing.
// Comments, line continuations and blanks disappear here; names are
// interned; literals become Values.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vbscript/Symbol.h"
#include "vbscript/Value.h"

namespace vbs {

enum class Tok : uint8_t {
    Eof, Newline, Colon,
    Ident,      // Token::value is the Symbol id
    Number,     // Token::value indexes Lexed::literals
    String,
    Date,
    LParen, RParen, Comma, Dot,
    Amp, Plus, Minus, Star, Slash, Backslash, Caret,
    Eq, Ne, Lt, Gt, Le, Ge,
    // Reserved words. Property, Default, Error, Explicit, Step, Get and
    // Resume are not reserved: they are names the parser recognises where
    // they have a meaning.
    And, ByRef, ByVal, Call, Case, Class, Const, Dim, Do, Each, Else, ElseIf,
    Empty, End, Eqv, Erase, Exit, False, For, Function, GoTo, If, Imp, In, Is,
    Let, Loop, Me, Mod, New, Next, Not, Nothing, Null, On, Option, Or,
    Preserve, Private, Public, ReDim, Select, Set, Stop, Sub, Then, To, True,
    Until, Wend, While, With, Xor,
};

struct Token {
    Tok kind = Tok::Eof;
    bool space = false;  // blank before the token (tells "F .x" from "F.x")
    uint32_t line = 1;   // 1-based
    uint32_t col = 1;    // 1-based, in UTF-16 units
    uint32_t value = 0;  // symbol id or literal index
};

struct Lexed {
    std::vector<Token> tokens; // ends with Tok::Eof
    std::vector<Value> literals;
    // A class's name as its declaration spells it (TypeName gives it), by
    // the index of the name's token; symbols keep only one spelling.
    std::vector<std::pair<size_t, std::u16string>> classNames;
};

// Raises vbs::Error with a compile error number (1030-1033...) and its
// line and column.
Lexed lex(std::u16string_view source);

// Commonly needed symbols, interned once.
struct Names {
    Symbol property, default_, error, explicit_, step, get, resume, randomize,
        echo, err, eval, execute, executeGlobal, getRef, createObject, getObject,
        msgBox, inputBox, classInitialize, classTerminate, rem;
};
const Names& names();

} // namespace vbs

#pragma once
// Conversions between Variant subtypes with VBScript's rules, independent of
// the user's locale ("." is the decimal sign, en-US date forms). Every
// function raises vbs::Error (13 Type mismatch, 94 Invalid use of Null,
// 6 Overflow) where VBScript does. Objects are converted through their
// default member (the caller resolves it first: these functions see only
// non-object values, and raise 13 for an object).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vbscript/Value.h"

namespace vbs {

// Banker's rounding of a double to the nearest whole number (ties to even).
double roundHalfEven(double x);

bool toBoolean(const Value& v);                 // CBool rules; Null, "" and "yes" raise
double toDouble(const Value& v);                // CDbl
int16_t toInteger(const Value& v);              // CInt, banker's
int32_t toLong(const Value& v);                 // CLng, banker's
uint8_t toByte(const Value& v);                 // CByte
float toSingle(const Value& v);                 // CSng
int64_t toCurrency(const Value& v);             // CCur, scaled by 10000
double toDate(const Value& v);                  // CDate as a serial
std::u16string toString(const Value& v);        // CStr; Null raises 94

// The "number" of a value for arithmetic: Empty -> Integer 0, Boolean as
// Integer -1/0, a numeric string -> Double; raises 13 for other strings.
Value toNumeric(const Value& v);

// The OLE number parser: blanks, sign, point, exponent, thousands commas,
// "$", parentheses for negatives, "&H"/"&O". Nothing for "" or junk; an
// infinity for a number too big for a Double (the caller raises 6). Hex and
// octal digits are a bit pattern as in literals: "&HFFFF" is -1, "&H10000" 65536.
std::optional<double> parseNumber(std::u16string_view text);
// A date-like text ("1/2/2000", "2000-01-02", "13:30", "1/2/2000 1:30 PM",
// "January 2, 2000") as a serial; nothing when it is not one.
std::optional<double> parseDate(std::u16string_view text);

std::u16string formatDouble(double d);          // 15 significant digits
std::u16string formatSingle(float f);           // 7 significant digits
std::u16string formatCurrency(int64_t scaled);  // up to 4 decimals
std::u16string formatDate(double serial);       // general date, en-US

// Calendar helpers on serials (days since 1899-12-30).
double dateSerial(int year, int month, int day); // rolls over months and days
void splitDate(double serial, int& year, int& month, int& day, int& hour, int& minute, int& second);

// A serial's place on a continuous time line, in whole seconds from
// 1899-12-30 00:00 (rounded to the nearest second). A serial keeps the time
// of day as a positive fraction even before 1899-12-30 (-1.25 is 12/29/1899
// 6:00), so serials are not ordered like times; seconds are.
int64_t dateToSeconds(double serial);
double secondsToDate(int64_t seconds);
// Day numbers of calendar dates (0 is 1899-12-30, no roll-over) and back.
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int& year, int& month, int& day);
// Two-digit years as the date parser reads them: 0-29 -> 2000s, 30-99 -> 1900s.
int expandYear(int year);
// Whether a serial lies in the Date range (years 100 to 9999).
bool isDateInRange(double serial);
constexpr double kMinDate = -657434.0;  // 1/1/100
constexpr double kMaxDate = 2958465.0;  // 12/31/9999

} // namespace vbs

// Placeholder bodies so the engine links while conversions are written.
#include "vbscript/Convert.h"
#include "vbscript/Error.h"

namespace vbs {
double roundHalfEven(double x) { return x; }
bool toBoolean(const Value&) { throw Error(5); }
double toDouble(const Value&) { throw Error(5); }
int16_t toInteger(const Value&) { throw Error(5); }
int32_t toLong(const Value&) { throw Error(5); }
uint8_t toByte(const Value&) { throw Error(5); }
float toSingle(const Value&) { throw Error(5); }
int64_t toCurrency(const Value&) { throw Error(5); }
double toDate(const Value&) { throw Error(5); }
std::u16string toString(const Value&) { throw Error(5); }
Value toNumeric(const Value&) { throw Error(5); }
std::optional<double> parseNumber(std::u16string_view) { return std::nullopt; }
std::optional<double> parseDate(std::u16string_view) { return std::nullopt; }
std::u16string formatDouble(double) { return {}; }
std::u16string formatSingle(float) { return {}; }
std::u16string formatCurrency(int64_t) { return {}; }
std::u16string formatDate(double) { return {}; }
double dateSerial(int, int, int) { return 0; }
void splitDate(double, int&, int&, int&, int&, int&, int&) {}
} // namespace vbs

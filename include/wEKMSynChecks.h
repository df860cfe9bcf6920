// Strict checks of typed-in numbers: each validator decides whether a text is
// exactly one decimal number of a machine type, and delivers the number.
//
// The text may carry white space before and after the number (blank, tab,
// line feed, vertical tab, form feed, carriage return; bytes above 127 are
// never white space) and nothing else. The number itself is written as the
// number conversion reads it:
//   integers  an optional sign and decimal digits (no base prefix, no
//             separator, no exponent);
//   reals     an optional sign, digits with an optional decimal separator
//             and fraction (at least one digit on either side), and an
//             optional exponent: "e" or "E", an optional sign, digits.
//             The decimal separator is that of the numeric locale
//             (winplat::DecimalSeparator); '.' in the "C" locale. Hexadecimal
//             reals, "inf" and "nan" are not numbers here.
//
// Every validator returns 1 when the text is valid and 0 otherwise. On
// success the text is cut behind the number: a terminator replaces the first
// character after it, so trailing white space is removed (leading white space
// stays). A rejected text is never changed.
//
// `value` is set to 0 first. When a number could be read but the text is
// rejected (out of range, or followed by other characters), `value` holds
// what the conversion produced: "12ab" leaves 12; an integer out of range
// leaves the nearest limit of the type (4294967295 for every unsigned
// overflow); a real beyond the largest finite value leaves an infinity of
// its sign. ValidateFloat leaves 0 on every rejection.
//
// A null text is rejected (value 0).
//
// Every validator runs under the library's module state and reports nothing
// through trace. They keep no state: calls on different threads never
// affect each other.
#pragma once

#include "winplat/types.h"

namespace wEKMSynChecks {

// Signed 32-bit integer: -2147483648 to 2147483647.
int ValidateLong(char* text, LONG& value);

// Unsigned 32-bit integer: 0 to 4294967295. A '-' sign negates modulo 2^32,
// so "-1" is valid and gives 4294967295 (and "-4294967295" gives 1); a
// magnitude above 4294967295 is out of range whatever the sign.
int ValidateUnsignedLong(char* text, ULONG& value);

// Eight-byte real. Out of range are numbers whose magnitude rounds beyond the
// largest finite eight-byte real, and numbers that are not zero but round
// to zero; numbers that round to a denormal value are valid.
int ValidateDouble(char* text, double& value);

// As ValidateDouble, then the range of the four-byte real: the number must be
// 0 (of either sign) or have a magnitude from 1.1754943508222875e-38 (the
// smallest normalised four-byte real) to 3.4028234663852886e38 (the largest
// finite one), both inclusive, compared as an eight-byte real. `value` is
// the number rounded to a four-byte real.
int ValidateFloat(char* text, float& value);

} // namespace wEKMSynChecks

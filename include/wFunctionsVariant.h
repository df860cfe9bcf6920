// Automation variants as text and back: the value texts the engineering
// tool shows for the values a symbol data server or a host hands over as
// VARIANTs, single values or elements of SAFEARRAYs of any number of
// dimensions.
#pragma once

#include "winplat/oleauto.h"
#include "winplat/types.h"

namespace wFunctions {

// Result codes of both conversions.
inline constexpr int VARIANT_CONV_DONE = -2;    // the value was converted
inline constexpr int VARIANT_CONV_EMPTY = 0;    // empty or by-reference value: nothing converted
inline constexpr int VARIANT_CONV_REFUSED = -1; // the type or the request cannot be handled

// Turns `value`, or one element of the array it holds, into a value text and
// a type description.
//
// valueText / valueTextSize
//     Receives the value text, at most valueTextSize - 1 characters and a
//     terminating zero; nothing is written when valueText is null or
//     valueTextSize < 1. Integers are written in decimal (booleans as -1 and
//     0), reals with 6 significant digits (8-byte reals with 18 when
//     `fullPrecision`), in exponential form "1.23457e+006" when the decimal
//     exponent is below -1 or not below the digit count, with the numeric
//     locale's decimal separator (winplat::DecimalSeparator) and at least
//     one digit after it; dates in the ISO 8601 form of VariantChangeType;
//     strings in the ANSI code page.
// typeText / typeTextSize
//     May be null. Receives the type description, cut the same way: a prefix
//     "Array / ", "Array dim-error / ", "By Ref / " or "Reserved / ", then
//     the type's name followed by " " ("* " for a by-reference code), e.g.
//     "4-byte long ", "Array / 2-byte short ", "VARIANT 4-byte long ".
// indices / indexCount
//     For an array: one index per dimension, first dimension first. Each is
//     clamped into its dimension's bounds and written back. Without indices
//     an array is refused; with fewer indices than dimensions it is refused
//     with the description "Array dim-error / ".
// dimensionCount
//     May be null; receives the number of dimensions of an array, else 0.
// elementVarType
//     May be null; receives the type code of the value inside a VARIANT-typed
//     element (VT_ARRAY | VT_VARIANT) once that value has been converted.
// fullPrecision, tolerance
//     18 instead of 6 digits for 8-byte reals; `tolerance` has no effect.
//
// Returns VARIANT_CONV_DONE; VARIANT_CONV_EMPTY for an empty value or any
// by-reference value (the reference is not followed; the description reads
// "By Ref / empty "); VARIANT_CONV_REFUSED for a type without text form
// (null, currency, objects, error codes, decimals, 8-byte integers, a
// single VT_VARIANT, a date outside the date range), an element that cannot
// be read, or a variant inside a variant inside a variant. An element of an
// array without elements reads "Empty Array".
//
// Thread-safe: calls on different threads never affect each other.
int variant_VariantToStr(char* valueText, int valueTextSize, const VARIANT* value, char* typeText,
                         int typeTextSize, LONG* indices, int indexCount, int* dimensionCount,
                         int* elementVarType, bool fullPrecision = false, double tolerance = 0);

// Parses `text` (ANSI code page) into `value`, whose type code the caller has
// set, or into one element of the array it holds (`indices`: one index per
// dimension, each inside its bounds).
//
// Integers: optional blanks and sign, then hexadecimal after "0x", octal
// after a leading "0", decimal otherwise, up to the first character that
// does not fit; no digits give 0. The value saturates at the limits of a
// 32-bit signed (VT_I1, VT_I2, VT_I4) or unsigned (VT_UI1, VT_UI2, VT_UI4)
// number and is then stored in the type's width (its low bits: "300" as
// VT_UI1 is 44). Reals: the longest decimal number at the start ('.' or the
// locale's separator), 0 when there is none. Booleans: "true" in any case
// gives 1; otherwise a leading decimal -1 gives -1, any other non-zero
// number 1, anything else 0. Dates: the ISO 8601 form of VariantChangeType;
// a text that is no date is refused and the value is left as it was.
// Strings: a new BSTR. For a single VT_BSTR value the BSTR it held before is
// overwritten, not freed: the caller keeps and frees it.
// VT_VARIANT: a single value becomes a VT_BSTR when the text is not empty and
// does not begin with a decimal digit, a VT_I4 otherwise; an element of a
// VT_VARIANT array receives a variant of type `elementVarType`.
//
// Returns VARIANT_CONV_DONE (also for VT_EMPTY, where nothing is stored), or
// VARIANT_CONV_REFUSED for a null text, an array without indices or with an
// index out of bounds, a by-reference or reserved type code, a type without
// parser, a text that is no date, or a variant inside a variant inside a
// variant. A refused call leaves `value` as it was.
//
// Thread-safe: calls on different threads never affect each other.
int variant_StrToVariant(const char* text, VARIANT* value, const LONG* indices,
                         int elementVarType = VT_EMPTY);

} // namespace wFunctions

// Conversions of automation values: VariantChangeType, the date text
// functions, and the decimal separator of the numeric locale.
//
// There is one set of text forms for every locale identifier (an LCID is
// accepted and has no effect):
//
// Numbers
//   Written: integers in decimal with a leading '-' when negative; reals
//   with 15 significant digits (4-byte reals: 7), trailing zeros dropped,
//   exponential form "1.5E+20" / "1E-05" when the decimal exponent is below
//   -4 or reaches the digit count; currency with up to four decimals.
//   Read: optional blanks, a sign, digits with an optional fraction and an
//   optional exponent ("e" or "E", sign, digits), optional blanks; the text
//   must be that and nothing else. Reals are rounded to integers half to
//   even. A value outside the target's range gives DISP_E_OVERFLOW, a text
//   that is no number DISP_E_TYPEMISMATCH.
//   The decimal separator is winplat::DecimalSeparator() in both
//   directions; '.' is accepted as well when reading.
//
// Booleans
//   VARIANT_TRUE (-1) and VARIANT_FALSE (0). To text: "-1" and "0", or
//   "True" and "False" with VARIANT_ALPHABOOL. From text: "True" or "False"
//   in any case, or a number (non-zero is true). As a number: -1 and 0.
//
// Dates (ISO 8601, calendar date and local time of day, no time zone)
//   Written, rounded to whole seconds:
//     "YYYY-MM-DD HH:MM:SS"  a date with a time of day,
//     "YYYY-MM-DD"           a date at midnight (the time part is 0),
//     "HH:MM:SS"             a time of day alone: the date part is day 0,
//                            1899-12-30, the date that means "no date".
//   Read: the same three forms; the date and the time may also be separated
//   by "T" instead of a blank, and the seconds may be left out ("HH:MM").
//   Exactly four digits of year and two of every other field, surrounding
//   blanks allowed. Anything else, an impossible date (2023-02-29, month
//   13, hour 24) or a year outside 0100..9999 gives DISP_E_TYPEMISMATCH.
//   The range of dates is 0100-01-01 00:00:00 to 9999-12-31 23:59:59.
//   A date as a number is the DATE value itself (days since 1899-12-30).
//
// A conversion that fails leaves the destination as it was.
#pragma once

#include "winplat/oleauto.h"

#include <optional>
#include <string>
#include <string_view>

// Flags of VariantChangeType(Ex).
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01; // accepted; objects are never converted
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;   // booleans to text as "True"/"False"
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10; // accepted; the names stay "True"/"False"

// Flags of VarBstrFromDate.
inline constexpr ULONG VAR_TIMEVALUEONLY = 0x01; // only "HH:MM:SS"
inline constexpr ULONG VAR_DATEVALUEONLY = 0x02; // only "YYYY-MM-DD"

// Locale identifiers callers pass; all read and write the same forms.
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Converts `src` to type `vt` into `dest`; `dest` may be `src`. A by-reference
// source is read through its reference. Types converted among each other:
// VT_EMPTY (as 0 or ""), VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_I8,
// VT_UI8, VT_INT, VT_UINT, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_BOOL.
// Any value converts to VT_EMPTY (it is cleared) and to its own type (a
// copy). Everything else (VT_NULL to another type, objects, error codes,
// decimals, arrays, by-reference targets) gives DISP_E_TYPEMISMATCH; a type
// no VARIANT can carry gives DISP_E_BADVARTYPE; a date outside the range as
// text E_INVALIDARG; null pointers E_INVALIDARG.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags,
                            VARTYPE vt);

// A date as text in the form above; E_INVALIDARG for a date outside the
// range (or not a number), E_OUTOFMEMORY.
HRESULT VarBstrFromDate(DATE date, LCID lcid, ULONG flags, BSTR* out);
// A text in one of the forms above as a date; DISP_E_TYPEMISMATCH otherwise.
HRESULT VarDateFromStr(const OLECHAR* text, LCID lcid, ULONG flags, DATE* out);

namespace winplat {

// The first and the last second of the date range.
inline constexpr DATE kMinDate = -657434.0;                     // 0100-01-01 00:00:00
inline constexpr DATE kMaxDate = 2958465.0 + 86399.0 / 86400.0; // 9999-12-31 23:59:59

// The decimal separator of the numeric locale: the environment variable
// RIDOREZO6_DECIMAL_SEPARATOR when it holds exactly one character (read
// once, at first use); otherwise the radix character of the calling
// thread's LC_NUMERIC locale (setlocale / uselocale), '.' in the "C" locale
// and when that character takes more than one byte.
char DecimalSeparator();

// The DATE of a calendar date and time of day (proleptic Gregorian
// calendar); nullopt for an impossible date or one outside the range.
std::optional<DATE> MakeDate(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);

// The text form of a date (VAR_TIMEVALUEONLY / VAR_DATEVALUEONLY choose a
// part); nullopt outside the range.
std::optional<std::string> FormatDate(DATE date, ULONG flags = 0);
// The date of a text in one of the accepted forms; nullopt otherwise.
std::optional<DATE> ParseDate(std::string_view text);

} // namespace winplat

// IEC 61131-3 literals of durations, dates, times of day and dates with
// times: the rules by which the reference type information component's
// date/time checker (ITypeInfoDateTime::CheckDateTime) judges a text.
//
// A literal is a type keyword, '#', and the value, with nothing before or
// after it and no white space anywhere:
//
//   duration       T# or TIME#, an optional sign ('+' or '-'), then one or
//                  more components "number unit" with the units d, h, m, s
//                  and ms:
//                  - units in strictly descending order (d, h, m, s, ms),
//                    each at most once; units may be left out in between
//                    (T#1d_5s);
//                  - one optional '_' after a unit, and only when another
//                    component follows (T#1h_30m, T#1h30m; not T#1h_);
//                  - the first component may exceed its unit (T#25h_15m,
//                    T#90m, T#1500ms); every later one must stay below it:
//                    h < 24, m < 60, s < 60, ms < 1000;
//                  - only the last component may carry a fraction, a '.'
//                    with digits on both sides (T#1.5h, T#1m_2.25s);
//                  - a negative duration is written T#-5s; "-" and "+" only
//                    directly after the '#';
//                  - the magnitude has no limit here: how large a duration
//                    a variable can hold is its type's business (the symbol
//                    model limits TIME to 32-bit milliseconds itself).
//                  The units us and ns and the long types (LT#, LTIME#) are
//                  not accepted: the types checked here count milliseconds.
//   date           D# or DATE#, then year-month-day: year 1 to 9999,
//                  month 1 to 12, day 1 to the length of the month in the
//                  Gregorian calendar, proleptic (February has 29 days in
//                  years divisible by 4, except in centuries not divisible
//                  by 400: 2000-02-29 and 2024-02-29 are dates, 1900-02-29
//                  is not).
//   time of day    TOD# or TIME_OF_DAY#, then hour:minute:second; hour 0 to
//                  23, minute 0 to 59, second 0 to 59 with an optional
//                  fraction (12:00:00.5). All three fields are required.
//                  24:00:00 and the leap second 23:59:60 are not times of
//                  day.
//   date and time  DT# or DATE_AND_TIME#, then a date, '-', a time of day
//                  (DT#2024-02-29-23:59:59.999).
//
// Keywords and units are read in any case (t#5S, Date#2024-01-01).
// Numbers are decimal digits, with single underscores between two digits
// as IEC allows (T#1_000ms, D#2_024-01-01); leading zeros are allowed
// (T#007s, D#2024-1-9 and D#2024-01-09 alike).
#pragma once

#include "winplat/types.h"

#include <string_view>

namespace refsymbol {

// The four kinds of literal.
enum class IecLiteralKind { None, Duration, Date, TimeOfDay, DateAndTime };

// The checker's verdicts, as CheckDateTime reports them in its result.
inline constexpr LONG IECLIT_VALID = 0;
// Not a literal: unknown keyword, bad characters, missing or misplaced parts.
inline constexpr LONG IECLIT_SYNTAX = 1;
// A literal whose fields are out of range: month 13, 30 February, 24:00:00,
// T#1h_60m.
inline constexpr LONG IECLIT_RANGE = 2;
// A valid literal of a kind that was not asked for (a date where only
// durations are wanted).
inline constexpr LONG IECLIT_KIND = 3;

struct IecLiteralCheck {
    IecLiteralKind kind = IecLiteralKind::None; // from the keyword; None when unknown
    LONG verdict = IECLIT_SYNTAX;               // IECLIT_VALID, _SYNTAX or _RANGE
};

// Judges `text` as a literal of any of the four kinds. A text that breaks
// the syntax and a range rule alike is a syntax error.
IecLiteralCheck CheckIecLiteral(std::string_view text);

// The kind a type keyword names (TIME, DATE, TIME_OF_DAY or TOD,
// DATE_AND_TIME or DT, in any case); None for any other text.
IecLiteralKind IecKindOfTypeName(std::string_view name);

} // namespace refsymbol

// DATE values and their ISO 8601 text form.
//
// A DATE counts days from 1899-12-30 00:00; its fraction is the time of day.
// Before that day the integer part counts back and the fraction still runs
// forward through the day: -1.25 is 1899-12-29 06:00, and -0.5 is the same
// moment as 0.5. Conversions therefore go through a linear count of seconds
// since 1899-12-30 00:00, where those rules live in one place.
#include "auto_internal.h"

#include <cmath>
#include <cstdio>

namespace {

// Seconds in one day; every conversion in this file moves between day counts and seconds through
// this factor.
constexpr std::int64_t kSecondsPerDay = 86400;

// Days between 1970-01-01 and a date of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting months from March puts the leap day at the end of the year, so January and February
    // count as months 11 and 12 of the year before; 2000-01-15 is handled as year 1999.
    y -= m <= 2 ? 1 : 0;
    // Floor division by 400, because plain division truncates toward zero: y = -1 gives (-1 - 399)
    // / 400 = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    // Year of the 400-year era, always 0 to 399, since era is floored.
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Zero-based day of the year counted from March 1. (153 * mp + 2) / 5 sums the month lengths
    // 31, 30, 31, 30, 31, and so on: April (mp 1) starts at 155 / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    // Day of the era: 365 days a year, one more every fourth year, one fewer every hundredth. The
    // 400th year's extra day is carried by era * 146097.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 moves the origin from the era's 0000-03-01, where doe is 0, to
    // 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Calendar date produced by CivilFromDays; month runs 1 to 12 and day 1 to 31.
struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of DaysFromCivil: turns a day count from 1970-01-01 back into a proleptic Gregorian
// date.
constexpr Civil CivilFromDays(std::int64_t z) {
    // Shifts the origin back to 0000-03-01, so whole eras start at multiples of 146097.
    z += 719468;
    // Floor division, so days before the origin fall into negative eras.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the era's leap days before dividing by 365: one per 1460 days, one back per 36524,
    // and the era's last day (doe 146096). This keeps a leap day from being counted as the first
    // day of the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index from March, inverting the cumulative month-length formula used in DaysFromCivil.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based index back into 1 to 12; indexes 10 and 11 are January and February.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the following calendar year, undoing the shift in
    // DaysFromCivil.
    return {y + (m <= 2 ? 1 : 0), m, d};
}

// Day 0 of the DATE scale, counted from 1970-01-01.
constexpr std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);
// These checks pin the day numbers that kFirstSecond and kLastSecond hard-code: 0100-01-01 is day
// -657434 and 9999-12-31 is day 2958465.
static_assert(DaysFromCivil(100, 1, 1) - kEpochDays == -657434);
static_assert(DaysFromCivil(9999, 12, 31) - kEpochDays == 2958465);
static_assert(DaysFromCivil(2000, 1, 1) - kEpochDays == 36526);

// First valid moment, 0100-01-01 00:00:00. The last valid moment is 23:59:59 of 9999-12-31.
constexpr std::int64_t kFirstSecond = -657434 * kSecondsPerDay;
constexpr std::int64_t kLastSecond = 2958465 * kSecondsPerDay + kSecondsPerDay - 1;

// The moment of a DATE rounded to whole seconds; nullopt outside the range.
std::optional<std::int64_t> SecondsOf(DATE date) {
    // The rough test keeps the arithmetic below in range; the exact one
    // follows the rounding.
    if (!std::isfinite(date) || date < winplat::kMinDate - 2 || date > winplat::kMaxDate + 2)
        return std::nullopt;
    // trunc goes toward zero and the fraction is taken without sign, so -1.25 gives day -1 and
    // 0.25. The moment is -86400 + 21600 = -64800, that is 1899-12-29 06:00. -0.5 gives day 0 and
    // 43200 seconds, the same as 0.5.
    const double day = std::trunc(date);
    const double fraction = std::fabs(date - day);
    // Rounds half away from zero. A fraction just under 1 becomes 86400 and carries into the next
    // day through the linear count. For example, -1.9999999 gives -86400 + 86400 = 0, which is
    // 1899-12-30 00:00.
    const std::int64_t seconds = std::llround(fraction * kSecondsPerDay);
    const std::int64_t moment = static_cast<std::int64_t>(day) * kSecondsPerDay + seconds;
    // The coarse test above lets through dates up to two days past the limits; they are refused
    // here, after rounding, against the exact first and last second.
    if (moment < kFirstSecond || moment > kLastSecond)
        return std::nullopt;
    return moment;
}

// Floor division: C++ truncates toward zero, so the quotient is lowered by one when the remainder
// is nonzero and the signs differ. FloorDiv(-64800, 86400) gives 0 - 1 = -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Inverse of SecondsOf: turns a linear second count into a DATE, keeping the rule that the
// fraction runs forward within a day before the epoch.
DATE DateOfSeconds(std::int64_t moment) {
    const std::int64_t days = FloorDiv(moment, kSecondsPerDay);
    // Always 0 to 86399 because days is floored.
    const std::int64_t ofDay = moment - days * kSecondsPerDay;
    const double fraction = static_cast<double>(ofDay) / kSecondsPerDay;
    // Before day 0 the fraction is subtracted so that its magnitude still counts forward through
    // the day. Moment -64800 gives days -1 and ofDay 21600, so the result is -1 - 0.25 = -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

// Gregorian leap rule: 2000 is leap, 1900 is not.
bool IsLeap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12 here; every caller checks that before calling.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The same six characters std::isspace accepts in the C locale, without depending on the current
// locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// `count` decimal digits at `text[pos]`; nullopt when one is no digit.
std::optional<int> Digits(std::string_view text, std::size_t pos, std::size_t count) {
    // Refuses a field that would run past the end before any character is read.
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        // At most four digits are read by the callers, so the value fits easily in an int.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "HH:MM" or "HH:MM:SS", the whole text; seconds of the day.
std::optional<std::int64_t> ReadTime(std::string_view text) {
    // Only the two exact lengths pass, so the fixed offsets read below are always inside the text.
    if (text.size() != 5 && text.size() != 8)
        return std::nullopt;
    const auto hour = Digits(text, 0, 2);
    const auto minute = Digits(text, 3, 2);
    // Hours 0 to 23 and minutes 0 to 59; "24:00" is refused.
    if (!hour || !minute || text[2] != ':' || *hour > 23 || *minute > 59)
        return std::nullopt;
    int second = 0;
    if (text.size() == 8) {
        const auto s = Digits(text, 6, 2);
        if (text[5] != ':' || !s || *s > 59)
            return std::nullopt;
        second = *s;
    }
    // "06:30" gives 6 * 3600 + 30 * 60 = 23400 seconds.
    return std::int64_t{*hour} * 3600 + std::int64_t{*minute} * 60 + second;
}

// "YYYY-MM-DD", the whole text; the day on the DATE scale.
std::optional<std::int64_t> ReadDay(std::string_view text) {
    // Fixed positions only: no sign, and no short month or day such as "2000-1-5".
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    // Years below 100 are refused to match the start of the DATE range; four digits cap the year
    // at 9999. "2001-02-29" fails the month-length check.
    if (!year || !month || !day || *year < 100 || *month < 1 || *month > 12 || *day < 1 ||
        static_cast<unsigned>(*day) > DaysInMonth(*year, static_cast<unsigned>(*month)))
        return std::nullopt;
    // Rebases the 1970 count onto the DATE scale: "2000-01-01" gives 36526.
    return DaysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) -
           kEpochDays;
}

} // namespace

namespace winplat::detail {

// True exactly when the date is finite and, after rounding to the second, lies between 0100-01-01
// and the end of 9999-12-31.
bool DateInRange(DATE date) {
    return SecondsOf(date).has_value();
}

} // namespace winplat::detail

namespace winplat {

// Validates every field and then goes through the linear second count, so days before 1899-12-30
// get the backward integer part. 1899-12-29 06:00 gives moment -64800, which becomes -1.25.
std::optional<DATE> MakeDate(int year, int month, int day, int hour, int minute, int second) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month)) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
    return DateOfSeconds(days * kSecondsPerDay + std::int64_t{hour} * 3600 +
                         std::int64_t{minute} * 60 + second);
}

std::optional<std::string> FormatDate(DATE date, ULONG flags) {
    const auto moment = SecondsOf(date);
    if (!moment)
        return std::nullopt;
    // Floor division gives the calendar day even for negative moments; ofDay stays 0 to 86399.
    const std::int64_t days = FloorDiv(*moment, kSecondsPerDay);
    const std::int64_t ofDay = *moment - days * kSecondsPerDay;

    char dayText[32];
    // CivilFromDays counts from 1970-01-01, so the DATE day is shifted back by kEpochDays.
    const Civil civil = CivilFromDays(days + kEpochDays);
    // The range check in SecondsOf keeps the year between 100 and 9999, so the text is always four
    // digits wide.
    std::snprintf(dayText, sizeof dayText, "%04d-%02u-%02u", static_cast<int>(civil.year),
                  civil.month, civil.day);
    char timeText[32];
    std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", static_cast<int>(ofDay / 3600),
                  static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));

    // When both flags are set, the time-only form wins because it is tested first.
    if (flags & VAR_TIMEVALUEONLY)
        return std::string(timeText);
    if (flags & VAR_DATEVALUEONLY)
        return std::string(dayText);
    // 0.5 prints as "12:00:00". Day 0 at midnight also prints only "00:00:00".
    if (days == 0)
        return std::string(timeText); // day 0 carries no date
    // A date at midnight prints only its day: 36526.0 gives "2000-01-01".
    if (ofDay == 0)
        return std::string(dayText);
    return std::string(dayText) + ' ' + timeText;
}

std::optional<DATE> ParseDate(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // The date form is chosen by a '-' at index 4. Any other text must be a bare time.
    if (text.size() >= 10 && text[4] == '-') {
        const auto day = ReadDay(text.substr(0, 10));
        if (!day)
            return std::nullopt;
        std::int64_t ofDay = 0;
        if (text.size() > 10) {
            // The date and time may be separated by a space or 'T'. A text of exactly 11
            // characters passes an empty time to ReadTime, which refuses it.
            if (text[10] != ' ' && text[10] != 'T')
                return std::nullopt;
            const auto time = ReadTime(text.substr(11));
            if (!time)
                return std::nullopt;
            ofDay = *time;
        }
        // ReadDay limits the year to 100 to 9999, so the result needs no further range check.
        return DateOfSeconds(*day * kSecondsPerDay + ofDay);
    }
    const auto time = ReadTime(text);
    if (!time)
        return std::nullopt;
    // A bare time lands on day 0: "12:00" gives 0.5.
    return DateOfSeconds(*time);
}

} // namespace winplat

// The locale is ignored; the text is always the fixed ISO form.
HRESULT VarBstrFromDate(DATE date, LCID, ULONG flags, BSTR* out) {
    if (!out)
        return E_INVALIDARG;
    const auto text = winplat::FormatDate(date, flags);
    // NaN, infinite and out-of-range dates are refused, and *out is then left unchanged.
    if (!text)
        return E_INVALIDARG;
    // The text is ASCII: its characters widen one to one.
    const std::u16string wide(text->begin(), text->end());
    // A length-based copy, so the BSTR holds the exact character count.
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!result)
        return E_OUTOFMEMORY;
    *out = result;
    // The caller owns the new BSTR and frees it with SysFreeString.
    return S_OK;
}

// The locale and flags are ignored; only the ISO forms parse.
HRESULT VarDateFromStr(const OLECHAR* text, LCID, ULONG, DATE* out) {
    if (!out)
        return E_INVALIDARG;
    std::string ascii;
    // A null text is read as empty, and the parse below then fails with DISP_E_TYPEMISMATCH.
    if (text) {
        for (const OLECHAR* p = text; *p; ++p) {
            if (*p > 0x7F)
                return DISP_E_TYPEMISMATCH; // no character of the form lies beyond ASCII
            ascii += static_cast<char>(*p);
        }
    }
    const auto date = winplat::ParseDate(ascii);
    if (!date)
        return DISP_E_TYPEMISMATCH;
    *out = *date;
    return S_OK;
}

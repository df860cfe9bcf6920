// The IEC 61131-3 date and time literal rules of the reference date/time
// checker (see refsymbol/IecDateTime.h for the rules themselves).
#include "refsymbol/IecDateTime.h"

#include <cstddef>
#include <cstdint>

namespace refsymbol {

namespace {

// Numbers saturate here: far above every field limit, far below overflow.
constexpr std::uint64_t kSaturated = 1000000000000ULL;

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// A reading position in the literal.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    bool Take(char c) {
        if (AtEnd() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    // Takes `c` in either case.
    bool TakeNoCase(char c) {
        if (AtEnd() || Upper(text_[pos_]) != c)
            return false;
        ++pos_;
        return true;
    }

    // An unsigned integer: a digit, then digits each optionally preceded by
    // a single '_'. False when no digit stands here.
    bool Number(std::uint64_t& value) {
        if (!IsDigit(Peek()))
            return false;
        value = 0;
        for (;;) {
            if (IsDigit(Peek())) {
                value = value * 10 + static_cast<std::uint64_t>(Peek() - '0');
                if (value > kSaturated)
                    value = kSaturated;
                ++pos_;
            } else if (Peek() == '_' && IsDigit(Peek(1))) {
                ++pos_;
            } else {
                return true;
            }
        }
    }

    // An optional fraction: '.' and an unsigned integer. False for a '.'
    // without digits behind it; `had` tells whether there was a fraction.
    bool Fraction(bool& had) {
        had = false;
        if (Peek() != '.')
            return true;
        ++pos_;
        std::uint64_t ignored = 0;
        had = true;
        return Number(ignored);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The verdict of one value part: syntax first, then range.
struct Verdict {
    bool syntax = true;
    bool range = true;

    LONG Code() const {
        if (!syntax)
            return IECLIT_SYNTAX;
        return range ? IECLIT_VALID : IECLIT_RANGE;
    }
};

bool IsLeapYear(std::uint64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint64_t DaysInMonth(std::uint64_t year, std::uint64_t month) {
    static const std::uint64_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kDays[month - 1];
}

// year-month-day
void ReadDate(Reader& r, Verdict& v) {
    std::uint64_t year = 0, month = 0, day = 0;
    if (!r.Number(year) || !r.Take('-') || !r.Number(month) || !r.Take('-') || !r.Number(day)) {
        v.syntax = false;
        return;
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        v.range = false;
}

// hour:minute:second[.fraction]
void ReadDaytime(Reader& r, Verdict& v) {
    std::uint64_t hour = 0, minute = 0, second = 0;
    bool fraction = false;
    if (!r.Number(hour) || !r.Take(':') || !r.Number(minute) || !r.Take(':') || !r.Number(second) ||
        !r.Fraction(fraction)) {
        v.syntax = false;
        return;
    }
    // A fraction cannot lift a second of 59 to 60: 59.999 stays below.
    if (hour > 23 || minute > 59 || second > 59)
        v.range = false;
}

// [sign] component { ['_'] component }, component = number [fraction] unit.
void ReadDuration(Reader& r, Verdict& v) {
    if (!r.Take('-'))
        r.Take('+');
    // Units by rank, most significant first, with the limit of a component
    // that is not the first one.
    static const std::uint64_t kLimit[] = {0 /* d: only ever first */, 24, 60, 60, 1000};
    int lastRank = -1;
    for (;;) {
        std::uint64_t number = 0;
        bool fraction = false;
        if (!r.Number(number) || !r.Fraction(fraction)) {
            v.syntax = false;
            return;
        }
        int rank = -1;
        if (r.TakeNoCase('D'))
            rank = 0;
        else if (r.TakeNoCase('H'))
            rank = 1;
        else if (Upper(r.Peek()) == 'M' && Upper(r.Peek(1)) == 'S') {
            r.TakeNoCase('M');
            r.TakeNoCase('S');
            rank = 4;
        } else if (r.TakeNoCase('M'))
            rank = 2;
        else if (r.TakeNoCase('S'))
            rank = 3;
        if (rank < 0 || rank <= lastRank) {
            v.syntax = false; // no unit, an unknown one, or out of order
            return;
        }
        if (lastRank >= 0 && number >= kLimit[rank])
            v.range = false;
        lastRank = rank;
        if (r.AtEnd())
            return;
        if (fraction) {
            v.syntax = false; // only the last component has a fraction
            return;
        }
        r.Take('_'); // optional; a component must follow either way
    }
}

} // namespace

IecLiteralKind IecKindOfTypeName(std::string_view name) {
    if (EqualNoCase(name, "TIME"))
        return IecLiteralKind::Duration;
    if (EqualNoCase(name, "DATE"))
        return IecLiteralKind::Date;
    if (EqualNoCase(name, "TIME_OF_DAY") || EqualNoCase(name, "TOD"))
        return IecLiteralKind::TimeOfDay;
    if (EqualNoCase(name, "DATE_AND_TIME") || EqualNoCase(name, "DT"))
        return IecLiteralKind::DateAndTime;
    return IecLiteralKind::None;
}

IecLiteralCheck CheckIecLiteral(std::string_view text) {
    IecLiteralCheck check;
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos)
        return check;
    const std::string_view keyword = text.substr(0, hash);
    if (EqualNoCase(keyword, "T") || EqualNoCase(keyword, "TIME"))
        check.kind = IecLiteralKind::Duration;
    else if (EqualNoCase(keyword, "D") || EqualNoCase(keyword, "DATE"))
        check.kind = IecLiteralKind::Date;
    else if (EqualNoCase(keyword, "TOD") || EqualNoCase(keyword, "TIME_OF_DAY"))
        check.kind = IecLiteralKind::TimeOfDay;
    else if (EqualNoCase(keyword, "DT") || EqualNoCase(keyword, "DATE_AND_TIME"))
        check.kind = IecLiteralKind::DateAndTime;
    else
        return check;

    Reader r(text.substr(hash + 1));
    Verdict v;
    switch (check.kind) {
    case IecLiteralKind::Duration:
        ReadDuration(r, v);
        break;
    case IecLiteralKind::Date:
        ReadDate(r, v);
        break;
    case IecLiteralKind::TimeOfDay:
        ReadDaytime(r, v);
        break;
    case IecLiteralKind::DateAndTime:
        ReadDate(r, v);
        if (v.syntax && !r.Take('-'))
            v.syntax = false;
        if (v.syntax)
            ReadDaytime(r, v);
        break;
    case IecLiteralKind::None:
        break;
    }
    if (!r.AtEnd())
        v.syntax = false;
    check.verdict = v.Code();
    return check;
}

} // namespace refsymbol

// Helpers shared by the conversion code of automation values: the number
// texts and the calendar arithmetic behind DATE.
#pragma once

#include "winplat/variantconv.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winplat::detail {

// A number read from a whole text. Texts without fraction and exponent are
// kept exactly as integers; the others as a double.
struct NumberText {
    bool integral = false;
    bool negative = false;       // integral: the sign of `magnitude`
    bool magnitudeHuge = false;  // integral: beyond 2^64 - 1
    std::uint64_t magnitude = 0; // integral: the absolute value
    double real = 0;             // the value as a double, in every case
};

// Reads a whole text in the number form of variantconv.h (blanks around,
// sign, digits, fraction with '.' or the locale's separator, exponent);
// nullopt for anything else.
std::optional<NumberText> ReadNumberText(std::string_view text);

// A real in the form of printf's "%.<digits>G" with the locale's decimal
// separator; "inf", "-inf", "nan" for values that are not finite.
std::string WriteRealText(double value, int digits);

// Whether `date` rounded to whole seconds lies inside the date range.
bool DateInRange(DATE date);

} // namespace winplat::detail

// Runs with RIDOREZO6_DECIMAL_SEPARATOR="," in the environment: the decimal
// separator of the numeric locale is then a comma, and reals are typed with
// it; the point is no longer part of a number.
#include "synchecks_fixtures.h"

#include "winplat/variantconv.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using syntest::ExpectTextAfter;
using syntest::RunOn;
using wEKMSynChecks::ValidateDouble;
using wEKMSynChecks::ValidateFloat;
using wEKMSynChecks::ValidateLong;
using wEKMSynChecks::ValidateUnsignedLong;

TEST(DecimalComma, OverrideFromTheEnvironment) {
    ASSERT_EQ(',', winplat::DecimalSeparator());
}

TEST(DecimalComma, RealsUseTheComma) {
    struct {
        std::string text;
        int result;
        double value;
    } cases[] = {
        {"1,5", 1, 1.5},
        {",5", 1, 0.5},
        {"5,", 1, 5.0},
        {"-0,5e1", 1, -5.0},
        {" 2,25 ", 1, 2.25},
        {"1.5", 0, 1.0},
        {"1,5,5", 0, 1.5},
        {",", 0, 0.0},
        {"1,e3", 1, 1000.0},
        {"1,7976931348623157e308", 1, 1.7976931348623157e308},
        {"1,7976931348623159e308", 0, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto d = RunOn<double>(ValidateDouble, c.text, 77.0);
        EXPECT_EQ(c.result, d.result);
        EXPECT_EQ(c.value, d.value);
        ExpectTextAfter(c.text, d, c.result);

        const auto f = RunOn<float>(ValidateFloat, c.text, 77.0f);
        const bool fits = c.result == 1 && c.value < 3.5e38;
        EXPECT_EQ(fits ? 1 : 0, f.result);
        EXPECT_EQ(fits ? static_cast<float>(c.value) : 0.0f, f.value);
    }
}

// Integers have no separator: the comma stops them like any other character.
TEST(DecimalComma, IntegersAreNotAffected) {
    const auto l = RunOn<LONG>(ValidateLong, "1,5", 77);
    EXPECT_EQ(0, l.result);
    EXPECT_EQ(1, l.value);
    const auto u = RunOn<ULONG>(ValidateUnsignedLong, " 15 ", 77u);
    EXPECT_EQ(1, u.result);
    EXPECT_EQ(15u, u.value);
}

} // namespace

// Runs with RIDOREZO6_DECIMAL_SEPARATOR="," in the environment: the
// separator of the numeric locale is then a comma for every conversion,
// whatever the process's locale.
#include "variant_fixtures.h"

#include "winplat/variantconv.h"

#include <gtest/gtest.h>

namespace {

using vartest::Owned;

TEST(DecimalComma, OverrideFromTheEnvironment) {
    // Every later expectation in this suite assumes the comma, so the separator is checked on its
    // own first.
    EXPECT_EQ(',', winplat::DecimalSeparator());
}

TEST(DecimalComma, ValueTextsUseTheComma) {
    struct {
        double value;
        bool fullPrecision;
        const char* text;
    } cases[] = {{1.5, false, "1,5"},
                 {1.0, false, "1,0"},
                 {0.0, false, "0,0"},
                 {0.05, false, "5,e-002"},
                 {1234567.0, false, "1,23457e+006"},
                 {1.0 / 3.0, true, "0,333333333333333315"}};
    for (const auto& c : cases) {
        Owned v(VT_R8);
        v.v.dblVal = c.value;
        EXPECT_EQ(c.text, vartest::TextOf(v.v, c.fullPrecision)) << c.value;
    }
    Owned single(VT_R4);
    single.v.fltVal = 2.0f;
    EXPECT_EQ("2,0", vartest::TextOf(single.v));
}

TEST(DecimalComma, ParsingAcceptsCommaAndPoint) {
    // The point is still accepted. Leading blanks are skipped, and text after the number is
    // ignored.
    for (const char* text : {"2,5", "2.5", " 2,5e0xyz"}) {
        Owned v(VT_R8);
        EXPECT_EQ(-2, wFunctions::variant_StrToVariant(text, &v.v, nullptr, 0));
        EXPECT_EQ(2.5, v.v.dblVal) << text;
    }
}

TEST(DecimalComma, RoundTripAtFullPrecision) {
    for (double value : {0.1, -2.5e-5, 123456789.123, 1e300}) {
        Owned v(VT_R8);
        v.v.dblVal = value;
        const std::string text = vartest::TextOf(v.v, true);
        // The text must contain the comma, so the value really returns through the comma form.
        EXPECT_NE(std::string::npos, text.find(',')) << text;
        Owned back(VT_R8);
        EXPECT_EQ(-2, wFunctions::variant_StrToVariant(text.c_str(), &back.v, nullptr, 0));
        EXPECT_EQ(value, back.v.dblVal) << text;
    }
}

TEST(DecimalComma, ChangeTypeWritesAndReadsTheComma) {
    Owned real(VT_R8);
    real.v.dblVal = 2.5;
    Owned text;
    ASSERT_EQ(S_OK, VariantChangeType(&text.v, &real.v, 0, VT_BSTR));
    EXPECT_EQ(u"2,5", std::u16string(winplat::BstrView(text.v.bstrVal)));
    Owned back;
    ASSERT_EQ(S_OK, VariantChangeType(&back.v, &text.v, 0, VT_R8));
    EXPECT_EQ(2.5, back.v.dblVal);

    Owned currency(VT_CY);
    // A currency value holds its amount times 10000, so 125000 is 12.5, written as "12,5".
    currency.v.cyVal.int64 = 125000;
    ASSERT_EQ(S_OK, VariantChangeType(&text.v, &currency.v, 0, VT_BSTR));
    EXPECT_EQ(u"12,5", std::u16string(winplat::BstrView(text.v.bstrVal)));
}

TEST(DecimalComma, DatesStayIso) {
    Owned v(VT_DATE);
    v.v.date = 45352.5;
    // 45352.5 is noon of day 45352. Dates keep the ISO form, which has no decimal separator to
    // change.
    EXPECT_EQ("2024-03-01 12:00:00", vartest::TextOf(v.v));
}

} // namespace

// Numbers in the OBJ and STL texts: shortest round-trip digits in positional form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mesh/number_text.h"

namespace vf {
namespace {

// One value and the exact text expected for it. NaN can be listed as a value because the test
// compares only the texts.
struct NumberCase {
    double value;
    std::string text;
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, ShortestDigitsInPositionalForm) {
    // The string starts non-empty, so the check also shows that append_number adds at the end and
    // leaves earlier text in place.
    std::string out = "x";
    append_number(out, GetParam().value);
    EXPECT_EQ(out, "x" + GetParam().text);
}

// The extremes show that no exponent is written: the largest double has 17 significant digits and
// 292 zeros, 309 digits in all, and 5e-324 has its 5 in the 324th decimal place, after 323 zeros.
// Negative zero keeps its sign, while NaN loses it. 0.1 needs a single digit, but
// 0.30000000000000004 needs all 17 to read back as the same double.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberText,
    ::testing::Values(NumberCase{1.0, "1"}, NumberCase{-3.0, "-3"}, NumberCase{0.5, "0.5"}, NumberCase{0.1, "0.1"},
                      NumberCase{2.5, "2.5"}, NumberCase{0.30000000000000004, "0.30000000000000004"},
                      NumberCase{0.0, "0"}, NumberCase{-0.0, "-0"}, NumberCase{1e21, "1" + std::string(21, '0')},
                      NumberCase{1e-7, "0.0000001"}, NumberCase{-1.25e-5, "-0.0000125"},
                      // Repr digits, not the exact binary value's integer digits.
                      NumberCase{123456789012345680000.0, "123456789012345680000"},
                      NumberCase{1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
                      NumberCase{5e-324, "0." + std::string(323, '0') + "5"},
                      NumberCase{0.5773502691896258, "0.5773502691896258"}, NumberCase{1234.5, "1234.5"},
                      NumberCase{std::nan(""), "NaN"}, NumberCase{-std::nan(""), "NaN"},
                      NumberCase{std::numeric_limits<double>::infinity(), "inf"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "-inf"}));

}  // namespace
}  // namespace vf

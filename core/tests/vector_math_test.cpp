// Vector arithmetic over lists of numbers: the three readings, measures,
// normalising and the tolerance tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "utilities/vec3.h"
#include "vector/vector_math.h"

using namespace vf;
namespace vm = vf::VectorMath;

namespace {

using List = std::vector<double>;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lists of none, two and four items cover both rules: a missing coordinate reads as 0, and the
// 4 in the last list is dropped.
TEST(VectorReadings, ThreeComponentsFillWithZeroAndIgnoreTheRest) {
    EXPECT_EQ(vm::xyz(List{}), (Point3{}));
    EXPECT_EQ(vm::xyz(List{1, 2}), (Point3{1, 2, 0}));
    EXPECT_EQ(vm::xyz(List{1, 2, 3, 4}), (Point3{1, 2, 3}));
}

// The rows are filled by position, so the field order matters. The difference is a minus b: {1, 2}
// less {3, 4, 5} gives 1-3, 2-4 and 0-5, that is {-2, -2, -5}.
struct PairwiseCase {
    List a, b, sum, difference;
};

class Pairwise : public ::testing::TestWithParam<PairwiseCase> {};

TEST_P(Pairwise, RunsOverTheLongerListWithZeroForMissingItems) {
    const PairwiseCase& c = GetParam();
    EXPECT_EQ(vm::add(c.a, c.b), c.sum);
    EXPECT_EQ(vm::subtract(c.a, c.b), c.difference);
}

// The longer list is b in the first and third rows and a in the last, so a loop bounded by the
// size of just one argument would fail. The row of empty lists expects an empty result, not a list
// of zeros.
INSTANTIATE_TEST_SUITE_P(Lists, Pairwise,
                         ::testing::Values(PairwiseCase{{1, 2}, {3, 4, 5}, {4, 6, 5}, {-2, -2, -5}},
                                           PairwiseCase{{}, {}, {}, {}},
                                           PairwiseCase{{1}, {0, 2}, {1, 2}, {1, -2}},
                                           PairwiseCase{{1, 2, 3, 4, 5}, {1}, {2, 2, 3, 4, 5}, {0, 2, 3, 4, 5}}));

// Both no lists and a list of empty lists give an empty result. For {2, 4, 6} and {2} the sums are
// 4, 4 and 6, and each is divided by the two lists. An average of no lists has no item to divide,
// so the zero count does no harm.
TEST(VectorSums, SumAndAverageRunOverTheLongestList) {
    EXPECT_EQ(vm::sum({}), List{});
    EXPECT_EQ(vm::sum({{}, {}}), List{});
    EXPECT_EQ(vm::sum({{1, 2}, {3}}), (List{4, 2}));
    // The count divides every item, also those some lists lack.
    EXPECT_EQ(vm::average({{2, 4, 6}, {2}}), (List{2, 2, 3}));
    EXPECT_EQ(vm::average({}), List{});
}

TEST(VectorMeasures, LengthAndQuadranceUseEveryItemMagnitudeOnlyThree) {
    const List v{3, 4, 12, 100};
    // Cutting v to three components leaves 9 + 16 + 144 = 169, whose root is 13. The list versions
    // below also count the fourth item, which adds 10000 and gives 10169.
    EXPECT_EQ(vec::length(vm::xyz(v)), 13.0);
    EXPECT_DOUBLE_EQ(vm::length(v), std::sqrt(10169.0));
    EXPECT_EQ(vm::quadrance(v), 10169.0);
    EXPECT_EQ(vm::length(List{}), 0.0);
}

struct SpreadCase {
    List a, b;
    double spread;
};

class Spread : public ::testing::TestWithParam<SpreadCase> {};

// The value is 1 - dot² / (|a|² · |b|²). For {1, 0, 0} and {1, 1, 0} the dot product is 1 and the
// squares are 1 and 2, so the spread is 1 - 1/2 = 0.5.
TEST_P(Spread, IsOneMinusTheSquaredCosine) {
    EXPECT_DOUBLE_EQ(vm::spread(GetParam().a, GetParam().b), GetParam().spread);
}

// A zero vector would make the quotient 0/0, and the rows pin the answer to 0 for it, also when
// the list is empty. In the last row the dot product is 1 and both squares are 2, hence 1 - 1/4 =
// 0.75.
INSTANTIATE_TEST_SUITE_P(Pairs, Spread,
                         ::testing::Values(SpreadCase{{1, 0, 0}, {0, 1, 0}, 1.0}, SpreadCase{{1, 0, 0}, {1, 1, 0}, 0.5},
                                           SpreadCase{{0, 0, 0}, {1, 1, 0}, 0.0}, SpreadCase{{1}, {}, 0.0},
                                           // Items past the third enter the squares but not the dot product.
                                           SpreadCase{{1, 0, 0, 1}, {1, 0, 0, 1}, 0.75}));

TEST(VectorMeasures, AngleInDegreesZeroForAZeroVectorNaNForNaN) {
    EXPECT_EQ(vm::angle({1, 0, 0}, {-1, 0, 0}), 180.0);
    EXPECT_EQ(vm::angle({1, 0, 0}, {0, 3, 0}), 90.0);
    EXPECT_EQ(vm::angle({1, 0, 0}, {1, 0, 0}), 0.0);
    // A zero vector gives the same 0 as two equal directions, so a caller can't tell the two apart
    // by the angle alone.
    EXPECT_EQ(vm::angle({0, 0, 0}, {1, 0, 0}), 0.0);
    // NaN has to come through: if it were treated like a zero vector, bad input would look like a
    // perfect match.
    EXPECT_TRUE(std::isnan(vm::angle({kNaN, 0, 0}, {1, 0, 0})));
}

TEST(VectorNormalising, ZeroAndOverflowingVectorsGiveZero) {
    EXPECT_EQ(vec::normalize_or_zero({3, 0, 0}), (Point3{1, 0, 0}));
    EXPECT_EQ(vec::normalize_or_zero({0, 0, 0}), (Point3{}));
    // Both components are finite, but their squares pass the largest double, so a length taken
    // from the squares is infinite. The expected answer is then the zero vector, as for a vector
    // without length.
    EXPECT_EQ(vec::normalize_or_zero({1e308, 1e308, 0}), (Point3{}));
    EXPECT_EQ(vm::set_magnitude({0, 0, 5}, 2), (Point3{0, 0, 2}));
    EXPECT_EQ(vm::set_magnitude({0, 0, 0}, 2), (Point3{}));
}

TEST(VectorNormalising, ReverseFlipsSignsOfZerosToo) {
    const Point3 r = vm::reverse({1, 0, 0});
    EXPECT_EQ(r, (Point3{-1, 0, 0}));
    // Negative zero equals positive zero, so the comparison above passes with either sign and only
    // signbit shows the difference. Negating each component gives -0.0, while computing 0 - x
    // would give +0.0.
    EXPECT_TRUE(std::signbit(r.y) && std::signbit(r.z));
}

TEST(VectorNormalising, BisectorOfTwoDirections) {
    const Point3 b = vm::bisect({1, 0, 0}, {0, 2, 0});
    // Both inputs count by direction only: {0, 2, 0} acts as {0, 1, 0}, so x and y come out equal.
    // The comparison is exact, so a change that moves the result by one last bit fails here.
    EXPECT_EQ(b.x, 0.7071067811865475);
    EXPECT_EQ(b.y, 0.7071067811865475);
    EXPECT_EQ(b.z, 0.0);
    // The unit directions cancel to zero, which leaves no bisector. Adding the raw vectors would
    // give {-2, 0, 0} and thus a false direction.
    EXPECT_EQ(vm::bisect({1, 0, 0}, {-3, 0, 0}), (Point3{}));
    EXPECT_EQ(vm::bisect({0, 0, 0}, {1, 0, 0}), (Point3{}));
}

struct DirectionTestCase {
    Point3 a, b;
    double tolerance;
    bool parallel, anti_parallel, collinear;
};

class DirectionTests : public ::testing::TestWithParam<DirectionTestCase> {};

// The three answers are checked separately because collinear is not simply parallel or
// anti-parallel: the rows hold cases where just one side of that equation is true.
TEST_P(DirectionTests, ParallelAntiParallelAndCollinear) {
    const DirectionTestCase& c = GetParam();
    EXPECT_EQ(vm::is_parallel(c.a, c.b, c.tolerance), c.parallel);
    EXPECT_EQ(vm::is_anti_parallel(c.a, c.b, c.tolerance), c.anti_parallel);
    EXPECT_EQ(vm::is_collinear(c.a, c.b, c.tolerance), c.collinear);
}

// Collinearity compares the squared cross product with the squared tolerance, and that product
// grows with the lengths. In the row with 1000 it is 1000 * 0.001 = 1, far above 1e-8, although
// the directions differ by only about a millionth of a radian and still count as parallel. The NaN
// row expects false from all three tests.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DirectionTests,
    ::testing::Values(DirectionTestCase{{1, 0, 0}, {2, 0, 0}, 1e-4, true, false, true},
                      DirectionTestCase{{1, 0, 0}, {-5, 0, 0}, 1e-4, false, true, true},
                      // A zero vector has no direction, yet its cross product is zero.
                      DirectionTestCase{{0, 0, 0}, {0, 0, 0}, 1e-4, false, false, true},
                      DirectionTestCase{{1, 0, 0}, {0, 0, 0}, 1e-4, false, false, true},
                      DirectionTestCase{{0, 0, 0}, {1, 2, 3}, 1e-4, false, false, true},
                      // The squared cross product equals 1e-8 here: the bound is strict.
                      DirectionTestCase{{1, 0, 0}, {1, 0.0001, 0}, 1e-4, true, false, false},
                      DirectionTestCase{{1000, 0, 0}, {1000, 0.001, 0}, 1e-4, true, false, false},
                      DirectionTestCase{{1, 0, 0}, {0, 1, 0}, 1e-4, false, false, false},
                      DirectionTestCase{{kNaN, 0, 0}, {1, 0, 0}, 1e-4, false, false, false}));

// A difference equal to the tolerance still passes, and a missing item counts as 0, so a trailing
// 0 changes nothing while a trailing 0.001 does. A list holding NaN isn't even the same as itself,
// since comparisons with NaN are false.
TEST(VectorTests, SameComparesPairwiseWithAnInclusiveBound) {
    EXPECT_TRUE(vm::is_same(List{0}, List{0.0001}, 0.0001));
    EXPECT_TRUE(vm::is_same(List{1, 2}, List{1, 2, 0}, 0.0001));
    EXPECT_FALSE(vm::is_same(List{1, 2}, List{1, 2, 0.001}, 0.0001));
    EXPECT_TRUE(vm::is_same(List{}, List{}, 0.0001));
    EXPECT_FALSE(vm::is_same(List{kNaN}, List{kNaN}, 0.0001));
}

// Upper and lower case may be mixed, but the order of the letters counts: "zx" is not taken as
// "xz" and falls back to all three coordinates.
TEST(VectorCoordinates, PairsByNameAnyOtherTextGivesAllThree) {
    const Point3 p{1, 2, 3};
    EXPECT_EQ(vm::coordinates(p, "XZ"), (List{1, 3}));
    EXPECT_EQ(vm::coordinates(p, "xy"), (List{1, 2}));
    EXPECT_EQ(vm::coordinates(p, "yZ"), (List{2, 3}));
    EXPECT_EQ(vm::coordinates(p, "zx"), (List{1, 2, 3}));
    EXPECT_EQ(vm::coordinates(p, ""), (List{1, 2, 3}));
    EXPECT_EQ(vm::coordinates(p, "xyz"), (List{1, 2, 3}));
}

}  // namespace

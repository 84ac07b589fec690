// Boolean results held against exact set volumes: every result must be a
// closed cell whose volume is the union, intersection or difference volume.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <numbers>
#include <string>

#include "boolean/boolean.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "topology/shell.h"

namespace vf {
namespace {

using namespace vf::testing;

// Runs intersection, union and difference on a table of solid pairs and on forty random ones, and
// accepts a result only if its outer shell is closed and its volume fits. Each table row supplies
// a builder, the operand volumes and a way to find the common volume; the test builds the pair in
// its own store, checks the operands and then compares the results. Where no exact value is known,
// the three results are checked against each other, which still exposes an error in any single
// one. The random pairs rely on those ties alone.
struct VolumeCase {
    std::string name;
    std::function<std::pair<CellHandle, CellHandle>(TopologyStore&)> make;
    double volume_a;
    double volume_b;
    // Exact volume of the common part; NaN where only the identities
    // U = A + B - I and D = A - I are checked.
    std::function<double(TopologyStore&, CellHandle, CellHandle)> common;
};

constexpr double kNoExact = std::numeric_limits<double>::quiet_NaN();

// The plane section of a box turned about z, made separately from the solid so that the expected
// area does not come from the code under test. The angle is in degrees.
Polygon2 turned_square(double cx, double cy, double half, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    Polygon2 out;
    for (auto [x, y] : Polygon2{{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        out.push_back({cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)});
    return out;
}

double ngon_area(int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n); }

// Copies the number into the returned function, which outlives this call inside the table, and
// ignores the store and the cells.
auto fixed(double v) {
    return [v](TopologyStore&, CellHandle, CellHandle) { return v; };
}

// The pairs go from plain boxes, through solids whose common part is a prism over a clipped
// polygon, to faceted spheres with no simple closed form. A new row needs a name of its own, since
// it becomes the test's name.
std::vector<VolumeCase> cases() {
    return {
        {"boxes_in_general_position",
         [](TopologyStore& s) {
             return std::pair{box_between(s, {0, 0, 0}, {2, 3, 4}), box_between(s, {1, -1, 2}, {3, 2, 5})};
         },
         24.0, 18.0, fixed(4.0)},
        {"boxes_crossing_through_the_middle",
         [](TopologyStore& s) {
             // Two bars cross at right angles and share the unit cube from 1 to 2 on each axis.
             // Each sticks out on both sides of the other, so the difference falls into two
             // separate parts, yet must still come back as one cell.
             return std::pair{box_between(s, {0, 1, 1}, {4, 2, 2}), box_between(s, {1, 0, 0}, {2, 3, 3})};
         },
         4.0, 9.0, fixed(1.0)},
        {"box_and_box_turned_about_z",
         [](TopologyStore& s) {
             return std::pair{box_between(s, {0, 0, 0}, {2, 2, 2}), turned_box(s, {2, 1, 1}, {1, 1, 2}, 45.0)};
         },
         8.0, 16.0, fixed(area2(clip2(turned_square(2, 1, 1, 45.0), rectangle2(0, 0, 2, 2))) * 2.0)},
        {"box_and_box_turned_about_two_axes",
         [](TopologyStore& s) {
             return std::pair{box_between(s, {0, 0, 0}, {2, 2, 2}),
                              turned_box(s, {1.3, 0.8, 1.1}, {0.9, 0.7, 1.2}, 30.0, 25.0)};
         },
         8.0, 8.0 * 0.9 * 0.7 * 1.2, fixed(kNoExact)},
        {"l_prism_and_box",
         [](TopologyStore& s) {
             // The L has area 5 and height 2, hence 10, and the box 1.5 * 3 * 4 = 18. The box
             // reaches past the L below and above, so only the clipped section matters.
             return std::pair{prism(s, kL, 2.0), box_between(s, {0.5, -1, -1}, {2, 2, 3})};
         },
         10.0, 18.0,
         fixed(area2(clip2({kL.begin(), kL.end()}, rectangle2(0.5, -1, 2, 2))) * 2.0)},
        {"cylinder_and_box",
         [](TopologyStore& s) {
             return std::pair{prism(s, regular_polygon(24, 1.0), 2.0), box_between(s, {0, -2, -1}, {2, 0.5, 3})};
         },
         ngon_area(24, 1.0) * 2.0, 2.0 * 2.5 * 4.0,
         fixed(area2(clip2(regular_polygon(24, 1.0), rectangle2(0, -2, 2, 0.5))) * 2.0)},
        {"cone_and_box_over_its_tip",
         [](TopologyStore& s) {
             // Cutting at half the height leaves a tip half as large in every direction, and so
             // one eighth of the volume.
             return std::pair{pyramid(s, regular_polygon(16, 1.0), 0.0, 2.0, 0.0, 0.0),
                              box_between(s, {-2, -2, 1}, {2, 2, 3})};
         },
         ngon_area(16, 1.0) * 2.0 / 3.0, 32.0, fixed(ngon_area(16, 1.0) * 2.0 / 3.0 / 8.0)},
        {"sphere_and_box_over_its_upper_half",
         [](TopologyStore& s) {
             // The expected half is measured from the cell, because a faceted sphere holds less
             // than a true one. The cut runs through the centre, where the solid is symmetric.
             return std::pair{uv_sphere(s, {0, 0, 0}, 1.0, 24, 12), box_between(s, {-2, -2, 0}, {2, 2, 2})};
         },
         kNoExact, 32.0, [](TopologyStore& s, CellHandle a, CellHandle) { return Cell::volume(s, a) / 2.0; }},
        {"sphere_and_turned_box",
         [](TopologyStore& s) {
             return std::pair{uv_sphere(s, {0.1, 0.2, 0.05}, 1.0, 16, 9),
                              turned_box(s, {0.7, 0.4, 0.3}, {0.6, 0.5, 0.8}, 20.0, 35.0)};
         },
         kNoExact, 8.0 * 0.6 * 0.5 * 0.8, fixed(kNoExact)},
        {"two_spheres",
         [](TopologyStore& s) {
             return std::pair{uv_sphere(s, {0, 0, 0}, 1.0, 20, 10), uv_sphere(s, {0.8, 0.3, 0.2}, 0.9, 18, 11)};
         },
         kNoExact, kNoExact, fixed(kNoExact)},
    };
}

class BooleanVolume : public ::testing::TestWithParam<VolumeCase> {};

// Turns a result into its volume. A failed operation is reported and gives NaN, which fails the
// caller's comparisons as well, and the missing cell is never read.
double result_volume(TopologyStore& s, const BooleanResult& r, const char* what) {
    EXPECT_TRUE(r.success) << what << ": " << r.message;
    if (!r.success) return kNoExact;
    EXPECT_EQ(r.result->kind, TopologyKind::Cell);
    const CellHandle c = r.result->as<TopologyKind::Cell>();
    EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, c))) << what << " gave an open shell";
    return Cell::volume(s, c);
}

TEST_P(BooleanVolume, ResultsAreClosedCellsOfTheSetVolumes) {
    const VolumeCase& c = GetParam();
    TopologyStore s;
    auto [a, b] = c.make(s);
    // The inputs' own measures stand in where no closed form is at hand.
    const double va = std::isnan(c.volume_a) ? Cell::volume(s, a) : c.volume_a;
    const double vb = std::isnan(c.volume_b) ? Cell::volume(s, b) : c.volume_b;
    // A wrong operand stops the test here, before its error could be blamed on an operation. The
    // bound is tighter than the one for results, which pass through more rounding.
    ASSERT_NEAR(Cell::volume(s, a), va, 1e-12 * va);
    ASSERT_NEAR(Cell::volume(s, b), vb, 1e-12 * vb);

    const double vi = result_volume(s, Boolean::perform_operation(s, a, b, BooleanOperation::Intersection), "I");
    const double vu = result_volume(s, Boolean::perform_operation(s, a, b, BooleanOperation::Union), "U");
    const double vd = result_volume(s, Boolean::perform_operation(s, a, b, BooleanOperation::Difference), "D");
    const double tol = 1e-9 * std::max(va, vb);
    const double exact = c.common(s, a, b);
    // Without an exact value the intersection is tested only through the identities below, where
    // it enters all three.
    if (!std::isnan(exact)) EXPECT_NEAR(vi, exact, tol);
    EXPECT_NEAR(vu, va + vb - vi, tol);
    EXPECT_NEAR(vd, va - vi, tol);
    // The difference the other way round closes the identity from B's side.
    const double vdb = result_volume(s, Boolean::perform_operation(s, b, a, BooleanOperation::Difference), "B-A");
    EXPECT_NEAR(vdb, vb - vi, tol);
}

INSTANTIATE_TEST_SUITE_P(Solids, BooleanVolume, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vf

namespace vf {
namespace {

// Turned boxes and prisms in many arrangements (fixed seed): every result is
// closed and the three volumes agree with each other.
TEST(BooleanVolume, RandomArrangementsKeepTheSetIdentities) {
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> at(-0.6, 0.6), half(0.3, 1.0), angle(0.0, 90.0);
    for (int round = 0; round < 40; ++round) {
        TopologyStore s;
        using namespace vf::testing;
        const CellHandle a = turned_box(s, {0, 0, 0}, {half(rng), half(rng), half(rng)}, angle(rng), angle(rng));
        // Takes turns between a box and a prism, whose side count 5 + round % 7 runs from 5 to 11.
        // The prism's height of 1.5 is centred on the drawn z by the shift of -0.75.
        const CellHandle b = round % 2
                                 ? turned_box(s, {at(rng), at(rng), at(rng)}, {half(rng), half(rng), half(rng)},
                                              angle(rng), angle(rng))
                                 : prism(s, regular_polygon(5 + round % 7, half(rng), at(rng), at(rng)), 1.5,
                                         {0, 0, at(rng) - 0.75});
        const double va = Cell::volume(s, a), vb = Cell::volume(s, b);
        auto volume_of = [&](BooleanOperation op) {
            const BooleanResult r = Boolean::perform_operation(s, a, b, op);
            // Zero is the true volume of an empty common part, so the sums below still hold: the
            // union must then be va + vb and the difference all of va.
            if (!r.success) return 0.0;  // an empty intersection
            const CellHandle c = r.result->as<TopologyKind::Cell>();
            EXPECT_TRUE(Shell::is_closed(s, Cell::outer_shell(s, c))) << "round " << round << " op " << int(op);
            return Cell::volume(s, c);
        };
        const double vi = volume_of(BooleanOperation::Intersection);
        const double tol = 1e-9 * std::max(va, vb);
        EXPECT_NEAR(volume_of(BooleanOperation::Union), va + vb - vi, tol) << "round " << round;
        EXPECT_NEAR(volume_of(BooleanOperation::Difference), va - vi, tol) << "round " << round;
        // The identities alone would also hold if all three results were off in step; this rules
        // out a common part larger than either operand.
        EXPECT_LE(vi, std::min(va, vb) + tol);
    }
}

}  // namespace
}  // namespace vf

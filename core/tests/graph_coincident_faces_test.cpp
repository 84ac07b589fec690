// The coincident face test and the hashed search for cells that touch across
// a face, checked against every face pair compared with every other.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "graph/coincident_faces.h"
#include "topology/types.h"

using namespace vf;
using namespace vf::graph;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

FaceBox box(Point3 lo, Point3 hi) { return {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}}; }

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Every face of every earlier cell against every face of every later one.
Pairs brute_force(const std::vector<FaceBox>& boxes, const std::vector<std::vector<std::uint32_t>>& cells,
                  double tolerance) {
    Pairs out;
    for (std::uint32_t i = 0; i < cells.size(); ++i)
        for (std::uint32_t j = i + 1; j < cells.size(); ++j) {
            bool joined = false;
            for (std::uint32_t a : cells[i])
                for (std::uint32_t b : cells[j]) joined = joined || coincident(boxes[a], boxes[b], tolerance);
            if (joined) out.emplace_back(i, j);
        }
    return out;
}

TEST(FaceBoxTest, IgnoresNaNAndIsInvertedWithoutCoordinates) {
    FaceBox b = face_box({{1, kNaN, 3}, {-1, 2, kNaN}, {0, 5, 3}});
    EXPECT_EQ(b.lo[0], -1);
    EXPECT_EQ(b.hi[0], 1);
    EXPECT_EQ(b.lo[1], 2);
    EXPECT_EQ(b.hi[1], 5);
    EXPECT_EQ(b.lo[2], 3);
    FaceBox empty = face_box({});
    EXPECT_EQ(empty.lo[1], std::numeric_limits<double>::max());
    EXPECT_EQ(empty.hi[1], -std::numeric_limits<double>::max());
    EXPECT_EQ(flat_axis(empty), 0);  // an extent of -inf is below 0.001
}

struct CoincidentCase {
    const char* name;
    FaceBox a, b;
    double tolerance;
    bool expected;
};

class CoincidentTest : public ::testing::TestWithParam<CoincidentCase> {};

TEST_P(CoincidentTest, Decides) {
    const CoincidentCase& c = GetParam();
    EXPECT_EQ(coincident(c.a, c.b, c.tolerance), c.expected);
    EXPECT_EQ(coincident(c.b, c.a, c.tolerance), c.expected);
}

const FaceBox kUnitX = box({1, 0, 0}, {1, 1, 1});  // the x = 1 side of a unit box

INSTANTIATE_TEST_SUITE_P(
    Cases, CoincidentTest,
    ::testing::Values(CoincidentCase{"same_face", kUnitX, kUnitX, 1e-4, true},
                      CoincidentCase{"planes_within_tolerance", kUnitX, box({1.0001, 0.2, 0.2}, {1.0001, 2, 2}), 1e-4,
                                     true},
                      CoincidentCase{"planes_apart", kUnitX, box({1.0002, 0, 0}, {1.0002, 1, 1}), 1e-4, false},
                      CoincidentCase{"touch_along_an_edge", kUnitX, box({1, 1, 0}, {1, 2, 1}), 1e-4, false},
                      CoincidentCase{"overlap_not_above_tolerance", kUnitX, box({1, 0.99995, 0}, {1, 2, 1}), 1e-4,
                                     false},
                      CoincidentCase{"overlap_above_tolerance", kUnitX, box({1, 0.999, 0}, {1, 2, 1}), 1e-4, true},
                      CoincidentCase{"other_flat_axis", kUnitX, box({0, 0, 1}, {1, 1, 1}), 1e-4, false},
                      // Slanted faces count as flat in z by their lowest point.
                      CoincidentCase{"slanted_by_lowest_point", box({0, 0, 0}, {1, 1, 1}),
                                     box({0.5, 0.5, 0}, {2, 2, 0}), 1e-4, true},
                      // Flat means an extent below 0.001, whatever the tolerance.
                      CoincidentCase{"nearly_flat_in_x_counts_as_z", box({0, 0, 0}, {0.002, 1, 1}),
                                     box({0, 0, 0}, {0, 1, 1}), 1e-4, false},
                      CoincidentCase{"tolerance_zero_needs_equal_planes", kUnitX, kUnitX, 0.0, true},
                      CoincidentCase{"negative_tolerance", kUnitX, kUnitX, -1.0, false},
                      CoincidentCase{"nan_tolerance", kUnitX, kUnitX, kNaN, false},
                      CoincidentCase{"infinite_tolerance", kUnitX, kUnitX, kInf, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Complex {
    std::vector<FaceBox> boxes;
    std::vector<std::vector<std::uint32_t>> cells;
};

// Boxes on a 3 x 3 x 3 lattice of unit cells, some missing, some shifted
// slightly along an axis, all faces held per cell with a shared face record
// where two neighbours meet exactly (as a glued complex has).
Complex lattice(std::mt19937& rng, double jitter) {
    Complex c;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 27; ++i) {
        if (unit(rng) < 0.2) continue;
        const Point3 at{static_cast<double>(i % 3), static_cast<double>(i / 3 % 3), static_cast<double>(i / 9)};
        const double shift = unit(rng) < 0.3 ? (unit(rng) - 0.5) * jitter : 0.0;
        const Point3 lo{at.x + shift, at.y, at.z}, hi{at.x + 1 + shift, at.y + 1, at.z + 1};
        std::vector<std::uint32_t> faces;
        const FaceBox sides[6] = {box(lo, {hi.x, hi.y, lo.z}), box({lo.x, lo.y, hi.z}, hi),
                                  box(lo, {hi.x, lo.y, hi.z}), box({hi.x, lo.y, lo.z}, hi),
                                  box({lo.x, hi.y, lo.z}, hi), box(lo, {lo.x, hi.y, hi.z})};
        for (const FaceBox& side : sides) {
            // Reuse an identical earlier face record, as a glued complex does.
            std::uint32_t id = static_cast<std::uint32_t>(c.boxes.size());
            for (std::uint32_t k = 0; k < c.boxes.size(); ++k)
                if (std::equal(c.boxes[k].lo, c.boxes[k].lo + 3, side.lo) &&
                    std::equal(c.boxes[k].hi, c.boxes[k].hi + 3, side.hi))
                    id = k;
            if (id == c.boxes.size()) c.boxes.push_back(side);
            faces.push_back(id);
        }
        c.cells.push_back(faces);
    }
    return c;
}

TEST(CoincidentCellsTest, MatchesComparingEveryFacePair) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        const double jitter = round % 3 == 0 ? 0.0 : 3e-4;
        Complex c = lattice(rng, jitter);
        for (double tolerance : {0.0, 1e-4, 2e-4, 0.3, 0.6}) {
            Pairs fast = coincident_cells(c.boxes, c.cells, tolerance, 1000);
            EXPECT_EQ(fast, brute_force(c.boxes, c.cells, tolerance)) << "round " << round << " tol " << tolerance;
        }
    }
}

TEST(CoincidentCellsTest, OddBoxesAndRepeatedCells) {
    // A face with an infinite side, one without coordinates, one whose plane
    // coordinate is infinite, and a cell listed twice (its faces pass with
    // themselves) all compared exactly.
    std::vector<FaceBox> boxes = {
        box({0, 0, 0}, {0, 1, 1}),                 // 0: x = 0
        box({0, -kInf, 0.5}, {0, kInf, 0.7}),      // 1: x = 0, unbounded in y
        face_box({}),                              // 2: no coordinates
        box({kMax, -kInf, -kInf}, {kMax, kInf, kInf}),  // 3: the whole plane x = 1.7976931348623157e308
        box({kInf, 0, 0}, {kInf, 1, 1}),           // 4: plane at infinity
        box({5, 5, 5}, {6, 6, 5}),                 // 5: z = 5
        box({0, -kInf, -kInf}, {0, kInf, kInf}),   // 6: the whole plane x = 0
    };
    std::vector<std::vector<std::uint32_t>> cells = {{0}, {1}, {2}, {3}, {4}, {5}, {5, 5}, {4}, {6}};
    for (double tolerance : {0.0, 1e-4, 10.0})
        EXPECT_EQ(coincident_cells(boxes, cells, tolerance, 100), brute_force(boxes, cells, tolerance));
    // A face without coordinates fails against itself but passes against a
    // whole plane at its own plane coordinate.
    EXPECT_FALSE(coincident(boxes[2], boxes[2], 1e-4));
    EXPECT_TRUE(coincident(boxes[2], boxes[3], 1e-4));
}

TEST(CoincidentCellsTest, CoplanarStackAndHugeFacesStayExact) {
    // 200 small faces on one plane under a single face spanning them all, plus
    // faces far away: the grid widens its cells instead of listing the big
    // face in millions of them.
    std::vector<FaceBox> boxes;
    std::vector<std::vector<std::uint32_t>> cells;
    for (int i = 0; i < 200; ++i) {
        boxes.push_back(box({i * 1.0, 0, 0}, {i + 1.0, 1, 0}));
        cells.push_back({static_cast<std::uint32_t>(i)});
    }
    boxes.push_back(box({-1e6, -1e6, 0}, {1e6, 1e6, 0}));
    cells.push_back({200});
    boxes.push_back(box({1e12, 0, 0}, {1e12 + 1, 1, 0}));
    cells.push_back({201});
    Pairs fast = coincident_cells(boxes, cells, 1e-4, 1000);
    EXPECT_EQ(fast, brute_force(boxes, cells, 1e-4));
    EXPECT_EQ(fast.size(), 200u);
}

TEST(CoincidentCellsTest, RefusesMoreDistinctPairsThanTheLimit) {
    std::vector<FaceBox> boxes(1, box({0, 0, 0}, {1, 1, 0}));
    std::vector<std::vector<std::uint32_t>> cells(50, std::vector<std::uint32_t>{0});  // 1225 pairs
    EXPECT_EQ(coincident_cells(boxes, cells, 1e-4, 1225).size(), 1225u);
    EXPECT_THROW(coincident_cells(boxes, cells, 1e-4, 1224), KernelError);
    // One face held by 50 cells, each listed twice: still 1225 distinct pairs.
    std::vector<std::vector<std::uint32_t>> doubled = cells;
    doubled.insert(doubled.end(), cells.begin(), cells.end());
    EXPECT_EQ(coincident_cells(boxes, doubled, 1e-4, 5000).size(), 4950u);  // 100 positions
    std::vector<std::vector<std::uint32_t>> within(50, std::vector<std::uint32_t>{0, 0});
    EXPECT_EQ(coincident_cells(boxes, within, 1e-4, 1225).size(), 1225u);
}

}  // namespace

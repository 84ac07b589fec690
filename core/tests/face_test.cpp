// Faces: flipping and new holes, normals and their cache, areas, centres,
// bounds, point containment, and adjacent and shared edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <tuple>

#include "store_fixture.h"
#include "topology/edge.h"
#include "topology/views.h"

using namespace vf;
using namespace vf::testing;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FaceTest : StoreFixture {};

TEST_F(FaceTest, ByVerticesMakesAClosedOutlineWithoutHoles) {
    std::vector<VertexHandle> corners = vertices_at(s, kSquare2);
    FaceHandle f = Face::by_vertices(s, corners);
    EXPECT_EQ(Face::vertices(s, f), corners);
    EXPECT_TRUE(Wire::is_closed(s, Face::outer_wire(s, f)));
    EXPECT_TRUE(Face::internal_boundaries(s, f).empty());
    const auto before = s.stats();
    EXPECT_THROW(Face::by_vertices(s, {corners[0]}), KernelError);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(FaceTest, FlipReversesRingsWithoutNewEdges) {
    VertexHandle p[8];
    for (int i = 0; i < 4; ++i) p[i] = v(i == 1 || i == 2 ? 4 : 0, i >= 2 ? 4 : 0);
    for (int i = 0; i < 4; ++i) p[4 + i] = v(i == 1 || i == 2 ? 3 : 1, i >= 2 ? 3 : 1);
    WireHandle outer = Wire::by_vertices(s, {p[0], p[1], p[2], p[3]}, true);
    WireHandle hole = Wire::by_vertices(s, {p[4], p[5], p[6], p[7]}, true);
    FaceHandle f = s.add_face(outer, {hole});
    auto before = s.stats();
    FaceHandle g = Face::flip(s, f);
    auto after = s.stats();
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2] + 2);
    EXPECT_EQ(after[3], before[3] + 1);
    std::vector<EdgeHandle> oe = Wire::edges(s, outer), fe = Wire::edges(s, Face::outer_wire(s, g));
    EXPECT_EQ(fe, (std::vector<EdgeHandle>{oe[3], oe[2], oe[1], oe[0]}));
    EXPECT_EQ(Face::vertices(s, f).size(), 8u);
}

TEST_F(FaceTest, DegenerateFaceHasNoNormalAndContainsNothing) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_FALSE(Face::normal(s, f).has_value());
    EXPECT_FALSE(read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.has_value(); }));
    EXPECT_FALSE(Face::contains_point(s, f, {1, 0, 0}));
    EXPECT_EQ(Face::area(s, f), 0.0);
}

TEST_F(FaceTest, FaceNormalIsCachedOnFirstUse) {
    FaceHandle f = polygon(s, kSquare2);
    EXPECT_FALSE(read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.has_value(); }));
    expect_point(Face::normal(s, f), {0, 0, 1});
    // A value planted in a fresh face proves that the cache is read, and
    // that the first value published stays.
    const FaceHandle planted = s.add_face(Face::outer_wire(s, f), {});
    read_record(s, planted, [](const FaceRecord& r) { return r.normal_cache.publish(Point3{7, 7, 7}), 0; });
    expect_point(Face::normal(s, planted), {7, 7, 7});
    read_record(s, planted, [](const FaceRecord& r) { return r.normal_cache.publish(Point3{8, 8, 8}), 0; });
    expect_point(Face::normal(s, planted), {7, 7, 7});
    expect_point(Face::normal(s, Face::flip(s, f)), {0, 0, -1});
}

TEST_F(FaceTest, FaceWithHoleAreaCentreAndBounds) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                           {{{1, 1, 0}, {2, 1, 0}, {2, 3, 0}, {1, 3, 0}}});
    EXPECT_EQ(Face::area(s, f), 14.0);
    // Plain mean of all eight vertices, not the area centroid.
    expect_point(Face::center_of_mass(s, f), {(8 + 6) / 8.0, (8 + 8) / 8.0, 0});
    EXPECT_EQ(Face::bounding_box(s, f), (BoundingBox{0, 0, 0, 4, 4, 0}));
    // The normal is the outline's alone.
    expect_point(Face::normal(s, f), {0, 0, 1});
}

TEST_F(FaceTest, HolesLargerThanTheOutlineGiveNegativeArea) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                           {{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}});
    EXPECT_EQ(Face::area(s, f), -3.0);
}

// Points of the square 4x4 with the hole [1,3]x[1,3], and whether the face
// holds them.
struct ContainsCase {
    const char* name;
    Point3 p;
    bool inside;
};

class ContainsPoint : public FaceTest, public ::testing::WithParamInterface<ContainsCase> {};

TEST_P(ContainsPoint, EachRingIsTestedOnItsOwn) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                           {{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}});
    EXPECT_EQ(Face::contains_point(s, f, GetParam().p), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    FaceWithHole, ContainsPoint,
    ::testing::Values(
        // Where a ring joined to its hole by bridge segments counts two extra crossings.
        ContainsCase{"MaterialBesideTheBridge", {0.5, 2, 0}, true},
        ContainsCase{"MaterialRightOfHole", {3.5, 2, 0}, true},
        ContainsCase{"MaterialBelowHole", {2, 0.5, 0}, true},
        ContainsCase{"InTheHole", {2, 2, 0}, false},
        ContainsCase{"BeyondTheOutline", {5, 2, 0}, false},
        // A point may lie 1e-10 off the plane, not 1e-9; a NaN lies nowhere.
        ContainsCase{"WithinThePlaneSlack", {0.5, 2, 1e-10}, true},
        ContainsCase{"OffThePlane", {0.5, 2, 1e-9}, false},
        ContainsCase{"NaNHeight", {0.5, 2, kNaN}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A face in a plane no axis lies in, moved far from the origin: the rounding
// of the moved coordinates (about 1.5e-8 at 1e8) lifts points off the plane by
// more than 1e-10, yet what lies in the face at the origin still does, and
// what lies clearly off it still does not. Small faces are read afresh, large
// ones (40 corners) from the geometry they keep.
struct FarContains : FaceTest, ::testing::WithParamInterface<std::tuple<double, int>> {
    Point3 offset = far_offset(std::get<0>(GetParam()));
    int corners = std::get<1>(GetParam());
    Point3 at(double x, double y, double lift = 0) {
        const Point3 p = tilted(x, y);
        // Along the plane's normal, (0.3, -0.5, 0.8) over its length.
        const double k = lift / std::sqrt(0.98);
        return {p.x + offset.x + 0.3 * k, p.y + offset.y - 0.5 * k, p.z + offset.z + 0.8 * k};
    }
    FaceHandle face() {
        std::vector<Point3> outer, hole;
        for (int i = 0; i < corners; ++i) {
            const double a = 6.283185307179586 * i / corners;
            outer.push_back(at(0.5 * std::cos(a), 0.5 * std::sin(a)));
        }
        for (auto [x, y] : {std::pair{-0.1, -0.1}, {-0.1, 0.1}, {0.1, 0.1}, {0.1, -0.1}}) hole.push_back(at(x, y));
        return polygon(s, outer, {hole});
    }
};

TEST_P(FarContains, InTheFaceAsAtTheOrigin) {
    const FaceHandle f = face();
    EXPECT_TRUE(Face::contains_point(s, f, at(0.3, 0.05)));
    EXPECT_TRUE(Face::contains_point(s, f, at(-0.05, -0.45)));
    EXPECT_FALSE(Face::contains_point(s, f, at(0.0, 0.0)));  // in the hole
    EXPECT_FALSE(Face::contains_point(s, f, at(0.45, 0.45)));
    EXPECT_FALSE(Face::contains_point(s, f, at(0.3, 0.05, 1e-4)));
    EXPECT_FALSE(Face::contains_point(s, f, at(0.3, 0.05, -1e-4)));
    // Again once a large face has filed its rings.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Face::contains_point(s, f, at(0.3, 0.05 + 0.01 * i)));
    EXPECT_FALSE(Face::contains_point(s, f, at(0.3, 0.05, 1e-4)));
}

INSTANTIATE_TEST_SUITE_P(Offsets, FarContains,
                         ::testing::Combine(::testing::Values(0.0, 1e4, 1e6, 1e8), ::testing::Values(8, 40)));

TEST_F(FaceTest, AdjacentFacesShareAnEdgeNotJustAVertex) {
    // Three quads in a row, and one more touching the last only at a corner.
    VertexHandle p[8];
    for (int i = 0; i < 4; ++i) {
        p[2 * i] = v(i, 0);
        p[2 * i + 1] = v(i, 1);
    }
    FaceHandle left = quad(p[0], p[2], p[3], p[1]);
    FaceHandle middle = quad(p[2], p[4], p[5], p[3]);
    FaceHandle right = quad(p[4], p[6], p[7], p[5]);
    VertexHandle q1 = v(4, 2), q2 = v(3, 2);
    FaceHandle corner = quad(p[7], v(4, 1), q1, q2);

    // Discovery order: the middle quad's second side is the right quad's, its last the left's.
    EXPECT_EQ(Face::adjacent_faces(s, middle), (std::vector<FaceHandle>{right, left}));
    EXPECT_EQ(Face::adjacent_faces(s, left), (std::vector<FaceHandle>{middle}));
    EXPECT_EQ(Face::adjacent_faces(s, corner), (std::vector<FaceHandle>{}));

    // A second face over the same wire touches every edge, yet is listed once; it
    // is met on the first edge, the middle quad only on the last.
    FaceHandle twin = s.add_face(Face::outer_wire(s, right), {});
    EXPECT_EQ(Face::adjacent_faces(s, right), (std::vector<FaceHandle>{twin, middle}));
}

TEST_F(FaceTest, SharedEdgesAreTheCommonSetInAFixedOrder) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1), d = v(0, 1), e = v(2), f = v(2, 1);
    FaceHandle one = quad(a, b, c, d);
    FaceHandle two = quad(b, e, f, c);
    EdgeHandle bc = s.add_edge(b, c);
    EXPECT_EQ(Face::shared_edges(s, one, two), (std::vector<EdgeHandle>{bc}));
    EXPECT_EQ(Face::shared_edges(s, two, one), (std::vector<EdgeHandle>{bc}));

    std::vector<EdgeHandle> all = Face::shared_edges(s, one, one);
    std::vector<EdgeHandle> own = Face::edges(s, one);
    ASSERT_EQ(all.size(), 4u);
    for (EdgeHandle x : own) EXPECT_NE(std::find(all.begin(), all.end(), x), all.end());
    EXPECT_EQ(Face::shared_edges(s, one, one), all);  // same inputs, same order
}

TEST_F(FaceTest, DistinctEdgesDropRepeatsAcrossRings) {
    VertexHandle a = v(0), b = v(1), c = v(1, 1);
    WireHandle ring = Wire::by_vertices(s, {a, b, c}, true);
    FaceHandle f = s.add_face(ring, {ring});  // the same ring as outline and hole
    EXPECT_EQ(Face::edges(s, f).size(), 6u);
    EXPECT_EQ(Face::distinct_edges(s, f), Wire::edges(s, ring));
}

// Adjacent faces read three tables at once while other threads append faces
// over the same edges: the reads must neither block the writers for good nor
// see a face that is not yet whole.
TEST(NeighbourConcurrency, AdjacencyWhileFacesAreAdded) {
    TopologyStore s;
    constexpr int kSide = 40;
    std::vector<VertexHandle> v;
    for (int i = 0; i <= kSide; ++i)
        for (int j = 0; j <= kSide; ++j) v.push_back(s.add_vertex(i, j, 0));
    auto at = [&](int i, int j) { return v[i * (kSide + 1) + j]; };
    std::vector<FaceHandle> first_row;
    for (int j = 0; j < kSide; ++j)
        first_row.push_back(s.add_face(Wire::by_vertices(s, {at(0, j), at(1, j), at(1, j + 1), at(0, j + 1)}, true), {}));

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 1 + t; i < kSide; i += 4)
                for (int j = 0; j < kSide; ++j)
                    s.add_face(Wire::by_vertices(s, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, true), {});
        });
    std::atomic<std::size_t> seen{0};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                for (FaceHandle f : first_row)
                    for (FaceHandle g : Face::adjacent_faces(s, f)) {
                        Face::outer_wire(s, g);  // a listed face is whole: reading it never throws
                        ++seen;
                    }
        });
    for (auto& th : threads) th.join();

    EXPECT_EQ(s.stats()[3], static_cast<std::size_t>(kSide * kSide));
    EXPECT_GT(seen, 0u);
    // Settled: an inner face of the first row has its two row neighbours and the one above.
    EXPECT_EQ(Face::adjacent_faces(s, first_row[1]).size(), 3u);
}

TEST_F(FaceTest, BoundingBoxSkipsNaN) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {kNaN, 5, 0}, {3, 1, 0}});
    EXPECT_EQ(Face::bounding_box(s, f), (BoundingBox{0, 0, 0, 3, 5, 0}));
    EXPECT_TRUE(std::isnan(Face::area(s, f)));  // flows through, no crash
}

TEST_F(FaceTest, AddInternalBoundariesKeepsTheOldHolesFirst) {
    FaceHandle f = polygon(s, {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}}, {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}});
    WireHandle extra = wire({{4, 4, 0}, {5, 4, 0}, {5, 5, 0}});
    FaceHandle g = Face::add_internal_boundaries(s, f, {extra, extra});
    std::vector<WireHandle> rings = Face::wires(s, f);
    rings.push_back(extra);
    rings.push_back(extra);
    EXPECT_EQ(Face::wires(s, g), rings);
    EXPECT_EQ(Face::wires(s, f).size(), 2u);  // the source face keeps its rings
    EXPECT_EQ(Face::wires(s, Face::add_internal_boundaries(s, f, {})), Face::wires(s, f));

    const auto before = s.stats();
    EXPECT_THROW(Face::add_internal_boundaries(s, FaceHandle{f.id + 100, f.index}, {extra}), StaleHandleError);
    EXPECT_THROW(Face::add_internal_boundaries(s, f, {WireHandle{extra.id, 99}}), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

TEST_F(FaceTest, StaleHandlesAreRefusedAndNoCacheIsWritten) {
    FaceHandle f = polygon(s, kSquare2);
    FaceHandle stale{f.id + 1000, f.index};
    EXPECT_THROW(Face::normal(s, stale), StaleHandleError);
    EXPECT_THROW(Face::contains_point(s, FaceHandle{f.id, 99}, {}), StaleHandleError);
    EXPECT_FALSE(read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.has_value(); }));
}

}  // namespace

// Ear clipping and hole bridging on plain coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/polygon_triangulation.h"
#include "geometry/ring_geometry.h"
#include "utilities/vec3.h"

namespace vf {
namespace {

using polygon::Corner;
const Point3 kUp{0.0, 0.0, 1.0};

std::vector<Point3> xy(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<Point3> out;
    for (auto [x, y] : pts) out.push_back({x, y, 0.0});
    return out;
}

double magnitude(const Point3& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// The plain algorithm, transcribed step by step: restart at position 0 after
// every ear, stop after a pass without one. The barycentric coordinates are
// dot products with the triangle's dual vectors (they keep their digits in
// thin triangles). Two allowances for rounding: a
// corner within 16 units of rounding (in the triangle's own coordinates) or 16 units of
// rounding of the largest coordinate of a side blocks, as one on it does; and
// a corner within 64 units of rounding of its own coordinates of the line
// through its neighbours (against the longest side) is straight, not convex.
// The clipper must cut the same ears.
std::vector<Corner> restarting_ear_clip(const std::vector<Point3>& p, const Point3& normal) {
    const double eps = std::numeric_limits<double>::epsilon();
    double scale = 0.0;
    for (const Point3& q : p)
        if (std::isfinite(magnitude(q))) scale = std::max(scale, magnitude(q));
    std::vector<std::uint32_t> w(p.size());
    for (std::uint32_t i = 0; i < w.size(); ++i) w[i] = i;
    std::vector<Corner> r;
    if (w.size() < 3) return r;
    while (w.size() > 3) {
        bool cut = false;
        const std::size_t n = w.size();
        for (std::size_t i = 0; i < n && !cut; ++i) {
            std::size_t prev = (i + n - 1) % n, next = i + 1 == n ? 0 : i + 1;
            Point3 a = p[w[prev]], b = p[w[i]], c = p[w[next]];
            const double turn = vec::dot(vec::cross(vec::sub(b, a), vec::sub(c, b)), normal);
            const double side = std::max({vec::distance(b, a), vec::distance(c, b), vec::distance(c, a)});
            if (!(turn > 0.0) || turn <= 64 * eps * std::max({magnitude(a), magnitude(b), magnitude(c)}) * side)
                continue;
            const Point3 e1 = vec::sub(b, a), e2 = vec::sub(c, a), nt = vec::cross(e1, e2);
            const double nn = vec::dot(nt, nt);
            const Point3 wu = vec::scale(vec::cross(e2, nt), 1.0 / nn), wv = vec::scale(vec::cross(nt, e1), 1.0 / nn);
            const double twice_area = std::sqrt(nn), reach = 16 * eps * scale;
            const double su = std::max(16 * eps, reach * vec::length(e2) / twice_area);
            const double sv = std::max(16 * eps, reach * vec::length(e1) / twice_area);
            const double sw = std::max(16 * eps, reach * vec::distance(c, b) / twice_area);
            bool inside = false;
            for (std::size_t j = 0; j < n && !inside; ++j) {
                if (j == prev || j == i || j == next) continue;
                const Point3 q = vec::sub(p[w[j]], a);
                const double u = vec::dot(q, wu), v = vec::dot(q, wv);
                inside = u >= -su && v >= -sv && u + v <= 1.0 + sw;
            }
            if (inside) continue;
            r.push_back({w[prev], w[i], w[next]});
            w.erase(w.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut) return r;
    }
    r.push_back({w[0], w[1], w[2]});
    return r;
}

double triangle_area_along(const std::vector<Point3>& p, const Corner& t, const Point3& normal) {
    return 0.5 * vec::dot(vec::cross(vec::sub(p[t[1]], p[t[0]]), vec::sub(p[t[2]], p[t[0]])), normal);
}

// Sum of the triangles' areas, each counted with the sign of its winding about
// the normal; also checks that no triangle is wound backwards.
double wound_area(const std::vector<Point3>& p, const std::vector<Corner>& tris, const Point3& normal) {
    double sum = 0.0;
    for (const Corner& t : tris) {
        double a = triangle_area_along(p, t, normal);
        EXPECT_GE(a, -1e-12) << "triangle wound against the normal";
        sum += a;
    }
    return sum;
}

struct Case {
    const char* name;
    std::vector<Point3> points;
    std::vector<Corner> expected;
};

class EarOrder : public ::testing::TestWithParam<Case> {};

TEST_P(EarOrder, CutsTheEarsInOrder) {
    const Case& c = GetParam();
    EXPECT_EQ(polygon::ear_clip(c.points, kUp), c.expected);
    EXPECT_EQ(restarting_ear_clip(c.points, kUp), c.expected);
}

std::vector<Point3> regular(int n) {
    std::vector<Point3> out;
    for (int i = 0; i < n; ++i) {
        double t = 2.0 * M_PI * i / n;
        out.push_back({std::cos(t), std::sin(t), 0.0});
    }
    return out;
}

std::vector<Corner> convex_fan(std::uint32_t n) {
    std::vector<Corner> out;
    for (std::uint32_t k = 0; k + 3 < n; ++k) out.push_back({n - 1, k, k + 1});
    out.push_back({n - 3, n - 2, n - 1});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, EarOrder,
    ::testing::Values(
        Case{"square", xy({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), {{3, 0, 1}, {1, 2, 3}}},
        Case{"triangle", xy({{0, 0}, {1, 0}, {0, 1}}), {{0, 1, 2}}},
        // The straight corner at (1,0) becomes an ear once (0,0) is cut.
        Case{"collinear_run", xy({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), {{4, 0, 1}, {4, 1, 2}, {2, 3, 4}}},
        // The reflex corner (1,1) is never cut.
        Case{"l_shape", xy({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}),
             {{0, 1, 2}, {0, 2, 3}, {5, 0, 3}, {3, 4, 5}}},
        Case{"convex_octagon", regular(8), convex_fan(8)},
        Case{"convex_101_gon", regular(101), convex_fan(101)}),
    [](const auto& info) { return std::string(info.param.name); });

// The grid and the resumed scan at scale: still the plain scan's fan.
TEST(EarClip, LargeConvexPolygonGivesTheFan) {
    EXPECT_EQ(polygon::ear_clip(regular(100000), kUp), convex_fan(100000));
}

// Where the corners lie: flat in z = 0, in a tilted plane, slightly off any
// plane, or far off it (where triangles tilt away from the polygon's normal).
enum class Lay { Flat, Tilted, Bumpy, Rough };

Point3 lay(Lay how, double x, double y, std::mt19937& rng) {
    if (how == Lay::Flat) return {x, y, 0.0};
    // A rotation about the axis (1, 2, 3) / |(1, 2, 3)| by 0.7 radians.
    const double k[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
    const double c = std::cos(0.7), sn = std::sin(0.7);
    const double bump = how == Lay::Bumpy ? 0.002 : how == Lay::Rough ? 0.4 : 0.0;
    double z = bump > 0.0 ? std::uniform_real_distribution<double>(-bump, bump)(rng) : 0.0;
    const double v[3] = {x, y, z};
    double d = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    double cr[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    double out[3];
    for (int a = 0; a < 3; ++a) out[a] = v[a] * c + cr[a] * sn + k[a] * d * (1 - c);
    return {out[0], out[1], out[2]};
}

Point3 newell_normal(const std::vector<Point3>& p) {
    Point3 n{0, 0, 0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % p.size()];
        n = vec::add(n, {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)});
    }
    return vec::normalize_or_zero(n);
}

class EarClipLayouts : public ::testing::TestWithParam<Lay> {};

// Random star-shaped (hence simple) outlines with many reflex corners, small
// and large (the large ones look blockers up through the grid): the resumed
// scan must cut the very ears of the restarting one, all n - 2 of them.
TEST_P(EarClipLayouts, ResumedScanMatchesRestartingScanOnStars) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        int n = round < 40 ? 4 + round : 60 + 12 * (round - 40);
        std::uniform_real_distribution<double> radius(0.2, 1.0);
        std::vector<Point3> p;
        for (int i = 0; i < n; ++i) {
            double t = 2.0 * M_PI * i / n, r = radius(rng);
            p.push_back(lay(GetParam(), r * std::cos(t), r * std::sin(t), rng));
        }
        const Point3 normal = newell_normal(p);
        auto tris = polygon::ear_clip(p, normal);
        auto plain = restarting_ear_clip(p, normal);
        ASSERT_EQ(tris.size() < plain.size() ? tris : std::vector<Corner>(tris.begin(), tris.begin() + plain.size()),
                  plain) << "round " << round;
        if (GetParam() != Lay::Rough) {
            ASSERT_EQ(tris.size(), static_cast<std::size_t>(n - 2));
        }
    }
}

// Rings through the points of a small lattice: crossings, repeated points and
// corners exactly on triangle borders everywhere. The plain result is a
// prefix of ours, and nothing hangs.
TEST_P(EarClipLayouts, LatticeRingsKeepThePlainPrefix) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 4);
    for (int round = 0; round < 200; ++round) {
        int n = round < 150 ? 4 + round % 12 : 64 + round % 50;
        std::vector<Point3> p;
        for (int i = 0; i < n; ++i) p.push_back(lay(GetParam(), double(coord(rng)), double(coord(rng)), rng));
        const Point3 normal = GetParam() == Lay::Flat ? kUp : newell_normal(p);
        auto plain = restarting_ear_clip(p, normal);
        auto ours = polygon::ear_clip(p, normal);
        ASSERT_LE(ours.size(), static_cast<std::size_t>(n - 2));
        ASSERT_GE(ours.size(), plain.size());
        ASSERT_TRUE(std::equal(plain.begin(), plain.end(), ours.begin())) << "round " << round;
    }
}

// One EarClipping cuts ring after ring (lattice rings with repeats and
// crossings, large and small in turn) exactly as a fresh clipping does.
TEST_P(EarClipLayouts, ReusedRoomCutsAsAFreshClipping) {
    std::mt19937 rng(19);
    std::uniform_int_distribution<int> coord(0, 4);
    polygon::EarClipping kept;
    for (int round = 0; round < 120; ++round) {
        const int n = round % 3 == 0 ? 70 + round % 40 : 3 + round % 9;
        std::vector<Point3> p;
        for (int i = 0; i < n; ++i) p.push_back(lay(GetParam(), double(coord(rng)), double(coord(rng)), rng));
        const Point3 normal = GetParam() == Lay::Flat ? kUp : newell_normal(p);
        ASSERT_EQ(kept.clip(p, normal), polygon::ear_clip(p, normal)) << "round " << round;
    }
}

// A ring from a Boolean result whose corner 6 lies on the chord from corner
// 0 to corner 5 (all three on one cut line), but rounds to just outside the
// candidate ear (8, 0, 5): the ear must still count as blocked, or the last
// triangle comes out folded over and the triangles overlap.
TEST(EarClip, ACornerOnTheChordBlocksTheEar) {
    const std::vector<Point3> ring = {
        {0.2439170900227704, 0.37692258551562718, -0.066323010108213398},
        {0.67404761171714866, 0.88790590753976262, -0.023626274612029485},
        {0.72099076493702041, 0.94367309254232268, -0.018966481141688751},
        {1.1885596416414153, 0.48685368318855105, 0.73779991133029599},
        {1.0518250219556864, 0.32441668632655035, 0.72422700358383985},
        {0.88219220265822273, 0.57743939929865196, 0.38841957687425155},
        {0.64949373300096758, 0.50433619539148622, 0.22263228236126908},
        {0.30378348322547322, -0.040089226583071957, 0.28215955029753642},
        {0.078316795012374651, 0.18019395407776462, -0.082761257657576581}};
    const Point3 normal = newell_normal(ring);
    double area = 0.0;
    for (const Corner& t : polygon::ear_clip(ring, normal)) {
        const Point3 c = vec::cross(vec::sub(ring[t[1]], ring[t[0]]), vec::sub(ring[t[2]], ring[t[0]]));
        EXPECT_GE(vec::dot(c, normal), 0.0);
        area += 0.5 * vec::length(c);
    }
    EXPECT_NEAR(area, Ring::enclosed_area(ring), 1e-12);
}

std::string lay_name(const ::testing::TestParamInfo<Lay>& info) {
    static const char* const names[] = {"flat", "tilted", "bumpy", "rough"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Layouts, EarClipLayouts, ::testing::Values(Lay::Flat, Lay::Tilted, Lay::Bumpy, Lay::Rough),
                         lay_name);

struct Degenerate {
    const char* name;
    std::vector<Point3> points;
    double area;
};

class CompleteTriangulation : public ::testing::TestWithParam<Degenerate> {};

// Outlines with straight corners, repeated points or touching themselves:
// every corner is used, n - 2 triangles cover the area once, and wherever the
// plain scan completes the result is exactly its own.
TEST_P(CompleteTriangulation, CoversTheOutline) {
    const Degenerate& c = GetParam();
    auto tris = polygon::ear_clip(c.points, kUp);
    auto plain = restarting_ear_clip(c.points, kUp);
    if (plain.size() == c.points.size() - 2) {
        EXPECT_EQ(tris, plain);
    }
    EXPECT_EQ(tris.size(), c.points.size() - 2);
    EXPECT_NEAR(wound_area(c.points, tris, kUp), c.area, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, CompleteTriangulation,
    ::testing::Values(
        Degenerate{"repeated_corner", xy({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}}), 1.0},
        Degenerate{"repeated_start", xy({{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1.0},
        // Points on every side of a triangle, the corners blocked by their neighbours.
        Degenerate{"collinear_sides", xy({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 2}}), 4.0},
        Degenerate{"corner_on_diagonal", xy({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}), 3.0},
        Degenerate{"collinear_runs_on_all_sides",
                   xy({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}), 6.0},
        // Two squares meeting at one corner, which the ring passes twice.
        Degenerate{"touching_at_a_corner", xy({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}), 2.0},
        Degenerate{"repeated_points_in_a_run", xy({{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 1}}), 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EarClip, BadInputGivesPartialOrNoTriangles) {
    EXPECT_TRUE(polygon::ear_clip(xy({{0, 0}, {1, 0}}), kUp).empty());
    EXPECT_TRUE(polygon::ear_clip({}, kUp).empty());
    const double nan = std::nan("");
    EXPECT_TRUE(polygon::ear_clip(xy({{0, 0}, {1, 0}, {nan, 1}, {0, 1}}), kUp).size() <= 2);
    const Point3 no_normal{nan, nan, nan};
    EXPECT_TRUE(polygon::ear_clip(xy({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), no_normal).empty());
    // A bow tie crosses itself: what is found is kept, nothing more.
    auto bow = polygon::ear_clip(xy({{0, 0}, {1, 1}, {1, 0}, {0, 1}}), kUp);
    EXPECT_LE(bow.size(), 2u);
}

// Holes: rings joined by bridges, then clipped; the area is outline minus holes.
struct HoleCase {
    const char* name;
    std::vector<Point3> points;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes;
    double area;
};

class Holes : public ::testing::TestWithParam<HoleCase> {};

TEST_P(Holes, TrianglesCoverTheFaceButNotItsHoles) {
    const HoleCase& c = GetParam();
    auto ring = polygon::bridge_holes(c.points, c.outer, c.holes, kUp);
    std::size_t corners = c.outer.size();
    for (const auto& h : c.holes) corners += h.size() + 2;
    ASSERT_EQ(ring.size(), corners);
    std::vector<Point3> slots;
    for (auto i : ring) slots.push_back(c.points[i]);
    auto tris = polygon::ear_clip(slots, kUp);
    EXPECT_EQ(tris.size(), corners - 2);
    EXPECT_NEAR(wound_area(slots, tris, kUp), c.area, 1e-9);
}

std::vector<Point3> with_square(std::vector<Point3> pts, double x0, double y0, double side) {
    for (auto [x, y] : {std::pair{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}})
        pts.push_back({x0 + x, y0 + y, 0.0});
    return pts;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, Holes,
    ::testing::Values(
        HoleCase{"one_hole_clockwise", with_square(with_square({}, 0, 0, 4), 1, 1, 2), {0, 1, 2, 3}, {{7, 6, 5, 4}}, 12.0},
        HoleCase{"one_hole_counter_clockwise", with_square(with_square({}, 0, 0, 4), 1, 1, 2), {0, 1, 2, 3},
                 {{4, 5, 6, 7}}, 12.0},
        HoleCase{"two_holes_side_by_side", with_square(with_square(with_square({}, 0, 0, 10), 1, 1, 2), 5, 5, 3),
                 {0, 1, 2, 3}, {{4, 5, 6, 7}, {8, 9, 10, 11}}, 100.0 - 4.0 - 9.0},
        // The ray from the hole's rightmost corner meets an outline corner head on.
        HoleCase{"hole_level_with_a_corner",
                 [] {
                     auto p = xy({{0, 0}, {4, 0}, {4, 1}, {5, 2}, {4, 3}, {4, 4}, {0, 4}});
                     for (auto [x, y] : {std::pair{1.0, 1.5}, {2.0, 2.0}, {1.0, 2.5}}) p.push_back({x, y, 0.0});
                     return p;
                 }(),
                 {0, 1, 2, 3, 4, 5, 6}, {{7, 8, 9}}, 16.0 + 1.0 - 0.5},
        // The second hole's bridge reaches the first hole's bridge end, which
        // the ring passes twice: only one pass opens towards it.
        HoleCase{"bridge_to_a_bridge_end",
                 xy({{0.7, 0.5}, {-0.4, 0.5}, {-0.7, -0.4}, {0.7, -0.2}, {-0.1, -0.2}, {-0.3, 0.0}, {-0.1, 0.0},
                     {0.4, 0.2}, {0.3, 0.0}, {0.4, 0.4}}),
                 {0, 1, 2, 3}, {{4, 5, 6}, {7, 8, 9}}, 0.955},
        // Rays from most holes meet other holes first.
        [] {
            HoleCase c{"grid_of_holes", with_square({}, 0, 0, 10), {0, 1, 2, 3}, {}, 100.0};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    auto first = static_cast<std::uint32_t>(c.points.size());
                    c.points = with_square(c.points, 1 + 3 * i + 0.1 * j, 1 + 3 * j, 1.5);
                    c.holes.push_back({first, first + 1, first + 2, first + 3});
                    c.area -= 2.25;
                }
            return c;
        }()),
    [](const auto& info) { return std::string(info.param.name); });

class TinyHole : public ::testing::TestWithParam<std::tuple<double, double, bool>> {};

// A triangular hole far smaller than its face, in the middle of a square, of
// either winding: the joined ring walks it clockwise (its winding read from
// its own corners, not from products about the outline's corner), and the
// ears beside its long bridges are cut, so the triangles cover the square.
TEST_P(TinyHole, IsBridgedClockwiseAndTheFaceIsCovered) {
    const auto [size, rel, clockwise] = GetParam();
    const double c = size / 2, h = size * rel;
    std::vector<Point3> points = xy({{0, 0}, {size, 0}, {size, size}, {0, size}, {c, c}, {c + h, c}, {c, c + h}});
    const std::vector<std::uint32_t> outer{0, 1, 2, 3};
    const std::vector<std::uint32_t> hole = clockwise ? std::vector<std::uint32_t>{6, 5, 4} : std::vector<std::uint32_t>{4, 5, 6};
    const std::vector<std::uint32_t> ring = polygon::bridge_holes(points, outer, {hole}, kUp);
    ASSERT_EQ(ring.size(), 9u);
    // The hole's three corners follow each other clockwise: 4 -> 6 -> 5 -> 4.
    const auto at = std::find(ring.begin(), ring.end(), 5u);
    ASSERT_NE(at, ring.end());
    const std::size_t k = static_cast<std::size_t>(at - ring.begin());
    EXPECT_EQ(ring[(k + 1) % ring.size()], 4u);
    EXPECT_EQ(ring[(k + 2) % ring.size()], 6u);
    std::vector<Point3> walked;
    for (std::uint32_t i : ring) walked.push_back(points[i]);
    const auto tris = polygon::ear_clip(walked, kUp);
    ASSERT_EQ(tris.size(), 7u);
    EXPECT_NEAR(wound_area(walked, tris, kUp), size * size, 64 * std::numeric_limits<double>::epsilon() * size * size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyHole,
                         ::testing::Combine(::testing::Values(1.0, 10.0, 1e3), ::testing::Values(1e-11, 1e-12, 1e-13),
                                            ::testing::Bool()));

class HolesFarAway : public ::testing::TestWithParam<double> {};

// Random star outlines with 1-4 star holes (each in a cell of its own), every
// ring in either orientation, the holes in random order, far from the origin:
// every corner is used, and the triangles cover the outline less the holes.
TEST_P(HolesFarAway, RandomHolesAreBridgedAndCovered) {
    const double off = GetParam();
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Corners less than 180 degrees apart about the centre: a simple polygon.
    auto star = [&](double cx, double cy, double r, int n) {
        std::vector<Point3> out;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * (k + 0.8 * unit(rng)) / n, rr = r * (0.4 + 0.6 * unit(rng));
            out.push_back({off + cx + rr * std::cos(a), 0.7 * off + cy + rr * std::sin(a), 0.3 * off});
        }
        if (unit(rng) < 0.5) std::reverse(out.begin(), out.end());
        return out;
    };
    auto area_about = [](const std::vector<Point3>& ring) {
        double sum = 0.0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point3 a = vec::sub(ring[i], ring[0]), b = vec::sub(ring[(i + 1) % ring.size()], ring[0]);
            sum += a.x * b.y - b.x * a.y;
        }
        return std::fabs(0.5 * sum);
    };
    for (int round = 0; round < 150; ++round) {
        // Corners of the outline at least 4 from its centre, less than 108
        // degrees apart: it holds the circle of radius 2.3 where the holes sit.
        const int corners = 6 + round % 10;
        std::vector<Point3> points;
        for (int k = 0; k < corners; ++k) {
            const double a = 2 * M_PI * (k + 0.8 * unit(rng)) / corners, r = 4.0 + 2.0 * unit(rng);
            points.push_back({off + r * std::cos(a), 0.7 * off + r * std::sin(a), 0.3 * off});
        }
        if (unit(rng) < 0.5) std::reverse(points.begin(), points.end());
        double area = area_about(points);
        std::vector<std::uint32_t> outer(points.size());
        for (std::uint32_t i = 0; i < outer.size(); ++i) outer[i] = i;
        std::vector<std::vector<std::uint32_t>> holes;
        const int count = 1 + round % 4;
        for (int h = 0; h < count; ++h) {
            const std::vector<Point3> hole = star(h % 2 ? 0.8 : -0.8, h / 2 ? 0.8 : -0.8, 0.7, 3 + (round + h) % 6);
            area -= area_about(hole);
            holes.emplace_back();
            for (const Point3& p : hole) {
                holes.back().push_back(static_cast<std::uint32_t>(points.size()));
                points.push_back(p);
            }
        }
        std::shuffle(holes.begin(), holes.end(), rng);
        const Point3 normal = newell_normal(std::vector<Point3>(points.begin(), points.begin() + outer.size()));
        const std::vector<std::uint32_t> ring = polygon::bridge_holes(points, outer, holes, normal);
        ASSERT_EQ(ring.size(), points.size() + 2 * holes.size()) << "round " << round;
        std::vector<Point3> walked;
        for (std::uint32_t i : ring) walked.push_back(points[i]);
        const auto tris = polygon::ear_clip(walked, normal);
        ASSERT_EQ(tris.size(), walked.size() - 2) << "round " << round;
        double sum = 0.0;
        for (const Corner& t : tris) {
            const Point3 a = walked[t[0]];
            const double twice = vec::dot(vec::cross(vec::sub(walked[t[1]], a), vec::sub(walked[t[2]], a)), normal);
            ASSERT_GT(twice, 0.0) << "round " << round;
            sum += 0.5 * twice;
        }
        EXPECT_NEAR(sum, area, 1e-9 * area + 1e-15 * off) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, HolesFarAway, ::testing::Values(0.0, 1e5, 1e7, 1e8));

class StraightCorner : public ::testing::TestWithParam<std::tuple<double, int>> {};

// A corner on a side of a square, moved off it by a unit of rounding either
// way (or not at all): it is straight, so it is never cut as an ear of its
// own (a triangle of no area that its neighbouring face would cut too); it
// joins a proper triangle instead.
TEST_P(StraightCorner, IsNeverCutAlone) {
    const auto [off, ulps] = GetParam();
    auto at = [off = off](double x, double y) { return Point3{off + x, 0.7 * off + y, 0.3 * off}; };
    Point3 mid = at(0.5, 0.0);
    for (int k = 0; k < std::abs(ulps); ++k) mid.y = std::nextafter(mid.y, ulps > 0 ? 1e300 : -1e300);
    for (int first = 0; first < 5; ++first) {  // every start of the ring
        std::vector<Point3> square = {at(0, 0), mid, at(1, 0), at(1, 1), at(0, 1)};
        std::rotate(square.begin(), square.begin() + first, square.end());
        const auto tris = polygon::ear_clip(square, kUp);
        ASSERT_EQ(tris.size(), 3u);
        double sum = 0.0;
        for (const Corner& t : tris) {
            const double a = triangle_area_along(square, t, kUp);
            EXPECT_GT(a, 0.1) << "a sliver at start " << first;
            sum += a;
        }
        EXPECT_NEAR(sum, 1.0, 1e-15 * off + 1e-15);
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, StraightCorner,
                         ::testing::Combine(::testing::Values(0.0, 1e6, 1e7, 1e8), ::testing::Values(-1, 0, 1)));

// Rings that pass the same few points over and over: every corner holds
// copies of its neighbours, so the cuts come from the fallbacks. Each is found
// without scanning the ring (a scan per cut took minutes at these sizes).
TEST(EarClip, RingsThroughFewPointsAreCutWhole) {
    std::vector<Point3> square;
    for (int k = 0; k < 20000; ++k)
        for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) square.push_back({x, y, 0.0});
    EXPECT_EQ(polygon::ear_clip(square, kUp).size(), square.size() - 2);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> coord(0, 2);
    std::vector<Point3> lattice;
    for (int k = 0; k < 50000; ++k) lattice.push_back({double(coord(rng)), double(coord(rng)), 0.0});
    EXPECT_LE(polygon::ear_clip(lattice, kUp).size(), lattice.size() - 2);
}

}  // namespace
}  // namespace vf

// Ear clipping of arbitrary rings. Every result must name ring positions and
// hold at most n - 2 triangles; for a simple polygon on the integer grid the
// triangles must be n - 2, wound along the normal, none of zero area (a
// straight corner is never cut alone), and cover exactly the polygon's area
// (with holes bridged in: the outline's area less the holes'). A crash or an
// endless loop (the fuzzer's timeout) is a finding as well.
//
// Input: one mode byte, then points. Modes 0, 1 and 3: two bytes per point
// (x, y on a 256 x 256 grid, z = 0); in mode 1 the last quarter of the points
// is a hole bridged into the rest, in mode 3 the last two quarters are two
// holes. Mode 2: three raw doubles per point (NaN, infinities, any plane),
// checked for bounds only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/polygon_triangulation.h"
#include "geometry/ring_geometry.h"

namespace {

using vf::Point3;
using vf::polygon::Corner;

[[noreturn]] void fail(const char* what, std::size_t n, std::size_t count) {
    std::fprintf(stderr, "triangulation_fuzzer: %s (ring of %zu, %zu triangles)\n", what, n, count);
    std::abort();
}

struct P {
    std::int64_t x, y;
};

std::int64_t cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool on_segment(P a, P b, P p) {
    return cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Closed segments ab and cd share a point.
bool touch(P a, P b, P c, P d) {
    const std::int64_t d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return on_segment(a, b, c) || on_segment(a, b, d) || on_segment(c, d, a) || on_segment(c, d, b);
}

// No repeated point, no edge meeting a non-neighbouring edge, no point on a
// neighbouring edge beyond the shared corner, a non-zero area.
bool simple(const std::vector<P>& p, std::int64_t twice_area) {
    const std::size_t n = p.size();
    if (n < 3 || twice_area == 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const P a = p[i], b = p[(i + 1) % n];
        if (a.x == b.x && a.y == b.y) return false;
        // Neighbouring edges may only meet at their shared corner.
        const P c = p[(i + 2) % n];
        if (cross(a, b, c) == 0 && (on_segment(a, b, c) || on_segment(b, c, a))) return false;
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (touch(a, b, p[j], p[(j + 1) % n])) return false;
        }
    }
    return true;
}

void check_bounds(const std::vector<Corner>& tris, std::size_t n) {
    if (tris.size() > (n < 3 ? 0 : n - 2)) fail("more than n - 2 triangles", n, tris.size());
    for (const Corner& t : tris)
        for (std::uint32_t i : t)
            if (i >= n) fail("corner outside the ring", n, tris.size());
}

std::int64_t twice_signed_area(const std::vector<P>& ring) {
    std::int64_t a = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) a += cross({0, 0}, ring[i], ring[(i + 1) % ring.size()]);
    return a;
}

// p inside the simple polygon and not on its boundary.
bool strictly_inside(const std::vector<P>& poly, P p) {
    bool in = false;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i], b = poly[(i + 1) % poly.size()];
        if (on_segment(a, b, p)) return false;
        if ((a.y > p.y) != (b.y > p.y)) {
            const std::int64_t lhs = (p.x - a.x) * (b.y - a.y), rhs = (p.y - a.y) * (b.x - a.x);
            if (b.y > a.y ? lhs < rhs : lhs > rhs) in = !in;
        }
    }
    return in;
}

// The triangles of `ring` cover an area of `twice_area` / 2 exactly once:
// ring length - 2 of them, each wound along the normal (z sign `sign`), none
// of zero area.
void check_cover(const std::vector<P>& ring, const std::vector<Corner>& tris, std::int64_t sign,
                 std::int64_t twice_area) {
    const std::size_t n = ring.size();
    if (tris.size() != n - 2) fail("a simple polygon left uncut", n, tris.size());
    std::int64_t sum = 0;
    for (const Corner& t : tris) {
        const std::int64_t a = sign * cross(ring[t[0]], ring[t[1]], ring[t[2]]);
        if (a < 0) fail("a triangle wound against the normal", n, tris.size());
        if (a == 0) fail("a triangle of zero area", n, tris.size());
        sum += a;
    }
    if (sum != twice_area) fail("triangle areas do not sum to the polygon's", n, tris.size());
}

// The simplicity tests are quadratic: long rings are checked for bounds only.
constexpr std::size_t kCheckedRing = 400;

void check_grid_ring(const std::vector<P>& grid, const std::vector<Point3>& points) {
    const std::optional<Point3> normal = vf::Ring::newell_normal(points);
    if (!normal) return;
    const std::vector<Corner> tris = vf::polygon::ear_clip(points, *normal);
    check_bounds(tris, grid.size());
    const std::int64_t area = twice_signed_area(grid);
    if (grid.size() <= kCheckedRing && simple(grid, area))
        check_cover(grid, tris, normal->z > 0.0 ? 1 : -1, std::abs(area));
}

// Two holes apart: no corner of one inside or on the other, no sides touching.
bool hole_fits_beside(const std::vector<P>& a, const std::vector<P>& b) {
    for (P p : a)
        if (strictly_inside(b, p)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (touch(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return false;
    return true;
}

bool hole_fits(const std::vector<P>& out_ring, const std::vector<P>& hole_ring) {
    if (!simple(hole_ring, twice_signed_area(hole_ring))) return false;
    for (P p : hole_ring)
        if (!strictly_inside(out_ring, p)) return false;
    for (std::size_t i = 0; i < out_ring.size(); ++i)
        for (std::size_t j = 0; j < hole_ring.size(); ++j)
            if (touch(out_ring[i], out_ring[(i + 1) % out_ring.size()], hole_ring[j],
                      hole_ring[(j + 1) % hole_ring.size()]))
                return false;
    return true;
}

// The points after `split` are `count` holes of equal length in the rest;
// when all rings are simple and each hole lies inside the outline apart from
// it and from the other holes, the bridged ring's triangles must cover the
// outline's area less the holes'.
void check_bridged(const std::vector<P>& grid, const std::vector<Point3>& points, std::size_t split,
                   std::size_t count) {
    const std::size_t n = points.size();
    const std::size_t each = (n - split) / count;
    if (split < 3 || each < 3) return;
    std::vector<std::uint32_t> outer;
    std::vector<std::vector<std::uint32_t>> holes(count);
    for (std::uint32_t i = 0; i < split; ++i) outer.push_back(i);
    for (std::size_t h = 0; h < count; ++h)
        for (std::size_t i = split + h * each; i < split + (h + 1) * each; ++i)
            holes[h].push_back(static_cast<std::uint32_t>(i));
    const std::vector<Point3> outline(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(split));
    const std::optional<Point3> normal = vf::Ring::newell_normal(outline);
    if (!normal) return;
    const std::vector<std::uint32_t> ring = vf::polygon::bridge_holes(points, outer, holes, *normal);
    std::vector<Point3> walked;
    std::vector<P> walked_grid;
    for (std::uint32_t i : ring) {
        if (i >= n) fail("bridge names a point outside the list", n, 0);
        walked.push_back(points[i]);
        walked_grid.push_back(grid[i]);
    }
    const std::vector<Corner> tris = vf::polygon::ear_clip(walked, *normal);
    check_bounds(tris, walked.size());

    if (n > kCheckedRing) return;
    const std::vector<P> out_ring(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(split));
    std::int64_t area = twice_signed_area(out_ring);
    if (!simple(out_ring, area)) return;
    area = std::abs(area);
    std::vector<std::vector<P>> hole_rings;
    for (const auto& h : holes) {
        hole_rings.emplace_back();
        for (std::uint32_t i : h) hole_rings.back().push_back(grid[i]);
        if (!hole_fits(out_ring, hole_rings.back())) return;
        area -= std::abs(twice_signed_area(hole_rings.back()));
    }
    for (std::size_t a = 0; a < hole_rings.size(); ++a)
        for (std::size_t b = 0; b < hole_rings.size(); ++b)
            if (a != b && !hole_fits_beside(hole_rings[a], hole_rings[b])) return;
    std::size_t corners = split;
    for (const auto& h : holes) corners += h.size() + 2;
    if (walked.size() != corners) fail("a hole was not bridged into the ring", n, tris.size());
    check_cover(walked_grid, tris, normal->z > 0.0 ? 1 : -1, area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    ++data, --size;
    std::vector<Point3> points;
    if (mode == 2) {
        for (std::size_t k = 0; k + 24 <= size; k += 24) {
            double c[3];
            std::memcpy(c, data + k, sizeof c);
            points.push_back({c[0], c[1], c[2]});
        }
        const std::optional<Point3> normal = vf::Ring::newell_normal(points);
        check_bounds(vf::polygon::ear_clip(points, normal.value_or(Point3{0.0, 0.0, 1.0})), points.size());
        return 0;
    }
    std::vector<P> grid;
    for (std::size_t k = 0; k + 2 <= size; k += 2) {
        grid.push_back({data[k], data[k + 1]});
        points.push_back({static_cast<double>(data[k]), static_cast<double>(data[k + 1]), 0.0});
    }
    const std::size_t n = points.size();
    if (mode == 0) check_grid_ring(grid, points);
    else if (mode == 1) check_bridged(grid, points, n - n / 4, 1);
    else check_bridged(grid, points, n - 2 * (n / 4), 2);
    return 0;
}

/*
 * Cuts convex polygons by planes, and decides when two polygons share a plane or a ring has no
 * area. classify and split_points measure corners with the same distance and band, so they agree
 * on which corners count as in the plane. split_points calls crossing just for edges whose ends
 * lie beyond the band on opposite sides. The one-plane test takes its tolerance from the caller
 * and allows more lean the narrower the polygon, as width_of measures it.
 */
#include "boolean/polygon_plane.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vf::Bsp {
namespace {

// The crossing of edge a->b with the plane, checked against the edge's own
// parameter along its first usable axis.
std::optional<Point3> crossing(Point3 a, Point3 b, Point3 plane_point, Point3 n) {
    const Point3 dir = vec::sub(b, a);
    const double den = vec::dot(dir, n);
    if (std::fabs(den) < kBand) return std::nullopt;
    // With a 3 in front and b 1 behind, den is -4 and the numerator -3, so t = 0.75.
    const double t = vec::dot(vec::sub(plane_point, a), n) / den;
    const Point3 i = vec::add(a, vec::scale(dir, t));
    double u;
    if (std::fabs(dir.x) > kBand) u = (i.x - a.x) / dir.x;
    else if (std::fabs(dir.y) > kBand) u = (i.y - a.y) / dir.y;
    else u = (i.z - a.z) / dir.z;
    // Written as a negated range so that a NaN parameter is rejected too.
    if (!(u >= -kBand && u <= 1.0000000001)) return std::nullopt;
    return i;
}

}  // namespace

PlaneSide classify(std::span<const Point3> points, Point3 plane_point, Point3 plane_normal) {
    bool front = false, back = false;
    for (const Point3& p : points) {
        const double d = distance(p, plane_point, plane_normal);
        front = front || d > kBand;
        back = back || d < -kBand;
    }
    if (front && back) return PlaneSide::Spanning;
    if (front) return PlaneSide::Front;
    if (back) return PlaneSide::Back;
    return PlaneSide::Coplanar;
}

std::pair<PointList, PointList> split_points(std::span<const Point3> points, Point3 plane_point, Point3 n) {
    PointList front, back;
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3 a = points[i];
        const Point3 b = points[(i + 1) % count];
        const double da = distance(a, plane_point, n);
        const double db = distance(b, plane_point, n);
        if (std::fabs(da) <= kBand) {
            front.push_back(a);
            back.push_back(a);
            continue;
        }
        const bool a_front = da > kBand;
        (a_front ? front : back).push_back(a);
        // An end b inside the band is no crossing: its own turn adds it to both sides, so a point
        // here would double it.
        const bool crosses = a_front ? db < -kBand : db > kBand;
        if (!crosses) continue;
        if (std::optional<Point3> c = crossing(a, b, plane_point, n)) {
            front.push_back(*c);
            back.push_back(*c);
        }
    }
    // A polygon touching the plane along one edge leaves just those two corners on the far side.
    if (front.size() < 3) front.clear();
    if (back.size() < 3) back.clear();
    return {std::move(front), std::move(back)};
}

}  // namespace vf::Bsp

namespace vf::Boolean {

namespace {

// Whether the corners of `thin` lie within `off` of the other polygon's
// plane, and the planes lean by no more than the rounding of those corners
// tilts a plane over `thin`'s width.
bool leans_into(const ClipPolygon& thin, const ClipPolygon& other, double cosine, double off) {
    for (const Point3& p : thin.points)
        if (!(std::fabs(Bsp::distance(p, other.plane_point, other.plane_normal)) <= off)) return false;
    const double width = width_of(thin.points);
    // Corners off by 1e-9 across a width of 1e-4 allow a sine of about 2e-5; zero width falls back
    // to kLoose.
    const double tilt = width > 0.0 ? 2.0 * off / width + 1e-12 : kLoose;
    // Rounding can lift the cosine of unit normals just above 1, hence the clamp.
    const double sine2 = std::max(0.0, 1.0 - cosine * cosine);
    return sine2 <= tilt * tilt;
}

}  // namespace

double width_of(std::span<const Point3> points) {
    const std::size_t m = points.size();
    if (m < 3) return 0.0;
    Point3 twice{};
    double longest = 0.0;
    for (std::size_t i = 1; i + 1 < m; ++i)
        twice = vec::add(twice, vec::cross(vec::sub(points[i], points[0]), vec::sub(points[i + 1], points[0])));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i + 1; j < m; ++j) longest = std::max(longest, vec::distance(points[i], points[j]));
    // A 3-4-5 triangle gives 12 / 5 = 2.4, its height over the longest side.
    return longest > 0.0 ? vec::length(twice) / longest : 0.0;
}

// Tried both ways round, since either polygon may be the thin one.
bool one_plane_when_parallel(const ClipPolygon& a, const ClipPolygon& b, double cosine, double off) {
    return leans_into(a, b, cosine, off) || leans_into(b, a, cosine, off);
}

bool is_flat(std::span<const Point3> ring) {
    // The ring must have at least one corner.
    const Point3 p0 = ring[0];
    std::size_t far = 0;
    for (std::size_t i = 1; i < ring.size(); ++i)
        if (vec::distance(ring[i], p0) > vec::distance(ring[far], p0)) far = i;
    const Point3 d = vec::sub(ring[far], p0);
    const double len = vec::length(d);
    // Corners all welded to the first are flat, and returning here keeps a zero length out of the
    // division below.
    if (!(len > kWeldDistance)) return true;
    for (const Point3& p : ring)
        if (vec::length(vec::cross(vec::sub(p, p0), d)) / len > kWeldDistance) return false;
    return true;
}

}  // namespace vf::Boolean

// What the tree building and the clipping share: polygons with a bounding
// sphere and box (`Piece`), so that most plane tests cost one distance and
// most box tests one comparison, and lists of polygons gathered on the pool.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "boolean/polygon_plane.h"
#include "utilities/parallel.h"

namespace vf::Bsp {

inline double norm1(Point3 p) noexcept { return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

// A polygon with a bounding sphere, so that most plane tests cost one distance.
struct Piece {
    ClipPolygon polygon;
    Point3 centre;
    double slack = 0.0;  // radius, band and rounding allowance
    BoundingBox box{};
};

// The sphere of a piece alone, for the long scans of the tree building.
struct Ball {
    Point3 centre;
    double slack;
};

inline void grow(BoundingBox& b, const BoundingBox& by) {
    for (int k = 0; k < 3; ++k) {
        b[k] = std::min(b[k], by[k]);
        b[k + 3] = std::max(b[k + 3], by[k + 3]);
    }
}

constexpr BoundingBox kNoBox{HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

// Boxes that meet or come within the weld distance of each other.
inline bool boxes_meet(const BoundingBox& a, const BoundingBox& b) {
    constexpr double kSlack = 1e-9;
    for (int k = 0; k < 3; ++k)
        if (a[k] > b[k + 3] + kSlack || b[k] > a[k + 3] + kSlack) return false;
    return true;
}

// The joint box of boxes 0..count-1 (box(i) gives each) and the sum of their
// largest sides, on the pool: what a grid over them is sized by.
struct BoxSpread {
    BoundingBox all = kNoBox;
    double size = 0.0;
};
template <class Box>
BoxSpread spread_of(std::size_t count, const Box& box) {
    constexpr std::size_t kBoxesPerTask = 2048;
    return parallel::reduce_in_pieces(
        count, kBoxesPerTask,
        [&](std::size_t begin, std::size_t end) {
            BoxSpread e;
            for (std::size_t i = begin; i < end; ++i) {
                const BoundingBox& b = box(i);
                grow(e.all, b);
                e.size += std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
            }
            return e;
        },
        [](BoxSpread l, const BoxSpread& r) {
            grow(l.all, r.all);
            l.size += r.size;
            return l;
        });
}

inline BoundingBox box_of(std::span<const Point3> pts) {
    BoundingBox b = kNoBox;
    for (const Point3& q : pts) grow(b, {q.x, q.y, q.z, q.x, q.y, q.z});
    return b;
}

// The plain mean of the corners: a point inside a convex polygon.
inline Point3 mean_of(const PointList& points) {
    if (points.empty()) return {};
    Point3 sum{};
    for (const Point3& p : points) sum = vec::add(sum, p);
    const double count = static_cast<double>(points.size());
    return {sum.x / count, sum.y / count, sum.z / count};
}

// A piece's sphere and box alone, for code that reads the polygon in its place.
struct Shape {
    Point3 centre;
    double slack = 0.0;
    BoundingBox box = kNoBox;
};
inline Shape shape_of(const PointList& pts) {
    Shape p;
    if (pts.empty()) return p;
    p.box = box_of(pts);
    const BoundingBox& b = p.box;
    p.centre = {(b[0] + b[3]) * 0.5, (b[1] + b[4]) * 0.5, (b[2] + b[5]) * 0.5};
    double radius = 0.0;
    for (const Point3& q : pts) radius = std::max(radius, vec::distance(q, p.centre));
    p.slack = radius + kBand + 1e-13 * (norm1(p.centre) + radius);
    return p;
}

inline Piece make_piece(ClipPolygon polygon) {
    const Shape shape = shape_of(polygon.points);
    return Piece{std::move(polygon), shape.centre, shape.slack, shape.box};
}

// Whole-polygon answer from the sphere when it lies clear of the band; the
// slack covers the rounding of the per-corner distances, so the answer is the
// one the corners would give. Nothing when the corners must be looked at.
inline std::optional<PlaneSide> classify_ball(Point3 centre, double slack, Point3 plane_point, Point3 plane_normal) {
    const double dc = distance(centre, plane_point, plane_normal);
    slack += 1e-13 * norm1(plane_point);
    if (dc > slack) return PlaneSide::Front;
    if (dc < -slack) return PlaneSide::Back;
    return std::nullopt;
}

inline PlaneSide classify_piece(const Piece& p, Point3 plane_point, Point3 plane_normal) {
    if (auto side = classify_ball(p.centre, p.slack, plane_point, plane_normal)) return *side;
    return classify(p.polygon.points, plane_point, plane_normal);
}

// A piece of `like`: its plane and source, other corners.
inline ClipPolygon with_points(const ClipPolygon& like, PointList points) {
    return ClipPolygon{std::move(points), like.plane_point, like.plane_normal, like.source, kNoPolygon};
}

// Polygons from items 0..count-1 on the pool, in item order: put(i, out)
// appends item i's polygons. Tasks of `grain` items each fill one list, so
// that cheap items cost no more than the work.
template <class Put>
std::vector<ClipPolygon> gather_polygons(std::size_t count, std::size_t grain, const Put& put) {
    return parallel::gather<ClipPolygon>(count, grain, put);
}

inline void append(std::vector<ClipPolygon>& out, std::vector<ClipPolygon> more) {
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace vf::Bsp

// Locating a position among a list of points within a tolerance: the first
// point of the list (lowest index) whose distance to the query is strictly
// below the tolerance. Graph vertices are matched this way, never by identity.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "utilities/point3.h"

namespace vf::graph {

// "No position": an unlocated vertex, an edge end that matches nothing.
inline constexpr std::uint32_t kNone = UINT32_MAX;

// The distance of a position match, summed x, then y, then z.
inline double match_distance(const Point3& p, const Point3& q) noexcept {
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

// Strictly within: a distance equal to the tolerance, a NaN distance or
// tolerance, and a tolerance of 0 or below match nothing.
inline bool within(const Point3& p, const Point3& q, double tolerance) noexcept {
    return tolerance > match_distance(p, q);
}

// Edge match: the ends (a, b) of one edge match the ends (c, d) of another in
// either direction.
inline bool edge_match(const Point3& a, const Point3& b, const Point3& c, const Point3& d, double tolerance) noexcept {
    return (within(a, c, tolerance) && within(b, d, tolerance)) || (within(a, d, tolerance) && within(b, c, tolerance));
}

// A hash of grid cells over a list of points, answering exactly what a
// scan of the list in order answers: the grid only skips points that cannot
// match. A query looks at its own cell and at the neighbouring cells it lies
// within a tolerance of (within a cell the points keep their list order, so a
// search stops at a cell's first match). Cells are 16 tolerances wide, so most
// queries look at one cell, unless that crowds a cell with more than 32 points
// (points spaced near the tolerance), when they are 2.25 tolerances wide.
// Points with a non-finite coordinate never match a finite tolerance and stay
// out of the grid; an infinite tolerance (where any finite distance matches)
// is answered by the scan itself.
class PositionIndex {
public:
    PositionIndex() = default;
    // The points are not copied: they must outlive the index and stay as they are.
    PositionIndex(std::span<const Point3> points, double tolerance);

    // Index of the first point within the tolerance of q, or kNone.
    std::uint32_t first_match(const Point3& q) const;
    // first_match of every indexed point's own position, in list order.
    std::vector<std::uint32_t> first_matches() const;

    // f(index) for every point within the tolerance of q, in no fixed order.
    template <class F>
    void for_each_match(const Point3& q, F&& f) const {
        visit_candidates(q, [&](std::uint32_t i) {
            if (within(points_[i], q, tolerance_)) f(i);
            return true;
        });
    }

    std::span<const Point3> points() const noexcept { return points_; }
    double tolerance() const noexcept { return tolerance_; }

private:
    enum class Mode : std::uint8_t { Nothing, Scan, Grid };
    struct Bucket {
        std::uint64_t key = kEmptyKey;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };
    static constexpr std::uint64_t kEmptyKey = UINT64_MAX;

    // visit(index) over the candidates of q cell by cell, each cell in list
    // order; a visit returning false ends that cell.
    template <class Visit>
    void visit_candidates(const Point3& q, Visit&& visit) const;
    bool cell_span(double coordinate, int axis, std::int64_t span[2]) const;
    // The first point of the cell [begin, end) of order_ within the tolerance
    // of q and below `best`, else `best`.
    std::uint32_t first_in_cell(std::uint32_t begin, std::uint32_t end, const Point3& q, std::uint32_t best) const;
    const Bucket* find(std::uint64_t key) const noexcept;
    // Lays the grid with cells `cell` wide; returns the most points in one cell.
    std::uint32_t lay_grid(double cell, const double lo[3], const double hi[3], std::size_t finite_count);

    std::span<const Point3> points_;
    double tolerance_ = 0.0;
    Mode mode_ = Mode::Nothing;
    double origin_[3] = {0.0, 0.0, 0.0};
    double per_cell_ = 1.0;  // cells per unit length
    double reach_ = 0.0;  // the tolerance in cell widths, with a margin for rounding
    std::int64_t last_cell_[3] = {0, 0, 0};
    std::vector<std::uint32_t> order_;  // point indices grouped by cell
    std::vector<std::uint8_t> near_side_;  // per point: within the tolerance of a side of its cell
    std::vector<Bucket> buckets_;       // open addressing, power-of-two size
};

template <class Visit>
void PositionIndex::visit_candidates(const Point3& q, Visit&& visit) const {
    if (mode_ == Mode::Nothing) return;
    if (mode_ == Mode::Scan) {
        for (std::uint32_t i = 0; i < points_.size(); ++i)
            if (!visit(i)) return;
        return;
    }
    std::int64_t xs[2], ys[2], zs[2];
    if (!cell_span(q.x, 0, xs) || !cell_span(q.y, 1, ys) || !cell_span(q.z, 2, zs)) return;
    for (std::int64_t cx = xs[0]; cx <= xs[1]; ++cx)
        for (std::int64_t cy = ys[0]; cy <= ys[1]; ++cy)
            for (std::int64_t cz = zs[0]; cz <= zs[1]; ++cz) {
                const Bucket* b = find(static_cast<std::uint64_t>(cx) << 42 | static_cast<std::uint64_t>(cy) << 21 |
                                       static_cast<std::uint64_t>(cz));
                if (!b) continue;
                for (std::uint32_t k = b->begin; k < b->end; ++k)
                    if (!visit(order_[k])) break;
            }
}

}  // namespace vf::graph

// A uniform grid over a polygon's corners in the plane across its normal, to
// find the few corners that can lie in an ear's triangle without testing all.
//
// The ear test itself is unchanged (barycentric coordinates of the orthogonal
// projection onto the triangle's plane, closed bounds). The grid only rules
// out corners that provably fail it: a corner whose projection along the
// normal lies farther from the flattened triangle than a margin covering
// (a) the polygon's thickness along the normal, tilted by at most 60 degrees
// between the triangle's normal and the polygon's, and (b) the rounding of the
// barycentric test, which grows with the triangle's condition number. A
// triangle tilted more or conditioned worse is left to the full scan.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/plane_frame.h"

namespace vf::polygon {

class CandidateGrid {
public:
    // Null when no grid can be trusted: too few corners to pay off, or
    // coordinates or normal that are not finite.
    static std::unique_ptr<CandidateGrid> build(const std::vector<Point3>& points, const Point3& normal);

    // Calls visit(position) for every corner that may lie in the closed
    // triangle of positions (a, b, c) (and maybe others); visit returns true to
    // stop. Returns false, visiting nothing, when the triangle needs the full scan.
    template <class Visit>
    bool visit_near(std::uint32_t a, std::uint32_t b, std::uint32_t c, Visit&& visit) const {
        if (!plan_rows(a, b, c)) return false;
        for (const RowSpan& r : spans_)
            for (std::uint32_t cell = r.first; cell <= r.last; ++cell)
                for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k)
                    if (visit(items_[k])) return true;
        return true;
    }

private:
    struct RowSpan {
        std::uint32_t first, last;  // cell indices, inclusive, within one row
    };
    CandidateGrid() = default;
    bool plan_rows(std::uint32_t a, std::uint32_t b, std::uint32_t c) const;

    const std::vector<Point3>* points_ = nullptr;
    Point3 normal_{};
    std::vector<Flat> flat_;
    double thickness_ = 0.0;  // extent of the corners along the normal
    double size_ = 0.0;       // extent of the corners in the plane
    double s0_ = 0.0, t0_ = 0.0, cell_ = 1.0;
    std::uint32_t cols_ = 1, rows_ = 1;
    std::vector<std::uint32_t> start_;  // per cell, into items_ (one extra at the end)
    std::vector<std::uint32_t> items_;  // positions, grouped by cell
    mutable std::vector<RowSpan> spans_;
};

}  // namespace vf::polygon

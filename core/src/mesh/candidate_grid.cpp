/*
 * Sorts a polygon's flattened corners into square cells once, then turns each queried triangle
 * into ranges of cells, one per grid row it may touch. The ranges are left in spans_, which the
 * visiting loop walks right after planning. Since a query on a const grid rewrites spans_, one
 * grid serves one query at a time, and a visitor must not start another on it.
 */
#include "mesh/candidate_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vf::polygon {

std::unique_ptr<CandidateGrid> CandidateGrid::build(const std::vector<Point3>& points, const Point3& normal) {
    const std::size_t n = points.size();
    if (n < 64) return nullptr;
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) return nullptr;
    // The dot products with the normal are used as lengths, which holds only for a unit normal.
    if (std::fabs(vec::length(normal) - 1.0) > 1e-6) return nullptr;
    std::unique_ptr<CandidateGrid> g(new CandidateGrid());
    // Only the address is kept: the points must outlive the grid and stay unchanged, as flat_ is
    // computed from them here.
    g->points_ = &points;
    g->normal_ = normal;
    g->flat_ = flatten(points, normal, points[0]);
    double smin = std::numeric_limits<double>::infinity(), smax = -smin, tmin = smin, tmax = -smin;
    double wmin = smin, wmax = -smin;
    for (std::size_t i = 0; i < n; ++i) {
        const Flat& f = g->flat_[i];
        const double w = vec::dot(normal, points[i]);
        if (!std::isfinite(f.s) || !std::isfinite(f.t) || !std::isfinite(w)) return nullptr;
        smin = std::min(smin, f.s), smax = std::max(smax, f.s);
        tmin = std::min(tmin, f.t), tmax = std::max(tmax, f.t);
        wmin = std::min(wmin, w), wmax = std::max(wmax, w);
    }
    g->thickness_ = wmax - wmin;
    g->size_ = std::max(smax - smin, tmax - tmin);
    // A zero extent would give zero-wide cells and a division by zero below.
    if (!(g->size_ > 0.0) || !std::isfinite(g->size_)) return nullptr;
    // About one corner per cell.
    const double side = std::ceil(std::sqrt(static_cast<double>(n)));
    g->cell_ = g->size_ / side;
    g->s0_ = smin;
    g->t0_ = tmin;
    // The extra column takes the corner at the far side. With 100 corners over 50 by 20, side is
    // 10 and a cell is 5 wide, giving 11 columns and 5 rows.
    g->cols_ = static_cast<std::uint32_t>(std::floor((smax - smin) / g->cell_)) + 1;
    g->rows_ = static_cast<std::uint32_t>(std::floor((tmax - tmin) / g->cell_)) + 1;
    const std::size_t cells = std::size_t(g->cols_) * g->rows_;
    std::vector<std::uint32_t> cell_of(n);
    g->start_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        auto col = std::min<std::uint32_t>(g->cols_ - 1, static_cast<std::uint32_t>((g->flat_[i].s - smin) / g->cell_));
        auto row = std::min<std::uint32_t>(g->rows_ - 1, static_cast<std::uint32_t>((g->flat_[i].t - tmin) / g->cell_));
        cell_of[i] = row * g->cols_ + col;
        // Counts go one slot up so that the running sum yields each cell's start: counts 2, 0, 3
        // are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
        ++g->start_[cell_of[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) g->start_[c + 1] += g->start_[c];
    g->items_.resize(n);
    // A copy serves as write cursors, leaving start_ intact for queries.
    std::vector<std::uint32_t> fill(g->start_.begin(), g->start_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) g->items_[fill[cell_of[i]]++] = static_cast<std::uint32_t>(i);
    return g;
}

// Fills spans_ for the triangle; true with no spans means that no corner can lie in it.
bool CandidateGrid::plan_rows(std::uint32_t ia, std::uint32_t ib, std::uint32_t ic) const {
    const std::vector<Point3>& p = *points_;
    const Point3 e1 = vec::sub(p[ib], p[ia]);
    const Point3 e2 = vec::sub(p[ic], p[ia]);
    const Point3 n = vec::cross(e1, e2);
    const double n_len = vec::length(n);
    const double d11 = vec::dot(e1, e1), d12 = vec::dot(e1, e2), d22 = vec::dot(e2, e2);
    const double det = d11 * d22 - d12 * d12;
    // Tilted more than 60 degrees from the polygon's plane, or badly conditioned.
    if (!(vec::dot(n, normal_) >= 0.5 * n_len) || !(det > 0.0)) return false;
    // This is 1 / sin² of the angle at ia: 1 for a right angle, 4 for 30 degrees. The negated
    // comparisons here also turn away NaN.
    const double condition = d11 * d22 / det;
    if (!(condition <= 1e12)) return false;
    // At 60 degrees of tilt a height difference h shifts the projection by h times tan 60, about
    // 1.73 h, which the factor 2 covers.
    const double margin = 2.0 * thickness_ + (64.0 * std::numeric_limits<double>::epsilon() * condition + 1e-9) * size_;

    const Flat tri[3] = {flat_[ia], flat_[ib], flat_[ic]};
    const double tlo = std::min({tri[0].t, tri[1].t, tri[2].t}) - margin;
    const double thi = std::max({tri[0].t, tri[1].t, tri[2].t}) + margin;
    // Clamping to one row beyond either side leaves r0 above r1 for a triangle wholly off the
    // grid, and keeps the cast in range.
    const auto row_of = [&](double t) {
        double r = std::floor((t - t0_) / cell_);
        return static_cast<std::int64_t>(std::clamp(r, -1.0, static_cast<double>(rows_)));
    };
    const auto col_of = [&](double s) {
        double c = std::floor((s - s0_) / cell_);
        return static_cast<std::int64_t>(std::clamp(c, 0.0, static_cast<double>(cols_ - 1)));
    };
    spans_.clear();
    const std::int64_t r0 = std::max<std::int64_t>(0, row_of(tlo));
    const std::int64_t r1 = std::min<std::int64_t>(rows_ - 1, row_of(thi));
    for (std::int64_t r = r0; r <= r1; ++r) {
        // The triangle's extent along s within this row's band, widened by the margin.
        const double lo = t0_ + static_cast<double>(r) * cell_ - margin;
        const double hi = t0_ + static_cast<double>(r + 1) * cell_ + margin;
        double smin = std::numeric_limits<double>::infinity(), smax = -smin;
        // The part of a triangle inside a band is convex, so its extremes along s lie at corners
        // within the band or where edges cross the band's two lines.
        for (int k = 0; k < 3; ++k) {
            const Flat& a = tri[k];
            const Flat& b = tri[(k + 1) % 3];
            if (a.t >= lo && a.t <= hi) smin = std::min(smin, a.s), smax = std::max(smax, a.s);
            for (double y : {lo, hi})
                if ((a.t < y && b.t > y) || (a.t > y && b.t < y)) {
                    // The strict tests above rule out a.t == b.t, so the divisor is not zero. From
                    // (0, 0) to (4, 8), y = 2 gives s = 1.
                    double s = a.s + (y - a.t) * (b.s - a.s) / (b.t - a.t);
                    smin = std::min(smin, s), smax = std::max(smax, s);
                }
        }
        // Still the starting infinities: the triangle misses this band.
        if (smin > smax) continue;
        const std::uint32_t base = static_cast<std::uint32_t>(r) * cols_;
        spans_.push_back({base + static_cast<std::uint32_t>(col_of(smin - margin)),
                          base + static_cast<std::uint32_t>(col_of(smax + margin))});
    }
    return true;
}

}  // namespace vf::polygon

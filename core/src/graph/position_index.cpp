#include "graph/position_index.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "utilities/errors.h"
#include "utilities/hash.h"
#include "utilities/interrupt.h"

namespace vf::graph {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Cells per axis at most; three cell numbers then pack into one 63-bit key and
// stay far from the precision limit of the divisions that find them.
constexpr double kMaxCells = 1 << 20;
// Cell widths in tolerances: wide while no cell holds more than kCrowdedCell
// points, else narrow (at least two tolerances, so that a point's neighbours
// lie in the cells next to its own).
// The wide width and the grid's offset are far from simple fractions, so that
// points on a regular lattice (integer coordinates, say) do not all fall on
// cell sides, where every query would look at the neighbours too.
constexpr double kWideCells = 16.18034;
constexpr double kOffset = 0.381966;  // of a cell, below the smallest coordinate
constexpr double kNarrowCells = 2.25;
constexpr std::uint32_t kCrowdedCell = 32;

bool finite(const Point3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

PositionIndex::PositionIndex(std::span<const Point3> points, double tolerance)
    : points_(points), tolerance_(tolerance) {
    if (points_.size() >= kNone) throw KernelError("Too many points to match: at most 4294967294");
    if (!(tolerance > 0.0) || points_.empty()) return;  // matches nothing, NaN included
    if (std::isinf(tolerance)) {
        mode_ = Mode::Scan;
        return;
    }
    double lo[3] = {kInf, kInf, kInf};
    double hi[3] = {-kInf, -kInf, -kInf};
    std::size_t finite_count = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        interrupt::poll_every(i);
        const Point3& p = points_[i];
        if (!finite(p)) continue;
        ++finite_count;
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    if (finite_count == 0) return;
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (!std::isfinite(extent) || !std::isfinite(tolerance * kWideCells)) {
        mode_ = Mode::Scan;  // spans beyond the largest float: no grid can be laid
        return;
    }
    mode_ = Mode::Grid;
    if (lay_grid(tolerance * kWideCells, lo, hi, finite_count) > kCrowdedCell)
        lay_grid(tolerance * kNarrowCells, lo, hi, finite_count);
}

std::uint32_t PositionIndex::lay_grid(double cell, const double lo[3], const double hi[3], std::size_t finite_count) {
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (extent / cell > kMaxCells - 2) cell = extent / (kMaxCells - 2);
    per_cell_ = 1.0 / cell;
    reach_ = tolerance_ * per_cell_ * (1.0 + 1e-9) + 1e-7;
    for (int a = 0; a < 3; ++a) {
        origin_[a] = lo[a] - kOffset * cell;
        last_cell_[a] = static_cast<std::int64_t>(std::floor((hi[a] - origin_[a]) * per_cell_));
    }
    // Each finite point's bucket, and whether it lies within the tolerance of
    // a side of its cell (only then can a point of another cell match it).
    constexpr std::uint32_t kOutside = UINT32_MAX;
    std::vector<std::uint32_t> bucket_of(points_.size(), kOutside);
    near_side_.assign(points_.size(), 0);
    buckets_.assign(std::bit_ceil(finite_count + finite_count / 2 + 1), Bucket{});
    const std::size_t mask = buckets_.size() - 1;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        interrupt::poll_every(i);
        const Point3& p = points_[i];
        if (!finite(p)) continue;
        const double c[3] = {p.x, p.y, p.z};
        std::uint64_t key = 0;
        for (int a = 0; a < 3; ++a) {
            const double f = (c[a] - origin_[a]) * per_cell_;
            const double whole = std::floor(f);
            const double offset = f - whole;
            near_side_[i] |= static_cast<std::uint8_t>(offset < reach_ || offset > 1.0 - reach_);
            const auto n = std::clamp(static_cast<std::int64_t>(whole), std::int64_t{0}, last_cell_[a]);
            key = key << 21 | static_cast<std::uint64_t>(n);
        }
        std::size_t at = mix_hash(key) & mask;
        while (buckets_[at].key != key && buckets_[at].key != kEmptyKey) at = (at + 1) & mask;
        buckets_[at].key = key;
        ++buckets_[at].end;  // counts for now
        bucket_of[i] = static_cast<std::uint32_t>(at);
    }
    std::uint32_t running = 0, crowd = 0;
    for (std::size_t k = 0; k < buckets_.size(); ++k) {
        interrupt::poll_every(k);
        Bucket& b = buckets_[k];
        if (b.key == kEmptyKey) continue;
        crowd = std::max(crowd, b.end);
        b.begin = running;
        running += b.end;
        b.end = b.begin;  // the fill position from here on
    }
    order_.resize(running);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        interrupt::poll_every(i);
        if (bucket_of[i] != kOutside) order_[buckets_[bucket_of[i]].end++] = static_cast<std::uint32_t>(i);
    }
    return crowd;
}

const PositionIndex::Bucket* PositionIndex::find(std::uint64_t key) const noexcept {
    const std::size_t mask = buckets_.size() - 1;
    for (std::size_t i = mix_hash(key) & mask;; i = (i + 1) & mask) {
        if (buckets_[i].key == key) return &buckets_[i];
        if (buckets_[i].key == kEmptyKey) return nullptr;
    }
}

// The cells along one axis that can hold a point within the tolerance of the
// coordinate: its own and the neighbour on a side it lies within the
// tolerance of, clamped to the grid; false when none is left.
bool PositionIndex::cell_span(double coordinate, int axis, std::int64_t span[2]) const {
    const double f = (coordinate - origin_[axis]) * per_cell_;
    if (!(f >= -1.0 && f < static_cast<double>(last_cell_[axis]) + 2.0)) return false;  // NaN too
    const double whole = std::floor(f);
    const double offset = f - whole;
    const auto c = static_cast<std::int64_t>(whole);
    span[0] = std::max<std::int64_t>(offset < reach_ ? c - 1 : c, 0);
    span[1] = std::min(offset > 1.0 - reach_ ? c + 1 : c, last_cell_[axis]);
    return span[0] <= span[1];
}

std::uint32_t PositionIndex::first_match(const Point3& q) const {
    std::uint32_t best = kNone;
    visit_candidates(q, [&](std::uint32_t i) {
        if (i >= best) return false;  // a cell lists its points in order
        if (within(points_[i], q, tolerance_)) {
            best = i;
            return false;
        }
        return true;
    });
    return best;
}

std::uint32_t PositionIndex::first_in_cell(std::uint32_t begin, std::uint32_t end, const Point3& q,
                                           std::uint32_t best) const {
    for (std::uint32_t k = begin; k < end && order_[k] < best; ++k)
        if (within(points_[order_[k]], q, tolerance_)) return order_[k];
    return best;
}

std::vector<std::uint32_t> PositionIndex::first_matches() const {
    std::vector<std::uint32_t> out(points_.size(), kNone);
    if (mode_ != Mode::Grid) {
        for (std::uint32_t i = 0; i < points_.size(); ++i) {
            interrupt::poll_every(i);
            out[i] = first_match(points_[i]);
        }
        return out;
    }
    // Cell by cell: a point far enough from its cell's sides is answered from
    // its own cell, with no look-up.
    for (const Bucket& b : buckets_) {
        if (b.key == kEmptyKey) continue;
        for (std::uint32_t k = b.begin; k < b.end; ++k) {
            interrupt::poll_every(k);
            const std::uint32_t i = order_[k];
            out[i] = near_side_[i] ? first_match(points_[i]) : first_in_cell(b.begin, b.end, points_[i], kNone);
        }
    }
    return out;
}

}  // namespace vf::graph

#include "graph/position_index.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "topology/types.h"
#include "utilities/hash.h"

namespace vf::graph {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Cells per axis at most; three cell numbers then pack into one 63-bit key and
// stay far from the precision limit of the divisions that find them.
constexpr double kMaxCells = 1 << 20;

bool finite(const Point3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

PositionIndex::PositionIndex(std::vector<Point3> points, double tolerance)
    : points_(std::move(points)), tolerance_(tolerance) {
    if (points_.size() >= kNone) throw KernelError("Too many points to match: at most 4294967294");
    if (!(tolerance > 0.0) || points_.empty()) return;  // matches nothing, NaN included
    if (std::isinf(tolerance)) {
        mode_ = Mode::Scan;
        return;
    }
    double lo[3] = {kInf, kInf, kInf};
    double hi[3] = {-kInf, -kInf, -kInf};
    std::size_t finite_count = 0;
    for (const Point3& p : points_) {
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
    double cell = tolerance * 2.25;
    if (!std::isfinite(extent) || !std::isfinite(cell)) {
        mode_ = Mode::Scan;  // spans beyond the largest float: no grid can be laid
        return;
    }
    if (extent / cell > kMaxCells) cell = extent / kMaxCells;
    mode_ = Mode::Grid;
    cell_ = cell;
    for (int a = 0; a < 3; ++a) {
        origin_[a] = lo[a];
        last_cell_[a] = static_cast<std::int64_t>(std::floor((hi[a] - lo[a]) / cell));
    }

    std::vector<std::uint64_t> keys(points_.size(), kEmptyKey);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const Point3& p = points_[i];
        if (!finite(p)) continue;
        const double c[3] = {p.x, p.y, p.z};
        std::uint64_t key = 0;
        for (int a = 0; a < 3; ++a) {
            const auto n = std::clamp(static_cast<std::int64_t>(std::floor((c[a] - origin_[a]) / cell)),
                                      std::int64_t{0}, last_cell_[a]);
            key = key << 21 | static_cast<std::uint64_t>(n);
        }
        keys[i] = key;
    }
    buckets_.assign(std::bit_ceil(finite_count * 2), Bucket{});
    const std::size_t mask = buckets_.size() - 1;
    auto slot = [&](std::uint64_t key) -> Bucket& {
        for (std::size_t i = mix_hash(key) & mask;; i = (i + 1) & mask)
            if (buckets_[i].key == key || buckets_[i].key == kEmptyKey) return buckets_[i];
    };
    for (std::uint64_t key : keys) {
        if (key == kEmptyKey) continue;
        Bucket& b = slot(key);
        b.key = key;
        ++b.end;  // counts for now
    }
    std::uint32_t running = 0;
    for (Bucket& b : buckets_) {
        if (b.key == kEmptyKey) continue;
        b.begin = running;
        running += b.end;
        b.end = b.begin;  // the fill position from here on
    }
    order_.resize(running);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != kEmptyKey) order_[slot(keys[i]).end++] = static_cast<std::uint32_t>(i);
}

const PositionIndex::Bucket* PositionIndex::find(std::uint64_t key) const noexcept {
    const std::size_t mask = buckets_.size() - 1;
    for (std::size_t i = mix_hash(key) & mask;; i = (i + 1) & mask) {
        if (buckets_[i].key == key) return &buckets_[i];
        if (buckets_[i].key == kEmptyKey) return nullptr;
    }
}

// The cells along one axis that can hold a point within the tolerance of the
// coordinate: the two nearest, clamped to the grid; false when none is left.
bool PositionIndex::cell_span(double coordinate, int axis, std::int64_t span[2]) const {
    const double f = (coordinate - origin_[axis]) / cell_;
    if (!(f >= -1.0 && f < static_cast<double>(last_cell_[axis]) + 2.0)) return false;  // NaN too
    const double whole = std::floor(f);
    const auto c = static_cast<std::int64_t>(whole);
    span[0] = f - whole < 0.5 ? c - 1 : c;
    span[1] = span[0] + 1;
    span[0] = std::max<std::int64_t>(span[0], 0);
    span[1] = std::min(span[1], last_cell_[axis]);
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

}  // namespace vf::graph

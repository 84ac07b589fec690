#include "graph/edge_match_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graph/position_index.h"
#include "utilities/errors.h"
#include "utilities/hash.h"

namespace vf::graph {

namespace {

// Cells per axis at most, so three cell numbers pack into one key.
constexpr double kMaxCells = 1 << 20;

bool all_finite(const Point3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

std::size_t EdgeMatchIndex::CellPairHash::operator()(const CellPair& k) const noexcept {
    return static_cast<std::size_t>(mix_hash(mix_hash(k.low) ^ k.high));
}

EdgeMatchIndex::EdgeMatchIndex(std::vector<Point3> ends, double tolerance)
    : ends_(std::move(ends)), tolerance_(tolerance) {
    const std::size_t edge_count = ends_.size() / 2;
    if (edge_count >= kNone) throw KernelError("Too many edges to match: at most 4294967294");
    // A tolerance of 0 or below, or NaN, matches nothing; an infinite one
    // matches every finite distance, which no grid can narrow.
    if (!(tolerance > 0.0) || edge_count == 0) return;
    if (std::isinf(tolerance)) {
        mode_ = Mode::Scan;
        return;
    }
    // An edge with a non-finite end matches no query under a finite tolerance.
    std::vector<std::uint32_t> gridded;
    double lo[3], hi[3];
    std::fill(lo, lo + 3, std::numeric_limits<double>::infinity());
    std::fill(hi, hi + 3, -std::numeric_limits<double>::infinity());
    for (std::uint32_t k = 0; k < edge_count; ++k) {
        if (!all_finite(ends_[2 * k]) || !all_finite(ends_[2 * k + 1])) continue;
        gridded.push_back(k);
        for (const Point3& p : {ends_[2 * k], ends_[2 * k + 1]}) {
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
            lo[2] = std::min(lo[2], p.z), hi[2] = std::max(hi[2], p.z);
        }
    }
    if (gridded.empty()) return;
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // At least 1e-300 wide, so that cells per unit length stay finite.
    const double cell = std::max({tolerance * 4.5, extent / kMaxCells, 1e-300});
    if (!std::isfinite(extent) || !std::isfinite(cell)) {
        mode_ = Mode::Scan;  // spans beyond the largest float
        return;
    }
    mode_ = Mode::Grid;
    per_unit_ = 1.0 / cell;
    for (int a = 0; a < 3; ++a) {
        origin_[a] = lo[a];
        last_cell_[a] = static_cast<std::int64_t>(std::floor((hi[a] - lo[a]) * per_unit_));
    }

    // Buckets by the unordered pair of end cells, filled by counting.
    bucket_of_.reserve(gridded.size());
    std::vector<std::uint32_t> bucket(gridded.size());
    std::vector<std::uint32_t> counts;
    for (std::size_t i = 0; i < gridded.size(); ++i) {
        const std::uint64_t s = key_of(ends_[2 * gridded[i]]), e = key_of(ends_[2 * gridded[i] + 1]);
        const CellPair key{std::min(s, e), std::max(s, e)};
        const std::uint32_t* known = bucket_of_.find(key);
        bucket[i] = known ? *known : static_cast<std::uint32_t>(counts.size());
        if (!known) {
            bucket_of_.insert_or_assign(key, bucket[i]);
            counts.push_back(0);
        }
        ++counts[bucket[i]];
    }
    starts_.assign(counts.size() + 1, 0);
    for (std::size_t b = 0; b < counts.size(); ++b) starts_[b + 1] = starts_[b] + counts[b];
    edges_.resize(gridded.size());
    std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < gridded.size(); ++i) edges_[fill[bucket[i]]++] = gridded[i];
}

// Truncation is floor on the non-negative side, and the negative side is cell 0.
std::int64_t EdgeMatchIndex::cell_of(double coordinate, int axis) const noexcept {
    const double n = (coordinate - origin_[axis]) * per_unit_;
    if (!(n >= 0.0)) return 0;
    return n < static_cast<double>(last_cell_[axis]) ? static_cast<std::int64_t>(n) : last_cell_[axis];
}

std::uint64_t EdgeMatchIndex::key_of(const Point3& p) const noexcept {
    return static_cast<std::uint64_t>(cell_of(p.x, 0)) << 42 | static_cast<std::uint64_t>(cell_of(p.y, 1)) << 21 |
           static_cast<std::uint64_t>(cell_of(p.z, 2));
}

bool EdgeMatchIndex::near_cells(const Point3& p, std::uint64_t keys[27], int& count) const {
    const double c[3] = {p.x, p.y, p.z};
    // Every coordinate within the tolerance lies within the margin, rounding
    // included. Cells are wider than twice the margin, so an axis has one or
    // two cells near p, three where p's own rounding is coarser than the
    // cells. The cell holding p comes first: an edge lying on the query is
    // found by the first lookup.
    const double margin = tolerance_ * 1.25;
    std::int64_t cells[3][3];
    int per_axis[3];
    for (int a = 0; a < 3; ++a) {
        const double low = (c[a] - margin - origin_[a]) * per_unit_;
        const double high = (c[a] + margin - origin_[a]) * per_unit_;
        if (!(high >= 0.0 && low < static_cast<double>(last_cell_[a]) + 1.0)) return false;  // NaN too
        const auto first = static_cast<std::int64_t>(std::max(low, 0.0));
        const auto last = static_cast<std::int64_t>(std::min(high, static_cast<double>(last_cell_[a])));
        if (first > last) return false;
        const std::int64_t home = std::clamp(cell_of(c[a], a), first, last);
        cells[a][0] = home;
        per_axis[a] = 1;
        for (std::int64_t n = first; n <= last && per_axis[a] < 3; ++n)
            if (n != home) cells[a][per_axis[a]++] = n;
    }
    count = 0;
    for (int x = 0; x < per_axis[0]; ++x)
        for (int y = 0; y < per_axis[1]; ++y)
            for (int z = 0; z < per_axis[2]; ++z)
                keys[count++] = static_cast<std::uint64_t>(cells[0][x]) << 42 |
                                static_cast<std::uint64_t>(cells[1][y]) << 21 | static_cast<std::uint64_t>(cells[2][z]);
    return true;
}

bool EdgeMatchIndex::matches(std::uint32_t edge, const Point3& a, const Point3& b) const noexcept {
    return edge_match(ends_[2 * edge], ends_[2 * edge + 1], a, b, tolerance_);
}

bool EdgeMatchIndex::matches_any(const Point3& a, const Point3& b) const {
    if (mode_ == Mode::Nothing) return false;
    if (mode_ == Mode::Scan) {
        for (std::uint32_t k = 0; k < ends_.size() / 2; ++k)
            if (matches(k, a, b)) return true;
        return false;
    }
    std::uint64_t near_a[27], near_b[27];
    int count_a = 0, count_b = 0;
    if (!near_cells(a, near_a, count_a) || !near_cells(b, near_b, count_b)) return false;
    for (int i = 0; i < count_a; ++i)
        for (int j = 0; j < count_b; ++j) {
            const CellPair key{std::min(near_a[i], near_b[j]), std::max(near_a[i], near_b[j])};
            const std::uint32_t* bucket = bucket_of_.find(key);
            if (!bucket) continue;
            for (std::uint32_t k = starts_[*bucket]; k < starts_[*bucket + 1]; ++k)
                if (matches(edges_[k], a, b)) return true;
        }
    return false;
}

}  // namespace vf::graph

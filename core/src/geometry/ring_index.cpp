#include "geometry/ring_index.h"

#include <algorithm>
#include <cmath>

namespace vf::Ring {

RingIndex::RingIndex(const PlaneFrame& frame, const std::vector<std::vector<Point3>>& rings) : ring_count_(rings.size()) {
    // Edges whose second coordinate is not finite never pass the crossing test
    // (its quotient is NaN), so they are left out.
    std::size_t total = 0;
    for (const auto& ring : rings) total += ring.size();
    std::vector<Entry> edges;
    edges.reserve(total);
    std::vector<std::pair<double, double>> mapped;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const std::size_t n = rings[r].size();
        mapped.clear();
        for (const Point3& q : rings[r]) mapped.push_back(frame.map(q));
        for (std::size_t i = 0; i < n; ++i) {
            const auto [xi, yi] = mapped[i];
            const auto [xj, yj] = mapped[i + 1 == n ? 0 : i + 1];
            if (std::isfinite(yi) && std::isfinite(yj)) edges.push_back({xi, yi, xj, yj, static_cast<std::uint32_t>(r)});
        }
    }
    if (edges.empty()) return;
    low_ = high_ = edges[0].yi;
    for (const Entry& e : edges) {
        low_ = std::min(low_, std::min(e.yi, e.yj));
        high_ = std::max(high_, std::max(e.yi, e.yj));
    }
    // About two edges per row, but no more rows than keep the filed entries
    // within about four per edge (tall edges are filed once per row they
    // cross); one row when the span is empty or too wide to scale.
    const double span = high_ - low_;
    double tall = 0.0;  // the edges' heights in units of the span
    for (const Entry& e : edges) tall += std::fabs(e.yj - e.yi) / span;
    const double count = static_cast<double>(edges.size());
    const double most = std::min(count / 2.0, tall > 0.0 ? 3.0 * count / tall : count);
    const std::size_t rows = most >= 1.0 ? static_cast<std::size_t>(most) : 1;
    const double per_unit = static_cast<double>(rows) / span;
    rows_per_unit_ = std::isfinite(per_unit) ? per_unit : 0.0;
    row_start_.assign(rows + 1, 0);
    // Each edge is filed in every row from that of its lower end to that of its
    // upper end: row_of is monotone, so a point between the ends finds it.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> span_rows;
    span_rows.reserve(edges.size());
    for (const Entry& e : edges) {
        const auto first = static_cast<std::uint32_t>(row_of(std::min(e.yi, e.yj)));
        const auto last = static_cast<std::uint32_t>(row_of(std::max(e.yi, e.yj)));
        span_rows.emplace_back(first, last);
        for (std::uint32_t k = first; k <= last; ++k) ++row_start_[k + 1];
    }
    for (std::size_t k = 0; k < rows; ++k) row_start_[k + 1] += row_start_[k];
    entries_.resize(row_start_[rows]);
    std::vector<std::uint32_t> fill(row_start_.begin(), row_start_.end() - 1);
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::uint32_t k = span_rows[i].first; k <= span_rows[i].second; ++k) entries_[fill[k]++] = edges[i];
}

bool RingIndex::inside_first_and_no_other(std::pair<double, double> p) const {
    const double px = p.first, py = p.second;
    // Outside the rows' span no edge has one end above the point and one not.
    if (entries_.empty() || !(py >= low_ && py < high_)) return false;
    const std::size_t k = row_of(py);
    // Calls toggle(ring) for every edge of the row that the point's ray crosses.
    auto crossings = [&](auto&& toggle) {
        for (std::uint32_t i = row_start_[k]; i < row_start_[k + 1]; ++i) {
            const Entry& e = entries_[i];
            if ((py < e.yi) != (py < e.yj) && e.xi + (py - e.yi) * (e.xj - e.xi) / (e.yj - e.yi) > px) toggle(e.ring);
        }
    };
    if (ring_count_ <= 64) {
        std::uint64_t odd = 0;
        crossings([&](std::uint32_t r) { odd ^= std::uint64_t{1} << r; });
        return odd == 1;
    }
    std::vector<bool> odd(ring_count_, false);
    crossings([&](std::uint32_t r) { odd[r] = !odd[r]; });
    return odd[0] && std::find(odd.begin() + 1, odd.end(), true) == odd.end();
}

}  // namespace vf::Ring

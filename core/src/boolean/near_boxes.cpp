/*
 * Flags the boxes that meet a box of the other list, then the boxes that meet a flagged box of
 * their own list. Both lists share one numbering, `a` first and `b` after it. Each box is written
 * as (cell, box) entries for the grid cells it covers, and sorting brings a cell's entries
 * together so that runs can be compared in parallel. Boxes covering too many cells bypass the grid
 * and are scanned against whole lists. The cross-list passes must finish before the own-list
 * passes, which read the flags they set.
 */
#include "boolean/near_boxes.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "boolean/polygon_piece.h"
#include "utilities/hash.h"
#include "utilities/hash_sort.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

using Bsp::boxes_meet;
using Bsp::BoxSpread;
using Bsp::spread_of;

constexpr double kSlack = 1e-9;  // boxes_meet's
constexpr std::int64_t kMaxCellsPerBox = 64;
constexpr std::uint32_t kOfB = 0x80000000u;  // an entry's box is in `b`

struct Grid {
    Point3 origin;
    double cell = 1.0;
    std::int64_t at(double v, double o) const {
        // Clamping keeps the order of coordinates, so ranges that overlap before it still share an
        // index after it; whatever lies outside the grid falls into a border cell.
        return static_cast<std::int64_t>(std::clamp(std::floor((v - o) / cell), -1.0, double(1 << 20)));
    }
    // The cells of a box grown by `margin`.
    std::pair<std::array<std::int64_t, 3>, std::array<std::int64_t, 3>> cells(const BoundingBox& box, double margin) const {
        return {{at(box[0] - margin, origin.x), at(box[1] - margin, origin.y), at(box[2] - margin, origin.z)},
                {at(box[3] + margin, origin.x), at(box[4] + margin, origin.y), at(box[5] + margin, origin.z)}};
    }
};

// Two cells that get the same key merely merge into one run: each pair is still tested with
// boxes_meet, so a collision costs comparisons, not correctness.
std::uint64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
    return mix_hash(std::uint64_t(x) << 42 ^ std::uint64_t(y) << 21 ^ std::uint64_t(z));
}

std::int64_t count_of(const std::array<std::int64_t, 3>& lo, const std::array<std::int64_t, 3>& hi) {
    return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
}

// Tasks running side by side may set the same flag, so the store is atomic. Relaxed order is
// enough because 1 is the only value stored and the flags are read in later passes.
void mark(std::vector<std::uint8_t>& flags, std::size_t i) {
    std::atomic_ref<std::uint8_t>(flags[i]).store(1, std::memory_order_relaxed);
}

}  // namespace

NearBoxes near_boxes(const std::vector<BoundingBox>& a, const std::vector<BoundingBox>& b) {
    NearBoxes out{std::vector<std::uint8_t>(a.size(), 0), std::vector<std::uint8_t>(b.size(), 0),
                  std::vector<std::uint8_t>(a.size(), 0), std::vector<std::uint8_t>(b.size(), 0)};
    if (a.empty() || b.empty()) return out;
    const std::size_t total = a.size() + b.size();
    auto box = [&](std::size_t i) -> const BoundingBox& { return i < a.size() ? a[i] : b[i - a.size()]; };
    // A cell about the size of a box, never more than 2^20 a side.
    const BoxSpread extent = spread_of(total, box);
    constexpr std::size_t kBoxesPerTask = 2048;
    Grid grid;
    grid.origin = {extent.all[0] - kSlack, extent.all[1] - kSlack, extent.all[2] - kSlack};
    const double span = std::max({extent.all[3] - extent.all[0], extent.all[4] - extent.all[1], extent.all[5] - extent.all[2]});
    // The mean of the boxes' largest sides, held up by two floors: the index limit, and 1e-9 so
    // that lists of mere points don't divide by zero. With 100 boxes whose sides sum to 200 and a
    // span of 1000, the cell is 2, far above 1000 / 2^20.
    grid.cell = std::max({extent.size / double(total), span / double(1 << 20), 1e-9});
    if (!std::isfinite(grid.cell)) grid.cell = 1.0;
    // Boxes grown by the slack: two that meet within it share a cell.
    auto cells_of = [&](std::size_t i) { return grid.cells(box(i), kSlack); };

    // Each box's cells counted, then written at its place; a box over too
    // many cells is compared with every box of the other list instead.
    std::vector<std::uint32_t> start(total + 1, 0);
    parallel::for_each_in_pieces(total, kBoxesPerTask, [&](std::size_t i) {
        const auto [lo, hi] = cells_of(i);
        const std::int64_t n = count_of(lo, hi);
        // Zero can stand for "too many cells" because an ordinary box covers at least one. A box
        // over 4 x 4 x 4 cells stays on the grid with 64; one over 5 x 4 x 4 has 80 and gets 0.
        start[i + 1] = n > kMaxCellsPerBox ? 0 : static_cast<std::uint32_t>(n);
    });
    std::vector<std::uint32_t> large;
    for (std::size_t i = 0; i < total; ++i) {
        // The count must be read before the next line turns it into an offset. Counts 2, 0, 3
        // become starts 0, 2, 2, 5, and box 1 is listed as large.
        if (start[i + 1] == 0) large.push_back(static_cast<std::uint32_t>(i));
        start[i + 1] += start[i];
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries(start.back());
    parallel::for_each_in_pieces(total, kBoxesPerTask, [&](std::size_t i) {
        if (start[i + 1] == start[i]) return;
        const auto [lo, hi] = cells_of(i);
        // The high bit makes a tag of `b` larger than any of `a`, provided `a`'s indices stay
        // below 2^31.
        const std::uint32_t tag = i < a.size() ? static_cast<std::uint32_t>(i) : kOfB | static_cast<std::uint32_t>(i - a.size());
        std::size_t at = start[i];
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) entries[at++] = {cell_key(x, y, z), tag};
    });
    // Sorted by cell, `a`'s entries before `b`'s within each.
    sort_hashed(entries);
    constexpr std::size_t kEntriesPerTask = 4096;
    const std::size_t count = entries.size();
    // Runs of one cell, `a`'s entries before `b`'s: calls f(begin, mid, end)
    // for each, runs side by side.
    auto for_each_cell = [&](const auto& f) {
        // A run belongs to the task in whose block it begins. If one covers entries 4000 to 4199,
        // task 0 reads past its stop at 4096 to finish it, and task 1 skips ahead to 4200.
        parallel::for_each_in_pieces((count + kEntriesPerTask - 1) / kEntriesPerTask, 1, [&](std::size_t t) {
            std::size_t i = t * kEntriesPerTask;
            const std::size_t stop = std::min(count, i + kEntriesPerTask);
            while (i < stop && i > 0 && entries[i].first == entries[i - 1].first) ++i;
            while (i < stop) {
                // `mid` ends one past the run's last entry of `a`; with none it stays at the run's
                // begin, leaving that half empty.
                std::size_t mid = i, end = i;
                while (end < count && entries[end].first == entries[i].first) {
                    if (!(entries[end].second & kOfB)) mid = end + 1;
                    ++end;
                }
                f(i, mid, end);
                i = end;
            }
        });
    };
    for_each_cell([&](std::size_t i, std::size_t mid, std::size_t end) {
        for (std::size_t p = i; p < mid; ++p)
            for (std::size_t q = mid; q < end; ++q) {
                const std::uint32_t ia = entries[p].second, ib = entries[q].second & ~kOfB;
                // A pair sharing several cells is tested in each of them, which is harmless since
                // flags are only ever set.
                if (boxes_meet(a[ia], b[ib])) mark(out.a, ia), mark(out.b, ib);
            }
    });
    // Boxes over many cells, against the whole other list.
    parallel::for_each_in_pieces(large.size(), 1, [&](std::size_t k) {
        const std::size_t i = large[k];
        if (i < a.size()) {
            for (std::size_t j = 0; j < b.size(); ++j)
                if (boxes_meet(a[i], b[j])) mark(out.a, i), mark(out.b, j);
        } else {
            const std::size_t j = i - a.size();
            for (std::size_t m = 0; m < a.size(); ++m)
                if (boxes_meet(a[m], b[j])) mark(out.a, m), mark(out.b, j);
        }
    });
    // Boxes beside a near box of their own list, in the same cells; a large
    // near box against its whole list.
    auto beside = [&](const std::vector<BoundingBox>& list, const std::vector<std::uint8_t>& near,
                      std::vector<std::uint8_t>& flags, std::size_t p, std::size_t q, std::uint32_t strip) {
        const std::uint32_t i = entries[p].second & ~strip, j = entries[q].second & ~strip;
        // One box can appear twice in a run when two of its cells have the same key, hence the
        // test that i and j differ.
        if (i != j && (near[i] || near[j]) && boxes_meet(list[i], list[j])) {
            // Nearness passes from one box to the other, not to itself: if only j is near, this
            // pair flags i alone.
            if (near[j]) mark(flags, i);
            if (near[i]) mark(flags, j);
        }
    };
    for_each_cell([&](std::size_t i, std::size_t mid, std::size_t end) {
        for (std::size_t p = i; p < mid; ++p)
            for (std::size_t q = p + 1; q < mid; ++q) beside(a, out.a, out.beside_a, p, q, 0);
        for (std::size_t p = mid; p < end; ++p)
            for (std::size_t q = p + 1; q < end; ++q) beside(b, out.b, out.beside_b, p, q, kOfB);
    });
    parallel::for_each_in_pieces(large.size(), 1, [&](std::size_t k) {
        const bool in_a = large[k] < a.size();
        const std::size_t i = in_a ? large[k] : large[k] - a.size();
        const std::vector<BoundingBox>& list = in_a ? a : b;
        const std::vector<std::uint8_t>& near = in_a ? out.a : out.b;
        std::vector<std::uint8_t>& flags = in_a ? out.beside_a : out.beside_b;
        for (std::size_t j = 0; j < list.size(); ++j) {
            // A large box that isn't near is scanned too, since a near neighbour still flags it.
            if (j == i || !(near[i] || near[j]) || !boxes_meet(list[i], list[j])) continue;
            if (near[j]) mark(flags, i);
            if (near[i]) mark(flags, j);
        }
    });
    return out;
}

}  // namespace vf::Boolean

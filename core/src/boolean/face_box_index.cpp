/*
 * Answers whether a box comes near any of a set of boxes, using a uniform grid stored as one
 * sorted list of hashed cell keys, so empty cells take no memory. The constructor sizes the cells
 * and enters each box under every cell it covers, while boxes covering too many cells go to a
 * separate list. A query looks up the cells under its own box and tests the boxes found there.
 * Both must compute cells and keys alike, or a query would miss entries.
 */
#include "boolean/face_box_index.h"

#include <algorithm>
#include <cmath>

#include "boolean/polygon_piece.h"
#include "utilities/hash_sort.h"
#include "utilities/parallel.h"

namespace vf {

using Bsp::boxes_meet;
using Bsp::BoxSpread;
using Bsp::spread_of;

namespace {

// Two cells may share a key without harm: that only adds candidates, and meets() tests the real
// boxes.
std::uint64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
    return mix_hash(std::uint64_t(x) << 42 ^ std::uint64_t(y) << 21 ^ std::uint64_t(z));
}

constexpr std::int64_t kMaxCellsPerBox = 64;

}  // namespace

FaceBoxIndex::FaceBoxIndex(std::vector<BoundingBox> boxes) : boxes_(std::move(boxes)) {
    if (boxes_.empty()) return;
    const BoxSpread extent = spread_of(boxes_.size(), [&](std::size_t i) -> const BoundingBox& { return boxes_[i]; });
    constexpr std::size_t kBoxesPerTask = 2048;
    const BoundingBox& all = extent.all;
    origin_ = {all[0], all[1], all[2]};
    const double span = std::max({all[3] - all[0], all[4] - all[1], all[5] - all[2]});
    // About one face per cell, and never more than 2^20 cells a side.
    cell_ = std::max({extent.size / double(boxes_.size()), span / double(1 << 20), 1e-9});
    if (!std::isfinite(cell_)) cell_ = 1.0;
    // Each box's cells counted, then written at its place in the entries.
    std::vector<std::uint32_t> start(boxes_.size() + 1, 0);
    // Task i writes only slot i + 1, so the tasks share no element; a count of 0 marks a box for
    // large_.
    parallel::for_each_in_pieces(boxes_.size(), kBoxesPerTask, [&](std::size_t i) {
        const BoundingBox& b = boxes_[i];
        const auto lo = cell_of(b[0], b[1], b[2]), hi = cell_of(b[3], b[4], b[5]);
        const std::int64_t cells = (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
        start[i + 1] = cells > kMaxCellsPerBox ? 0 : static_cast<std::uint32_t>(cells);
    });
    // Counts 2, 0, 3 become starts 0, 2, 2, 5: box 1 goes to large_ and box 2 fills entries 2 to
    // 4. The zero must be tested before the sum overwrites it.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (start[i + 1] == 0) large_.push_back(static_cast<std::uint32_t>(i));
        start[i + 1] += start[i];
    }
    entries_.resize(start.back());
    parallel::for_each_in_pieces(boxes_.size(), kBoxesPerTask, [&](std::size_t i) {
        if (start[i + 1] == start[i]) return;
        const BoundingBox& b = boxes_[i];
        const auto lo = cell_of(b[0], b[1], b[2]), hi = cell_of(b[3], b[4], b[5]);
        std::size_t at = start[i];
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
                    entries_[at++] = {cell_key(x, y, z), static_cast<std::uint32_t>(i)};
    });
    // The (cell, box) pairs are distinct, so any sort gives the same list.
    sort_hashed(entries_);
}

// Clamping before the cast bounds the index, and it keeps the order of coordinates, so overlapping
// boxes still share a cell even beyond the grid's ends.
std::array<std::int64_t, 3> FaceBoxIndex::cell_of(double x, double y, double z) const {
    auto k = [&](double v, double o) {
        return static_cast<std::int64_t>(std::clamp(std::floor((v - o) / cell_), -1.0, double(1 << 20)));
    };
    return {k(x, origin_.x), k(y, origin_.y), k(z, origin_.z)};
}

bool FaceBoxIndex::meets(const BoundingBox& box) const {
    if (boxes_.empty()) return false;
    for (std::uint32_t i : large_)
        if (boxes_meet(box, boxes_[i])) return true;
    // Without the slack, a box ending just short of a cell wall would miss a face just across it.
    constexpr double kSlack = 1e-9;
    const auto lo = cell_of(box[0] - kSlack, box[1] - kSlack, box[2] - kSlack);
    const auto hi = cell_of(box[3] + kSlack, box[4] + kSlack, box[5] + kSlack);
    // A box over many cells is answered by testing every face.
    if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > 512) {
        for (const BoundingBox& b : boxes_)
            if (boxes_meet(box, b)) return true;
        return false;
    }
    for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
        for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
            for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                const std::uint64_t key = cell_key(x, y, z);
                // Pairs sort by key, then box, so index 0 finds the key's first entry.
                auto it = std::lower_bound(entries_.begin(), entries_.end(), std::pair{key, std::uint32_t{0}});
                for (; it != entries_.end() && it->first == key; ++it)
                    if (boxes_meet(box, boxes_[it->second])) return true;
            }
    return false;
}

}  // namespace vf

#include "boolean/face_box_index.h"

#include <algorithm>
#include <cmath>

#include "boolean/polygon_piece.h"
#include "utilities/parallel.h"

namespace vf {

using Bsp::boxes_meet;
using Bsp::grow;
using Bsp::kNoBox;

FaceBoxIndex::FaceBoxIndex(std::vector<BoundingBox> boxes) : boxes_(std::move(boxes)) {
    if (boxes_.empty()) return;
    BoundingBox all = kNoBox;
    double size = 0.0;
    for (const BoundingBox& b : boxes_) {
        grow(all, b);
        size += std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
    }
    origin_ = {all[0], all[1], all[2]};
    const double span = std::max({all[3] - all[0], all[4] - all[1], all[5] - all[2]});
    // About one face per cell, and never more than 2^20 cells a side.
    cell_ = std::max({size / double(boxes_.size()), span / double(1 << 20), 1e-9});
    if (!std::isfinite(cell_)) cell_ = 1.0;
    constexpr std::int64_t kMaxCellsPerBox = 64;
    for (std::uint32_t i = 0; i < boxes_.size(); ++i) {
        const BoundingBox& b = boxes_[i];
        const auto lo = cell_of(b[0], b[1], b[2]), hi = cell_of(b[3], b[4], b[5]);
        if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > kMaxCellsPerBox) {
            large_.push_back(i);
            continue;
        }
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z)
                    entries_.push_back({mix_hash(std::uint64_t(x) << 42 ^ std::uint64_t(y) << 21 ^ std::uint64_t(z)), i});
    }
    // The (cell, box) pairs are distinct, so any sort gives the same list.
    parallel::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (i == 0 || entries_[i].first != entries_[i - 1].first)
            first_.insert_or_assign(entries_[i].first, static_cast<std::uint32_t>(i));
}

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
                const std::uint64_t key = mix_hash(std::uint64_t(x) << 42 ^ std::uint64_t(y) << 21 ^ std::uint64_t(z));
                const std::uint32_t* first = first_.find(key);
                if (!first) continue;
                for (std::size_t i = *first; i < entries_.size() && entries_[i].first == key; ++i)
                    if (boxes_meet(box, boxes_[entries_[i].second])) return true;
            }
    return false;
}

}  // namespace vf

// Points hashed by a grid much coarser than the search distance, so that a
// search looks at one cell, rarely two per axis (the welding, and the search
// for faces whole again). Each cell chains its points.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "utilities/flat_hash.h"
#include "utilities/hash.h"
#include "utilities/point3.h"

namespace vf::Boolean {

inline std::array<std::int64_t, 3> cell_key(Point3 p, double cell) {
    auto k = [&](double v) { return static_cast<std::int64_t>(std::clamp(std::floor(v / cell), -1e15, 1e15)); };
    return {k(p.x), k(p.y), k(p.z)};
}

inline std::uint64_t cell_hash(std::int64_t x, std::int64_t y, std::int64_t z) {
    return mix_hash(static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL ^
                    mix_hash(static_cast<std::uint64_t>(y) + mix_hash(static_cast<std::uint64_t>(z))));
}

class PointGrid {
public:
    PointGrid(double cell, std::size_t expected) : cell_(cell), heads_(expected) { next_.reserve(expected); }

    // Calls f(index) for every stored point whose cell meets the box p +- r.
    template <class F>
    void near(Point3 p, double r, const F& f) const {
        const auto lo = cell_key({p.x - r, p.y - r, p.z - r}, cell_);
        const auto hi = cell_key({p.x + r, p.y + r, p.z + r}, cell_);
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const std::uint32_t* head = heads_.find(cell_hash(x, y, z));
                    for (std::uint32_t i = head ? *head : kEnd; i != kEnd; i = next_[i]) f(i);
                }
    }
    // Cells of the box from a to b, counted before a search over it.
    double cells_in(Point3 a, Point3 b) const {
        const auto lo = cell_key(a, cell_), hi = cell_key(b, cell_);
        return double(hi[0] - lo[0] + 1) * double(hi[1] - lo[1] + 1) * double(hi[2] - lo[2] + 1);
    }
    // Each index is added once.
    void add(std::uint32_t index, Point3 p) {
        const auto k = cell_key(p, cell_);
        const std::uint64_t h = cell_hash(k[0], k[1], k[2]);
        if (next_.size() <= index) next_.resize(index + 1, kEnd);
        const std::uint32_t* head = heads_.find(h);
        next_[index] = head ? *head : kEnd;
        heads_.insert_or_assign(h, index);
    }

private:
    static constexpr std::uint32_t kEnd = 0xffffffffu;
    struct IdentityHash {
        std::size_t operator()(std::uint64_t k) const noexcept { return static_cast<std::size_t>(k); }
    };
    double cell_;
    FlatHashMap<std::uint64_t, std::uint32_t, IdentityHash> heads_;
    std::vector<std::uint32_t> next_;
};

}  // namespace vf::Boolean

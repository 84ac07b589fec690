/*
 * Builds and maintains the k-d tree over a ring's corners. A reset sorts the finite corners,
 * merges equal points into counted positions, splits these recursively into nodes, then renumbers
 * points, counts and corner lookups so that every node covers one contiguous range. Removing a
 * corner walks from its leaf to the root, lowering counts and shrinking boxes, so later searches
 * skip emptied regions. A reset must come first, since removal relies on the tables it sizes.
 */
#include "geometry/corner_index.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "utilities/interrupt.h"
#include "utilities/sort_polling.h"

namespace vf::polygon {
namespace {

constexpr std::uint32_t kLeaf = 8;

bool finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool before(const Point3& a, const Point3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// The first box replaces lo and hi instead of merging with them, so their starting zeros never
// stretch the result.
void grow(Point3& lo, Point3& hi, bool& any, const Point3& a, const Point3& b) {
    if (!any) {
        lo = a, hi = b, any = true;
        return;
    }
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
    hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
}

double axis(const Point3& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

}  // namespace

void CornerIndex::reset(const std::vector<Point3>& corners) {
    position_of_.assign(corners.size(), kNone);
    points_.clear();
    alive_.clear();
    leaf_of_.clear();
    nodes_.clear();
    std::vector<std::uint32_t>& order = order_;
    order.clear();
    order.reserve(corners.size());
    interrupt::for_polling(corners.size(), [&](std::size_t i) {
        if (finite(corners[i])) order.push_back(static_cast<std::uint32_t>(i));
    });
    // Breaking ties by corner number makes this a total order, so the result does not depend on
    // the sorting method. Non-finite corners are left out beforehand because a NaN would break the
    // ordering.
    sort_polling(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return before(corners[a], corners[b]) || (!before(corners[b], corners[a]) && a < b);
    });
    interrupt::for_polling(order.size(), [&](std::size_t k) {
        const Point3& p = corners[order[k]];
        // In sorted order, a point not after the last one equals it and joins its position:
        // corners A, B, A give A a count of 2 and B a count of 1.
        if (points_.empty() || before(points_.back(), p)) {
            points_.push_back(p);
            alive_.push_back(0);
        }
        position_of_[order[k]] = static_cast<std::uint32_t>(points_.size() - 1);
        ++alive_.back();
    });
    if (points_.empty()) return;
    // Tree order: `slot` lists the sorted positions as the tree holds them.
    slot_.resize(points_.size());
    std::iota(slot_.begin(), slot_.end(), 0u);
    // A split node has at least 9 positions, so its children get at least 4 each; nodes stay under
    // half the positions, and this room suffices: 100 positions reserve 52.
    nodes_.reserve(4 * (points_.size() / kLeaf + 1));
    nodes_.resize(1);
    build(0, 0, static_cast<std::uint32_t>(points_.size()), kNone, 0);
    moved_.resize(points_.size());
    // The inverse of the tree order: slot_ {2, 0, 1} gives moved_ {1, 2, 0}.
    interrupt::for_polling(slot_.size(), [&](std::size_t k) { moved_[slot_[k]] = static_cast<std::uint32_t>(k); });
    points_sorted_.resize(points_.size());
    alive_sorted_.resize(points_.size());
    interrupt::for_polling(slot_.size(), [&](std::size_t k) {
        points_sorted_[k] = points_[slot_[k]];
        alive_sorted_[k] = alive_[slot_[k]];
    });
    points_.swap(points_sorted_);
    alive_.swap(alive_sorted_);
    interrupt::for_polling(position_of_.size(), [&](std::size_t i) {
        if (position_of_[i] != kNone) position_of_[i] = moved_[position_of_[i]];
    });
    leaf_of_.assign(points_.size(), kNone);
    interrupt::for_polling(nodes_.size(), [&](std::size_t n) {
        if (nodes_[n].child == kNone)
            for (std::uint32_t k = nodes_[n].begin; k < nodes_[n].end; ++k) leaf_of_[k] = static_cast<std::uint32_t>(n);
    });
    interrupt::for_polling(points_.size(), [&](std::size_t k) {
        for (std::uint32_t n = leaf_of_[k]; n != kNone; n = nodes_[n].parent) nodes_[n].alive += alive_[k];
    });
    slot_.clear();
}

// Fills node `id` with positions [begin, end) of `slot_`, splitting at the
// median of the box's longest side; the two children sit side by side.
void CornerIndex::build(std::uint32_t id, std::uint32_t begin, std::uint32_t end, std::uint32_t parent, int depth) {
    interrupt::poll();
    Point3 lo = points_[slot_[begin]], hi = lo;
    for (std::uint32_t k = begin + 1; k < end; ++k) {
        const Point3& p = points_[slot_[k]];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    nodes_[id] = {lo, hi, begin, end, kNone, parent, 0};
    // Halving reaches small leaves long before depth 60; the cap also bounds the search's fixed
    // stack, which holds at most one waiting sibling per level.
    if (end - begin <= kLeaf || depth >= 60) return;
    const double ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
    const int k = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
    const std::uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(slot_.begin() + begin, slot_.begin() + mid, slot_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) { return axis(points_[a], k) < axis(points_[b], k); });
    const std::uint32_t child = static_cast<std::uint32_t>(nodes_.size());
    // Kept as a number, since the resize may move the nodes and invalidate a reference.
    nodes_[id].child = child;
    nodes_.resize(nodes_.size() + 2);
    build(child, begin, mid, id, depth + 1);
    build(child + 1, mid, end, id, depth + 1);
}

// Each corner may be removed only once: counts are per position, so a second call would take away
// another corner sharing the point.
void CornerIndex::remove(std::uint32_t corner) {
    const std::uint32_t p = position_of_[corner];
    if (p == kNone || alive_[p] == 0) return;
    --alive_[p];
    for (std::uint32_t n = leaf_of_[p]; n != kNone; n = nodes_[n].parent) --nodes_[n].alive;
    if (alive_[p] > 0) return;
    // The boxes shrink to the positions that still hold corners: a search
    // along the cut that left them behind then passes them by.
    std::uint32_t n = leaf_of_[p];
    bool any = false;
    Point3 lo{}, hi{};
    for (std::uint32_t k = nodes_[n].begin; k < nodes_[n].end; ++k)
        if (alive_[k] > 0) grow(lo, hi, any, points_[k], points_[k]);
    // An emptied node keeps its old box; searches check the count first and never read it.
    if (any) nodes_[n].lo = lo, nodes_[n].hi = hi;
    for (n = nodes_[n].parent; n != kNone; n = nodes_[n].parent) {
        any = false;
        for (std::uint32_t c : {nodes_[n].child, nodes_[n].child + 1})
            if (nodes_[c].alive > 0) grow(lo, hi, any, nodes_[c].lo, nodes_[c].hi);
        if (any) nodes_[n].lo = lo, nodes_[n].hi = hi;
    }
}

}  // namespace vf::polygon

// The distinct positions of a ring's corners in a k-d tree, each with the
// number of corners still in the ring there, so that an ear's test finds the
// few corners that can lie in its triangle without testing all of them.
//
// Corners at exactly the same point share one position: a ring that passes a
// point many times costs one test there, not one per pass. A corner with a
// coordinate that is not finite has no position (it lies in no triangle).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "utilities/point3.h"

namespace vf::polygon {

class CornerIndex {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    CornerIndex() = default;
    explicit CornerIndex(const std::vector<Point3>& points) { reset(points); }
    // The index of another ring; the room is reused.
    void reset(const std::vector<Point3>& points);

    std::uint32_t position_of(std::uint32_t corner) const { return position_of_[corner]; }
    const Point3& point(std::uint32_t position) const { return points_[position]; }
    // Corners still in the ring at the position.
    std::uint32_t alive(std::uint32_t position) const { return alive_[position]; }
    std::uint32_t positions() const { return static_cast<std::uint32_t>(points_.size()); }
    // The corner leaves the ring.
    void remove(std::uint32_t corner);

    // Calls visit(position) for positions that still hold corners, skipping
    // every box [lo, hi] for which may_hold(lo, hi) is false; visit returns
    // true to stop. Returns the position that stopped the search, else kNone.
    // `steps` grows by the boxes and positions looked at.
    template <class MayHold, class Visit>
    std::uint32_t find(MayHold&& may_hold, Visit&& visit, std::uint64_t& steps) const {
        if (nodes_.empty() || nodes_[0].alive == 0) return kNone;
        std::uint32_t stack[96];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[stack[--top]];
            ++steps;
            if (node.alive == 0 || !may_hold(node.lo, node.hi)) continue;
            if (node.child == kNone) {
                for (std::uint32_t k = node.begin; k < node.end; ++k) {
                    ++steps;
                    if (alive_[k] > 0 && visit(k)) return k;
                }
                continue;
            }
            stack[top++] = node.child + 1;
            stack[top++] = node.child;
        }
        return kNone;
    }

private:
    struct Node {
        Point3 lo, hi;              // box of the node's positions
        std::uint32_t begin, end;   // positions [begin, end)
        std::uint32_t child;        // first of two children, kNone for a leaf
        std::uint32_t parent;
        std::uint32_t alive;        // corners still in the ring below
    };
    void build(std::uint32_t id, std::uint32_t begin, std::uint32_t end, std::uint32_t parent, int depth);

    std::vector<Point3> points_;             // one per position, sorted into tree order
    std::vector<std::uint32_t> alive_;       // per position
    std::vector<std::uint32_t> leaf_of_;     // per position
    std::vector<std::uint32_t> position_of_;  // per corner
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> slot_;  // while building: sorted position per tree slot
    // Room for building, kept for the next ring.
    std::vector<std::uint32_t> order_, moved_, alive_sorted_;
    std::vector<Point3> points_sorted_;
};

}  // namespace vf::polygon

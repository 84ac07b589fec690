// A k-d tree over points with finite coordinates, for the exact neighbourhood
// queries of the clustering methods. Squared distances are dx² + dy² + dz² of
// the coordinate differences, in that order, as the methods define them; a
// node is passed over only when a lower bound of that same sum (computed from
// the node's box, axis by axis, with the same rounding) is already too large,
// so the queries return exactly what a scan over all points would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cluster/points.h"

namespace vf::Cluster {

class KdTree {
public:
    // The points named by `ids` (every coordinate finite); a query reports ids.
    KdTree(const std::vector<Point3>& points, const std::vector<std::uint32_t>& ids);

    std::size_t size() const noexcept { return ids_.size(); }

    // visit(id) for every point whose squared distance to q is at most r2, in
    // no particular order; stops early when visit returns false.
    template <class Visit>
    void for_each_within(const Point3& q, double r2, Visit&& visit) const;

    // The k-th smallest squared distance from q to the points (k from 1 to size()).
    double kth_smallest_squared(const Point3& q, std::size_t k) const;

private:
    struct Node {
        double lo[3];
        double hi[3];
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t left;  // 0 for a leaf (node 0 is the root, never a child)
        std::uint32_t right;
    };
    std::uint32_t build(const std::vector<Point3>& points, std::uint32_t begin, std::uint32_t end);
    double box_bound(const Node& n, const Point3& q) const noexcept;

    std::vector<double> x_, y_, z_;
    std::vector<std::uint32_t> ids_;
    std::vector<Node> nodes_;
};

inline double KdTree::box_bound(const Node& n, const Point3& q) const noexcept {
    const double c[3] = {q.x, q.y, q.z};
    double g[3];
    for (int a = 0; a < 3; ++a) g[a] = c[a] < n.lo[a] ? n.lo[a] - c[a] : (c[a] > n.hi[a] ? c[a] - n.hi[a] : 0.0);
    return g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
}

template <class Visit>
void KdTree::for_each_within(const Point3& q, double r2, Visit&& visit) const {
    if (nodes_.empty()) return;
    std::uint32_t stack[128];  // a depth-first walk holds at most one entry per level, plus one
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[stack[--top]];
        if (!(box_bound(n, q) <= r2)) continue;
        if (n.left == 0) {
            for (std::uint32_t i = n.begin; i < n.end; ++i)
                if (squared_distance(q, x_[i], y_[i], z_[i]) <= r2 && !visit(ids_[i])) return;
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
}

}  // namespace vf::Cluster

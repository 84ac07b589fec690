/*
 * Builds a balanced tree of bounding boxes over the chosen points and finds the k-th smallest
 * squared distance from a query point. The constructor lets build reorder ids_ recursively, then
 * copies the coordinates into matching slots, so a leaf's begin and end index ids and coordinates
 * alike. The query walks the finished nodes depth first from node 0 with its own stack and changes
 * no member.
 */
#include "cluster/kd_tree.h"

#include <algorithm>
#include <queue>

#include "utilities/interrupt.h"

namespace vf::Cluster {

namespace {

// Larger ranges are halved, so a tree of more than 8 points has leaves of 4 to 8: 9 points split
// into 4 and 5.
constexpr std::uint32_t kLeafSize = 8;

}  // namespace

KdTree::KdTree(const std::vector<Point3>& points, const std::vector<std::uint32_t>& ids) : ids_(ids) {
    if (ids_.empty()) return;
    // The build sorts the ids; the coordinates follow in tree order afterwards.
    nodes_.reserve(4 * (ids_.size() / kLeafSize + 1));
    build(points, 0, static_cast<std::uint32_t>(ids_.size()));
    x_.resize(ids_.size());
    y_.resize(ids_.size());
    z_.resize(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        interrupt::poll_every(i);
        const Point3& p = points[ids_[i]];
        x_[i] = p.x;
        y_[i] = p.y;
        z_[i] = p.z;
    }
}

std::uint32_t KdTree::build(const std::vector<Point3>& points, std::uint32_t begin, std::uint32_t end) {
    interrupt::poll();
    const std::uint32_t at = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({});
    Node n{};
    n.begin = begin;
    n.end = end;
    const Point3& first = points[ids_[begin]];
    n.lo[0] = n.hi[0] = first.x;
    n.lo[1] = n.hi[1] = first.y;
    n.lo[2] = n.hi[2] = first.z;
    for (std::uint32_t i = begin + 1; i < end; ++i) {
        const Point3& p = points[ids_[i]];
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = std::min(n.lo[a], c[a]);
            n.hi[a] = std::max(n.hi[a], c[a]);
        }
    }
    if (end - begin > kLeafSize) {
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (n.hi[a] - n.lo[a] > n.hi[axis] - n.lo[axis]) axis = a;
        // Split by count, not by value, so the depth stays logarithmic (at
        // most 29 levels for 2^31 points) even when many points coincide.
        const std::uint32_t mid = begin + (end - begin) / 2;
        auto coordinate = [&](std::uint32_t id) {
            const Point3& p = points[id];
            return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
        };
        // A partition around mid is enough, not a full sort. Equal coordinates may land on both
        // sides, which still works because each child measures its own box.
        std::nth_element(ids_.begin() + begin, ids_.begin() + mid, ids_.begin() + end,
                         [&](std::uint32_t a, std::uint32_t b) { return coordinate(a) < coordinate(b); });
        n.left = build(points, begin, mid);
        n.right = build(points, mid, end);
    }
    // Written by index, since the children's push_back calls may move the array. The slot was
    // taken before them so that the root is node 0 and a left of 0 can mean a leaf.
    nodes_[at] = n;
    return at;
}

double KdTree::kth_smallest_squared(const Point3& q, std::size_t k) const {
    // The k smallest so far, largest on top.
    std::priority_queue<double> best;
    std::uint32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[stack[--top]];
        // Once k distances are held, a box no nearer than the worst of them cannot lower the
        // result, even on a tie. Testing at the pop uses the tightest limit so far.
        if (best.size() == k && box_bound(n, q) >= best.top()) continue;
        if (n.left == 0) {
            for (std::uint32_t i = n.begin; i < n.end; ++i) {
                const double d = squared_distance(q, x_[i], y_[i], z_[i]);
                if (best.size() < k) best.push(d);
                else if (d < best.top()) {
                    best.pop();
                    best.push(d);
                }
            }
            continue;
        }
        // The nearer child is searched first (pushed last).
        const double bl = box_bound(nodes_[n.left], q), br = box_bound(nodes_[n.right], q);
        if (bl <= br) {
            stack[top++] = n.right;
            stack[top++] = n.left;
        } else {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
    return best.top();
}

}  // namespace vf::Cluster

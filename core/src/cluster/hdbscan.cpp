#include "cluster/hdbscan.h"

#include <algorithm>
#include <numeric>

#include "cluster/condensed_tree.h"
#include "cluster/points.h"
#include "cluster/reachability_tree.h"
#include "utilities/union_find.h"

namespace vf::Cluster::hdbscan {

std::vector<std::int32_t> labels(const std::vector<Point3>& points, std::uint64_t min_cluster_size,
                                 std::uint64_t min_samples) {
    check_point_count(points.size());
    const std::size_t n = points.size();
    if (n == 0) return {};
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n - 1, std::max<std::uint64_t>(min_samples, 1)));
    const std::vector<TreeEdge> tree = spanning_tree(points, core_distances(points, k));
    const std::vector<std::int64_t> selected = selected_clusters(n, tree, min_cluster_size);

    // The tree edges inside the selected clusters, heaviest first (equal
    // weights in the order the tree was made), join the forest.
    std::vector<std::uint32_t> order(tree.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return tree[a].weight > tree[b].weight; });
    UnionFind forest(n);
    for (std::uint32_t e : order) {
        const TreeEdge& edge = tree[e];
        const std::int64_t c = selected[edge.tree_point];
        if (c >= 0 && c == selected[edge.new_point]) forest.unite(edge.tree_point, edge.new_point);
    }

    // Components of at least min_cluster_size points are the clusters,
    // numbered in the order of their lowest point.
    std::vector<std::uint32_t> size(n, 0);
    for (std::uint32_t p = 0; p < n; ++p) ++size[forest.find(p)];
    std::vector<std::int32_t> root_label(n, -1), out(n, -1);
    std::int32_t next = 0;
    for (std::uint32_t p = 0; p < n; ++p) {
        const std::uint32_t r = forest.find(p);
        if (size[r] < min_cluster_size) continue;
        if (root_label[r] < 0) root_label[r] = next++;
        out[p] = root_label[r];
    }
    return out;
}

}  // namespace vf::Cluster::hdbscan

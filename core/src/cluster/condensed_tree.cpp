#include "cluster/condensed_tree.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "utilities/union_find.h"

namespace vf::Cluster::hdbscan {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A merge of the single-linkage hierarchy. Node ids below n are the points;
// merge t is node n + t.
struct Merge {
    std::uint32_t left;
    std::uint32_t right;
    double distance;
    std::uint32_t size;
};

struct Hierarchy {
    std::vector<Merge> merges;
    std::uint32_t root = 0;
};

// Tree edges from the shortest up (equal weights in the order Prim's
// algorithm made them), then the parts of a forest joined at infinity in the
// order of their lowest point.
Hierarchy single_linkage(std::size_t n, const std::vector<TreeEdge>& tree) {
    std::vector<std::uint32_t> order(tree.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return tree[a].weight < tree[b].weight; });
    Hierarchy h;
    h.merges.reserve(n - 1);
    UnionFind forest(n);
    std::vector<std::uint32_t> node(n);  // per forest root, its hierarchy node
    std::iota(node.begin(), node.end(), 0u);
    auto size_of = [&](std::uint32_t id) { return id < n ? 1u : h.merges[id - n].size; };
    auto merge = [&](std::uint32_t ra, std::uint32_t rb, double distance) {
        const std::uint32_t a = node[ra], b = node[rb];
        h.merges.push_back({a, b, distance, size_of(a) + size_of(b)});
        forest.unite(ra, rb);
        node[forest.find(ra)] = static_cast<std::uint32_t>(n + h.merges.size() - 1);
    };
    for (std::uint32_t e : order) merge(forest.find(tree[e].tree_point), forest.find(tree[e].new_point), tree[e].weight);
    std::uint32_t first = forest.find(0);
    for (std::uint32_t p = 1; p < n; ++p) {
        const std::uint32_t r = forest.find(p);
        if (r != first) {
            merge(first, r, kInf);
            first = forest.find(0);
        }
    }
    h.root = node[forest.find(0)];
    return h;
}

struct Condensed {
    std::int64_t parent;  // -1 for the root
    double birth;         // lambda at which the cluster split off
    double stability;
};

// lambda - birth per point, 0 where both are infinite (points at distance 0).
double gain(double lambda, double birth) { return lambda == birth ? 0.0 : lambda - birth; }

}  // namespace

std::vector<std::int64_t> selected_clusters(std::size_t n, const std::vector<TreeEdge>& tree,
                                            std::uint64_t min_cluster_size) {
    std::vector<std::int64_t> result(n, -1);
    if (n == 0) return result;
    const Hierarchy h = single_linkage(n, tree);
    auto size_of = [&](std::uint32_t id) -> std::uint64_t { return id < n ? 1u : h.merges[id - n].size; };

    // Condensing, top down: a merge whose two sides both hold at least
    // min_cluster_size points splits its cluster in two new ones; a smaller
    // side's points fall out of the cluster at the merge's lambda.
    std::vector<Condensed> clusters{{-1, 0.0, 0.0}};
    std::vector<std::uint32_t> home(n, 0);  // per point, the last cluster it belonged to
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{h.root, 0}};
    std::vector<std::uint32_t> fall;
    auto fall_out = [&](std::uint32_t id, std::uint32_t cluster) {
        fall.assign(1, id);
        while (!fall.empty()) {
            const std::uint32_t x = fall.back();
            fall.pop_back();
            if (x < n) {
                home[x] = cluster;
            } else {
                fall.push_back(h.merges[x - n].left);
                fall.push_back(h.merges[x - n].right);
            }
        }
    };
    while (!stack.empty()) {
        const auto [id, c] = stack.back();
        stack.pop_back();
        if (id < n) {
            home[id] = c;
            continue;
        }
        const Merge& m = h.merges[id - n];
        const double lambda = 1.0 / m.distance;  // +inf at distance 0, 0 at infinity
        const double step = gain(lambda, clusters[c].birth);
        const bool big_left = size_of(m.left) >= min_cluster_size, big_right = size_of(m.right) >= min_cluster_size;
        // Each point adds (lambda - birth) to its cluster's stability when it
        // leaves: by falling out, or when the cluster splits.
        if (big_left && big_right) {
            clusters[c].stability += step * static_cast<double>(m.size);
            for (std::uint32_t side : {m.right, m.left}) {
                clusters.push_back({c, lambda, 0.0});
                stack.push_back({side, static_cast<std::uint32_t>(clusters.size() - 1)});
            }
            continue;
        }
        for (auto [side, big] : {std::pair{m.left, big_left}, std::pair{m.right, big_right}}) {
            if (big) {
                stack.push_back({side, c});
            } else {
                clusters[c].stability += step * static_cast<double>(size_of(side));
                fall_out(side, c);
            }
        }
    }

    // Excess of mass, bottom up (children are made after their parents): a
    // cluster is kept when its own stability is at least that of its
    // children together; the root only when it is the only cluster.
    const std::size_t count = clusters.size();
    std::vector<char> keep(count, 0);
    std::vector<double> below(count, 0.0);
    for (std::size_t c = count - 1; c >= 1; --c) {
        if (below[c] > clusters[c].stability) clusters[c].stability = below[c];
        else keep[c] = 1;
        below[static_cast<std::size_t>(clusters[c].parent)] += clusters[c].stability;
    }
    keep[0] = count == 1;
    // The selection is the kept clusters with no kept ancestor.
    std::vector<std::int64_t> selected_as(count, -1);
    std::vector<char> covered(count, 0);
    for (std::size_t c = 0; c < count; ++c) {
        const std::int64_t p = clusters[c].parent;
        if (p >= 0) covered[c] = covered[static_cast<std::size_t>(p)] || keep[static_cast<std::size_t>(p)];
        if (keep[c] && !covered[c]) selected_as[c] = static_cast<std::int64_t>(c);
        else if (p >= 0) selected_as[c] = selected_as[static_cast<std::size_t>(p)];
    }
    for (std::size_t p = 0; p < n; ++p) result[p] = selected_as[home[p]];
    return result;
}

}  // namespace vf::Cluster::hdbscan

// Communities and partitions over adjacency arrays: worked values of local
// moving, modularity, label propagation, the spectral split and the
// edge-betweenness method, and agreement with plain forms of local moving
// (degree totals summed afresh for every vertex) and of the edge-betweenness
// method (every pair rescored from every source after each removal).
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

#include "adjacency_builders.h"
#include "graph/adjacency.h"
#include "graph/breadth_first.h"
#include "graph/louvain.h"
#include "graph/partition.h"
#include "utilities/parallel.h"

using namespace vf::graph;

namespace {

constexpr auto from_edges = vf::testing::adjacency_of;
using Pairs = vf::testing::IndexPairs;
using Labels = std::vector<std::uint32_t>;

Pairs path_edges(std::uint32_t n) {
    Pairs e;
    for (std::uint32_t i = 0; i + 1 < n; ++i) e.emplace_back(i, i + 1);
    return e;
}

const Pairs kTriangle = {{0, 1}, {1, 2}, {2, 0}};
const Pairs kK4 = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
// a0 a1 a2, b0 b1 b2, joined by a2-b0.
const Pairs kTwoTriangles = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {2, 3}};
const Pairs kStar = {{0, 1}, {0, 2}, {0, 3}, {0, 4}};

Adjacency random_graph(std::mt19937& rng, std::uint32_t n, std::uint32_t m) {
    Pairs edges;
    for (std::uint32_t k = 0; k < m; ++k) {
        const std::uint32_t a = rng() % n;
        // Mostly near neighbours, so that there are communities to find.
        const std::uint32_t b = rng() % 4 ? (a + 1 + rng() % 5) % n : rng() % n;
        edges.emplace_back(a, b);
        if (rng() % 10 == 0) edges.emplace_back(a, b);
    }
    return from_edges(n, edges);
}

// Local moving as first stated: totals rebuilt for every vertex visited.
Labels reference_louvain(const Adjacency& a, double resolution, std::uint64_t sweeps) {
    const std::size_t n = a.vertex_count();
    Labels label(n);
    for (std::uint32_t i = 0; i < n; ++i) label[i] = i;
    double m = 0.0;
    std::vector<double> k(n);
    for (std::uint32_t i = 0; i < n; ++i) m += k[i] = static_cast<double>(a.degree(i));
    m *= 0.5;
    if (m < 1.0) return label;
    bool moved = true;
    for (std::uint64_t sweep = 0; moved && sweep < sweeps; ++sweep) {
        moved = false;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::vector<std::uint32_t> order;
            std::map<std::uint32_t, double> K, T;
            for (std::uint32_t j : a.row(i)) {
                if (!K.count(label[j])) order.push_back(label[j]);
                K[label[j]] += 1.0;
            }
            for (std::uint32_t v = 0; v < n; ++v) T[label[v]] += k[v];
            const std::uint32_t ci = label[i];
            std::uint32_t best = ci;
            double best_gain = 0.0;
            for (std::uint32_t c : order) {
                if (c == ci) continue;
                const double gain = (K[c] - K[ci]) / m - resolution * k[i] * (T[c] - (T[ci] - k[i])) / (2 * m * m);
                if (gain > best_gain) best = c, best_gain = gain;
            }
            if (best != ci) label[i] = best, moved = true;
        }
    }
    return renumber(label);
}

Labels components_of(const std::vector<std::set<std::uint32_t>>& sets) {
    Labels label(sets.size(), UINT32_MAX);
    std::uint32_t next = 0;
    for (std::uint32_t s = 0; s < sets.size(); ++s) {
        if (label[s] != UINT32_MAX) continue;
        std::deque<std::uint32_t> q{s};
        label[s] = next;
        while (!q.empty()) {
            const std::uint32_t v = q.front();
            q.pop_front();
            for (std::uint32_t w : sets[v])
                if (label[w] == UINT32_MAX) label[w] = next, q.push_back(w);
        }
        ++next;
    }
    return label;
}

// The edge-betweenness method with every score computed afresh over the
// whole graph, scores in an ordered map (ties: the last, highest pair).
Labels reference_edge_betweenness(const Adjacency& a, std::uint64_t parts) {
    const std::size_t n = a.vertex_count();
    std::vector<std::set<std::uint32_t>> sets(n);
    for (std::uint32_t v = 0; v < n; ++v) sets[v].insert(a.row(v).begin(), a.row(v).end());
    while (parts >= 2) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, double> score;
        for (std::uint32_t s = 0; s < n; ++s) {
            std::vector<double> sigma(n, 0.0), delta(n, 0.0);
            std::vector<std::int32_t> dist(n, -1);
            std::vector<std::vector<std::uint32_t>> pred(n);
            std::vector<std::uint32_t> stack;
            sigma[s] = 1.0, dist[s] = 0;
            std::deque<std::uint32_t> q{s};
            while (!q.empty()) {
                const std::uint32_t v = q.front();
                q.pop_front();
                stack.push_back(v);
                for (std::uint32_t w : sets[v]) {
                    if (dist[w] < 0) dist[w] = dist[v] + 1, q.push_back(w);
                    if (dist[w] == dist[v] + 1) sigma[w] += sigma[v], pred[w].push_back(v);
                }
            }
            while (!stack.empty()) {
                const std::uint32_t w = stack.back();
                stack.pop_back();
                for (std::uint32_t v : pred[w]) {
                    const double c = (sigma[v] / sigma[w]) * (1.0 + delta[w]);
                    score[{std::min(v, w), std::max(v, w)}] += c;
                    delta[v] += c;
                }
            }
        }
        if (score.empty()) break;
        auto best = score.begin();
        for (auto it = score.begin(); it != score.end(); ++it)
            if (it->second >= best->second) best = it;
        sets[best->first.first].erase(best->first.second);
        sets[best->first.second].erase(best->first.first);
        const Labels c = components_of(sets);
        if (*std::max_element(c.begin(), c.end()) + 1 >= parts) break;
    }
    return components_of(sets);
}

TEST(Louvain, WorkedValues) {
    EXPECT_TRUE(louvain(from_edges(0, {}), 1.0, 100).empty());
    EXPECT_EQ(louvain(from_edges(4, {}), 1.0, 100), (Labels{0, 1, 2, 3}));
    // A move is made exactly when it raises modularity.
    EXPECT_EQ(louvain(from_edges(2, {{0, 1}}), 1.0, 100), (Labels{0, 0}));
    EXPECT_EQ(louvain(from_edges(3, kTriangle), 1.0, 100), (Labels{0, 0, 0}));
    EXPECT_EQ(louvain(from_edges(4, kK4), 1.0, 100), (Labels{0, 0, 0, 0}));
    EXPECT_EQ(louvain(from_edges(5, kStar), 1.0, 100), (Labels{0, 0, 0, 0, 0}));
    EXPECT_EQ(louvain(from_edges(4, path_edges(4)), 1.0, 100), (Labels{0, 0, 1, 1}));
    const Adjacency two = from_edges(6, kTwoTriangles);
    EXPECT_EQ(louvain(two, 1.0, 100), (Labels{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(louvain(two, 1.0, 1), (Labels{0, 0, 0, 1, 2, 2}));
    EXPECT_EQ(louvain(two, 1.0, 0), (Labels{0, 1, 2, 3, 4, 5}));
    // A larger resolution weighs the degree term more: smaller communities.
    EXPECT_EQ(louvain(two, 3.0, 100), (Labels{0, 0, 1, 2, 3, 3}));
}

TEST(Louvain, AgreesWithTotalsSummedAfresh) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 40; ++trial) {
        const std::uint32_t n = 1 + rng() % 80;
        const Adjacency a = random_graph(rng, n, rng() % (3 * n));
        const double resolution = trial % 4 == 0 ? 0.5 : trial % 4 == 1 ? 2.0 : 1.0;
        EXPECT_EQ(louvain(a, resolution, 100), reference_louvain(a, resolution, 100)) << trial;
        EXPECT_EQ(louvain(a, resolution, 2), reference_louvain(a, resolution, 2)) << trial;
    }
}

TEST(Modularity, WorkedValues) {
    const Adjacency edge = from_edges(2, {{0, 1}});
    EXPECT_EQ(modularity(edge, {0, 0}), 0.0);
    EXPECT_EQ(modularity(edge, {0, 1}), -0.5);
    const Adjacency two = from_edges(6, kTwoTriangles);
    EXPECT_DOUBLE_EQ(modularity(two, {0, 0, 0, 1, 1, 1}), 5.0 / 14.0);
    EXPECT_EQ(modularity(two, {7, 7, 7, 7, 7, 7}), 0.0);
    // Labels are compared for equality only: any 64-bit values.
    EXPECT_DOUBLE_EQ(modularity(two, {UINT64_MAX, UINT64_MAX, UINT64_MAX, 3, 3, 3}), 5.0 / 14.0);
    EXPECT_EQ(modularity(two, {0, 0, 0, 1, 1}), 0.0);  // not one label per vertex
    EXPECT_EQ(modularity(from_edges(3, {}), {0, 0, 1}), 0.0);
    EXPECT_EQ(modularity(from_edges(0, {}), {}), 0.0);
}

TEST(LabelPropagation, WorkedValues) {
    EXPECT_TRUE(label_propagation(from_edges(0, {})).empty());
    EXPECT_EQ(label_propagation(from_edges(3, {})), (Labels{0, 1, 2}));
    EXPECT_EQ(label_propagation(from_edges(4, {{0, 1}, {2, 3}})), (Labels{0, 0, 1, 1}));
    // Ties go to the label met last in the row: 3 meets 4, 5 and 2's label
    // (by then 2, from 0 and 1) once each, and takes 2's.
    EXPECT_EQ(label_propagation(from_edges(6, kTwoTriangles)), (Labels{0, 0, 0, 0, 0, 0}));
    // A neighbour joined twice counts twice: 1 takes 0's label over 2's.
    EXPECT_EQ(label_propagation(from_edges(4, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 2}})),
              (Labels{0, 0, 1, 1}));
}

TEST(SpectralPartition, WorkedValues) {
    EXPECT_TRUE(spectral_partition(from_edges(0, {}), 2).empty());
    // The Fiedler vector of a path runs from one end to the other.
    const Adjacency path = from_edges(4, path_edges(4));
    EXPECT_EQ(spectral_partition(path, 2), (Labels{0, 0, 1, 1}));
    EXPECT_EQ(spectral_partition(from_edges(9, path_edges(9)), 3), (Labels{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(spectral_partition(from_edges(6, kTwoTriangles), 2), (Labels{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(spectral_partition(path, 4), (Labels{0, 1, 2, 3}));
    EXPECT_EQ(spectral_partition(path, UINT64_MAX), (Labels{0, 1, 2, 3}));
    // Parts 0 and 1 keep the sign split.
    EXPECT_EQ(spectral_partition(path, 0), (Labels{0, 0, 1, 1}));
    EXPECT_EQ(spectral_partition(path, 1), (Labels{0, 0, 1, 1}));
    // Without edges x stays at zero: every sign is 1, ranks keep index order.
    EXPECT_EQ(spectral_partition(from_edges(5, {}), 2), (Labels{1, 1, 1, 1, 1}));
    EXPECT_EQ(spectral_partition(from_edges(7, {}), 3), (Labels{0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(spectral_partition(from_edges(5, {}), 3), (Labels{0, 1, 2, 2, 2}));
}

TEST(EdgeBetweennessPartition, WorkedValues) {
    EXPECT_TRUE(edge_betweenness_partition(from_edges(0, {}), 2).empty());
    // Path 0-1-2-3: scores 6, 8, 6, the middle pair goes.
    EXPECT_EQ(edge_betweenness_partition(from_edges(4, path_edges(4)), 2), (Labels{0, 0, 1, 1}));
    EXPECT_EQ(edge_betweenness_partition(from_edges(6, kTwoTriangles), 2), (Labels{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(edge_betweenness_partition(from_edges(4, {}), 2), (Labels{0, 1, 2, 3}));
    // 0 or 1 parts: the components, nothing removed.
    for (std::uint64_t parts : {0, 1}) {
        EXPECT_EQ(edge_betweenness_partition(from_edges(5, {{0, 1}, {1, 2}, {3, 4}}), parts),
                  (Labels{0, 0, 0, 1, 1}));
    }
    // Already two components: one pair is still removed. The pairs 0-1 and
    // 2-3 tie; the later one goes.
    EXPECT_EQ(edge_betweenness_partition(from_edges(4, {{0, 1}, {2, 3}}), 2), (Labels{0, 0, 1, 2}));
    // A pair joined twice is one pair: removing it cuts the connection.
    EXPECT_EQ(edge_betweenness_partition(from_edges(3, {{0, 1}, {1, 0}, {1, 2}}), 2), (Labels{0, 0, 1}));
    // More parts than can be made: every pair goes.
    EXPECT_EQ(edge_betweenness_partition(from_edges(3, kTriangle), 10), (Labels{0, 1, 2}));
}

TEST(EdgeBetweennessPartition, AgreesWithRescoringEverything) {
    std::mt19937 rng(9);
    for (int trial = 0; trial < 30; ++trial) {
        const std::uint32_t n = 2 + rng() % 40;
        const Adjacency a = random_graph(rng, n, rng() % (2 * n));
        const std::uint64_t parts = 2 + rng() % 4;
        EXPECT_EQ(edge_betweenness_partition(a, parts), reference_edge_betweenness(a, parts)) << trial;
    }
    // Components large enough to be scored on the worker pool, and on one worker.
    std::mt19937 big(3);
    const Adjacency a = random_graph(big, 400, 900);
    const Labels expected = reference_edge_betweenness(a, 3);
    EXPECT_EQ(edge_betweenness_partition(a, 3), expected);
    vf::parallel::WorkerLimit one(1);
    EXPECT_EQ(edge_betweenness_partition(a, 3), expected);
}

}  // namespace

// Centralities over adjacency arrays: worked values, and bit-for-bit
// agreement with plain one-thread forms of the same definitions (predecessor
// lists for betweenness, every dangling share added to every value for
// PageRank) on random graphs with repeated edges and isolated vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

#include "adjacency_builders.h"
#include "graph/adjacency.h"
#include "graph/centrality.h"
#include "utilities/parallel.h"

using namespace vf::graph;

namespace {

constexpr auto from_edges = vf::testing::adjacency_of;
using Pairs = vf::testing::IndexPairs;
using Values = std::vector<double>;

// Random graphs: some parallel edges, loops (dropped) and isolated vertices.
Adjacency random_graph(std::mt19937& rng, std::uint32_t n, std::uint32_t m) {
    Pairs edges;
    for (std::uint32_t k = 0; k < m; ++k) {
        const std::uint32_t a = rng() % n, b = rng() % n;
        edges.emplace_back(a, b);
        if (rng() % 10 == 0) edges.emplace_back(b, a);
    }
    return from_edges(n + rng() % 3, edges);
}

Values reference_pagerank(const Adjacency& a, double d, std::uint64_t steps, double convergence) {
    const std::size_t n = a.vertex_count();
    Values r(n, 1.0 / static_cast<double>(n));
    for (std::uint64_t step = 0; step < steps; ++step) {
        Values next(n, (1.0 - d) / static_cast<double>(n));
        for (std::uint32_t u = 0; u < n; ++u) {
            const std::size_t k = a.degree(u);
            if (k > 0)
                for (std::uint32_t w : a.row(u)) next[w] += (r[u] * d) / static_cast<double>(k);
            else
                for (double& x : next) x += (r[u] * d) / static_cast<double>(n);
        }
        double diff = 0.0;
        for (std::size_t i = 0; i < n; ++i) diff += std::fabs(r[i] - next[i]);
        r = next;
        if (convergence > diff) break;
    }
    return r;
}

Values reference_betweenness(const Adjacency& a, bool normalized) {
    const std::size_t n = a.vertex_count();
    Values c(n, 0.0);
    for (std::uint32_t s = 0; s < n; ++s) {
        std::vector<std::uint32_t> stack;
        std::vector<std::vector<std::uint32_t>> pred(n);
        Values sigma(n, 0.0), delta(n, 0.0);
        std::vector<std::int32_t> depth(n, -1);
        sigma[s] = 1.0;
        depth[s] = 0;
        std::deque<std::uint32_t> queue{s};
        while (!queue.empty()) {
            const std::uint32_t v = queue.front();
            queue.pop_front();
            stack.push_back(v);
            for (std::uint32_t w : a.row(v)) {
                if (depth[w] < 0) depth[w] = depth[v] + 1, queue.push_back(w);
                if (depth[w] == depth[v] + 1) sigma[w] += sigma[v], pred[w].push_back(v);
            }
        }
        while (!stack.empty()) {
            const std::uint32_t w = stack.back();
            stack.pop_back();
            for (std::uint32_t v : pred[w]) delta[v] = delta[v] + (sigma[v] / sigma[w]) * (1.0 + delta[w]);
            if (w != s) c[w] = c[w] + delta[w];
        }
    }
    for (double& x : c) x *= 0.5;
    if (normalized && n > 2)
        for (double& x : c) x *= 2.0 * (1.0 / static_cast<double>((n - 1) * (n - 2)));
    return c;
}

void expect_near(const Values& got, const Values& want, double eps = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], eps) << i;
}

const Pairs kPath3 = {{0, 1}, {1, 2}};
const Pairs kStar4 = {{0, 1}, {0, 2}, {0, 3}, {0, 4}};

TEST(Centrality, WorkedValues) {
    const Adjacency empty = from_edges(0, {});
    const Adjacency lone = from_edges(1, {});
    const Adjacency pair = from_edges(2, {{0, 1}});
    const Adjacency path = from_edges(3, kPath3);
    const Adjacency star = from_edges(5, kStar4);
    EXPECT_TRUE(pagerank(empty, 0.85, 100, 1e-4).empty());
    EXPECT_TRUE(betweenness(empty, true).empty());
    EXPECT_TRUE(closeness(empty, {}).empty());
    EXPECT_TRUE(degree_centrality(empty).empty());
    EXPECT_EQ(pagerank(lone, 0.85, 100, 1e-4), (Values{1.0}));
    EXPECT_EQ(betweenness(lone, true), (Values{0.0}));
    EXPECT_EQ(closeness(lone, {0}), (Values{0.0}));
    EXPECT_EQ(degree_centrality(lone), (Values{0.0}));

    EXPECT_EQ(betweenness(pair, true), (Values{0.0, 0.0}));
    EXPECT_EQ(betweenness(pair, false), (Values{0.0, 0.0}));
    EXPECT_EQ(closeness(pair, {0, 1}), (Values{1.0, 1.0}));
    EXPECT_EQ(degree_centrality(pair), (Values{1.0, 1.0}));

    EXPECT_EQ(betweenness(path, true), (Values{0.0, 1.0, 0.0}));
    EXPECT_EQ(betweenness(path, false), (Values{0.0, 1.0, 0.0}));
    expect_near(closeness(path, {0, 1, 2}), {2.0 / 3.0, 1.0, 2.0 / 3.0});
    EXPECT_EQ(degree_centrality(path), (Values{0.5, 1.0, 0.5}));

    EXPECT_EQ(betweenness(star, false)[0], 6.0);
    EXPECT_EQ(betweenness(star, true)[0], 1.0);
}

TEST(Centrality, RepeatsUnreachedAndUnlocatedVertices) {
    // 0=1 joined twice, 1-2; 3-4 apart; 5 isolated.
    const Adjacency a = from_edges(6, {{0, 1}, {1, 0}, {1, 2}, {3, 4}});
    EXPECT_EQ(degree_centrality(a), (Values{0.4, 0.6, 0.2, 0.2, 0.2, 0.0}));
    // Two shortest paths from 0 to 2, both through 1.
    EXPECT_EQ(betweenness(a, false), (Values{0.0, 1.0, 0.0, 0.0, 0.0, 0.0}));
    // With a second route 0-3-2, the doubled edge draws two of the three paths.
    const Adjacency square = from_edges(4, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 0}});
    expect_near(betweenness(square, false), {2.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0});
    // A two-vertex component of a six-vertex graph: ((1/1) 1) / 5.
    const Values c = closeness(a, {0, 1, 2, 3, 4, 5});
    EXPECT_DOUBLE_EQ(c[3], 0.2);
    EXPECT_EQ(c[5], 0.0);
    // Vertex 2 located at vertex 0 scores as 0; an unlocated vertex scores 0.
    const Values located = closeness(a, {0, 1, 0, 3, kNone, 5});
    EXPECT_EQ(located[2], located[0]);
    EXPECT_EQ(located[4], 0.0);
}

TEST(Centrality, PageRankSteps) {
    const Adjacency path = from_edges(3, kPath3);
    EXPECT_EQ(pagerank(path, 0.85, 0, 1e-4), (Values(3, 1.0 / 3.0)));
    // No edges: one step (every vertex dangling) and the change is below the bound.
    const Adjacency apart = from_edges(4, {});
    expect_near(pagerank(apart, 0.85, 100, 1e-4), Values(4, 0.25), 1e-15);
    // NaN damping: the change is NaN and never stops the loop; nothing fails.
    for (double x : pagerank(path, std::nan(""), 7, 1e-4)) EXPECT_TRUE(std::isnan(x));
    // The values keep a total of 1 with dangling vertices.
    const Adjacency mixed = from_edges(6, {{0, 1}, {1, 2}, {2, 0}, {3, 4}});
    double total = 0.0;
    for (double x : pagerank(mixed, 0.85, 100, 1e-12)) total += x;
    EXPECT_NEAR(total, 1.0, 1e-12);
}

TEST(Centrality, AgreeBitForBitWithOneThreadForms) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        const std::uint32_t n = 2 + rng() % 120;
        const Adjacency a = random_graph(rng, n, rng() % (2 * n));
        const double damping = trial % 5 == 0 ? 1.0 : 0.85;
        EXPECT_EQ(pagerank(a, damping, 60, trial % 2 ? 1e-4 : -1.0), reference_pagerank(a, damping, 60, trial % 2 ? 1e-4 : -1.0))
            << trial;
        const Values expected = reference_betweenness(a, trial % 2 == 0);
        EXPECT_EQ(betweenness(a, trial % 2 == 0), expected) << trial;
        vf::parallel::WorkerLimit one(1);
        EXPECT_EQ(betweenness(a, trial % 2 == 0), expected) << trial;
    }
    // Large enough for several blocks of sources, and pieces of values, on
    // several workers.
    std::mt19937 big(11);
    const Adjacency a = random_graph(big, 1500, 4000);
    EXPECT_EQ(betweenness(a, true), reference_betweenness(a, true));
    const Adjacency wide = random_graph(big, 20000, 30000);
    EXPECT_EQ(pagerank(wide, 0.85, 30, -1.0), reference_pagerank(wide, 0.85, 30, -1.0));
}

}  // namespace

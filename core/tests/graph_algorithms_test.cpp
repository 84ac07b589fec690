// The graph algorithms over plain adjacency arrays: row order, searches,
// components, articulation points and bridges, eccentricities.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <pthread.h>

#include "graph/adjacency.h"
#include "graph/breadth_first.h"
#include "graph/depth_first.h"

using namespace vf::graph;

namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Positions = std::vector<std::uint32_t>;

// Flattens the pairs into one array, so edge e occupies ends[2e] and ends[2e + 1]. The pair order
// is kept because row order, edge numbers and the expected search orders below all depend on it.
Adjacency from_edges(std::size_t n, const Pairs& edges) {
    std::vector<std::uint32_t> ends;
    for (auto [a, b] : edges) ends.push_back(a), ends.push_back(b);
    return build_adjacency(n, ends);
}

// The two iterators come from separate calls to a.row, so rows have to be views into the
// adjacency's own storage; a container returned afresh by each call would give a mismatched range.
Positions row(const Adjacency& a, std::uint32_t v) { return {a.row(v).begin(), a.row(v).end()}; }

Adjacency path_graph(std::size_t n) {
    Pairs edges;
    // Written as i + 1 < n because n is unsigned: n - 1 would wrap for an empty graph.
    for (std::uint32_t i = 0; i + 1 < n; ++i) edges.emplace_back(i, i + 1);
    return from_edges(n, edges);
}

TEST(Adjacency, RowsFollowEdgeOrderAndSkipUnlocatedEndsAndLoops) {
    // Edges: 0-1, unlocated, 1-1 (loop), 2-0, 1-0 (parallel).
    Adjacency a = build_adjacency(3, {0, 1, kNone, 2, 1, 1, 2, 0, 1, 0});
    EXPECT_EQ(row(a, 0), (Positions{1, 2, 1}));
    EXPECT_EQ(row(a, 1), (Positions{0, 0}));
    EXPECT_EQ(row(a, 2), (Positions{0}));
    // Rows lie end to end: vertex 0 has edges 0, 3, 4, vertex 1 has 0, 4, and vertex 2 has 3. The
    // skipped edges 1 and 2 still use up their numbers.
    EXPECT_EQ(a.edges, (Positions{0, 3, 4, 0, 4, 3}));  // the edge behind each entry
    EXPECT_EQ(build_adjacency(0, {}).vertex_count(), 0u);
}

TEST(BreadthFirst, DepthMapsAndEccentricities) {
    // Path 0-1-2, a separate edge 3-4, a lone vertex 5.
    Adjacency a = from_edges(6, {{0, 1}, {1, 2}, {3, 4}});
    EXPECT_EQ(depth_map(a, 0), (std::vector<std::int32_t>{0, 1, 2, -1, -1, -1}));
    EXPECT_EQ(depth_map(a, kNone), (std::vector<std::int32_t>(6, -1)));
    // Sources as located: vertex 2 answers as vertex 0, vertex 4 is not located.
    EXPECT_EQ(eccentricities(a, {0, 1, 0, 3, kNone, 5}), (std::vector<std::int32_t>{2, 1, 2, 1, -1, 0}));
    EXPECT_EQ(largest_eccentricity(a, {0, 1, 0, 3, kNone, 5}), 2);
    // Vertex 0 would give 2, but it is not listed; 1 and 3 each reach no further than one step.
    EXPECT_EQ(largest_eccentricity(a, {1, 3}), 1);  // only the sources count
    // With no located source the result is 0, not the -1 that eccentricities gives for such an
    // entry.
    EXPECT_EQ(largest_eccentricity(a, {kNone}), 0);
}

TEST(BreadthFirst, LargestEccentricityIsExactOnRandomGraphs) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        const std::uint32_t n = 2 + rng() % 300;
        Pairs edges;
        // m runs from 0 to 2n - 1 and the ends are drawn independently, so edgeless graphs, loops,
        // repeats and separate components can all occur.
        const std::uint32_t m = rng() % (2 * n);
        for (std::uint32_t k = 0; k < m; ++k) edges.emplace_back(rng() % n, rng() % n);
        if (trial % 4 == 0)  // long thin parts
            for (std::uint32_t i = 0; i + 1 < n; i += 1 + rng() % 2) edges.emplace_back(i, i + 1);
        Adjacency a = from_edges(n, edges);
        Positions sources(n);
        for (std::uint32_t i = 0; i < n; ++i) sources[i] = rng() % 5 == 0 ? kNone : i;
        std::vector<std::int32_t> all = eccentricities(a, sources);
        // The floor of 0 covers a draw where every source is kNone and all entries are -1. Since n
        // is at least 2, max_element has something to point to.
        const std::int32_t expected = std::max(0, *std::max_element(all.begin(), all.end()));
        ASSERT_EQ(largest_eccentricity(a, sources), expected) << trial;
    }
    // A grid large enough for several searches side by side.
    Pairs grid;
    const std::uint32_t w = 80;
    for (std::uint32_t y = 0; y < w; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Linking only to the right and downwards adds each grid edge once.
            if (x + 1 < w) grid.emplace_back(y * w + x, y * w + x + 1);
            if (y + 1 < w) grid.emplace_back(y * w + x, (y + 1) * w + x);
        }
    Positions every(w * w);
    for (std::uint32_t i = 0; i < w * w; ++i) every[i] = i;
    // The farthest pair is two opposite corners: 79 steps across plus 79 down, 158.
    EXPECT_EQ(largest_eccentricity(from_edges(w * w, grid), every), 2 * (static_cast<std::int32_t>(w) - 1));
    // A long cycle, where bounds rule nothing out and every vertex is searched.
    const std::uint32_t c = 5001;
    Pairs cycle;
    for (std::uint32_t i = 0; i < c; ++i) cycle.emplace_back(i, (i + 1) % c);
    Positions around(c);
    for (std::uint32_t i = 0; i < c; ++i) around[i] = i;
    // On an odd cycle the farthest vertex is (5001 - 1) / 2 = 2500 steps away, the same from every
    // start.
    EXPECT_EQ(largest_eccentricity(from_edges(c, cycle), around), 2500);
}

TEST(BreadthFirst, PathsKeepTheFirstParent) {
    // Square 0-1, 1-2, 2-3, 3-0: from 0 to 2 through 1, the earlier edge.
    Adjacency square = from_edges(4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    EXPECT_EQ(breadth_first_path(square, 0, 2), (Positions{0, 1, 2}));
    EXPECT_EQ(breadth_first_path(square, 2, 2), (Positions{2}));
    EXPECT_TRUE(breadth_first_path(from_edges(3, {{0, 1}}), 0, 2).empty());
}

TEST(BreadthFirst, ComponentsAndTwoColouring) {
    Adjacency a = from_edges(6, {{4, 2}, {0, 3}, {3, 4}, {1, 5}});
    // Members stand in the order the search reaches them, not sorted: 0 leads to 3, then 4, then
    // 2. The components themselves follow their lowest vertex.
    EXPECT_EQ(connected_components(a), (std::vector<Positions>{{0, 3, 4, 2}, {1, 5}}));
    EXPECT_TRUE(is_bipartite(a));
    EXPECT_FALSE(is_bipartite(from_edges(3, {{0, 1}, {1, 2}, {2, 0}})));
    EXPECT_TRUE(is_bipartite(from_edges(4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}})));
    EXPECT_TRUE(is_bipartite(build_adjacency(0, {})));
}

struct DfsCase {
    const char* name;
    std::size_t n;
    Pairs edges;
    Positions cuts;
    Pairs bridges;
};

class DepthFirstCases : public ::testing::TestWithParam<DfsCase> {};

// Both results are compared in order. In "path" the search runs 0, 1, 2, so bridge 1-2 is complete
// before 0-1; in "two trees" the tree from 0 comes before 3-4, although 3-4 is the first edge
// given.
TEST_P(DepthFirstCases, CutVerticesAndBridgesInFinishOrder) {
    const DfsCase& c = GetParam();
    Adjacency a = from_edges(c.n, c.edges);
    EXPECT_EQ(cut_vertices(a), c.cuts);
    EXPECT_EQ(bridges(a), c.bridges);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepthFirstCases,
    ::testing::Values(DfsCase{"empty", 0, {}, {}, {}}, DfsCase{"lone", 1, {}, {}, {}},
                      DfsCase{"path", 3, {{0, 1}, {1, 2}}, {1}, {{1, 2}, {0, 1}}},
                      DfsCase{"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, {}, {}},
                      DfsCase{"bowtie", 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 2}}, {2}, {}},
                      // A parallel twin is a way back: no bridge (two parallel edges between 0 and 1).
                      DfsCase{"parallel", 2, {{0, 1}, {1, 0}}, {}, {}},
                      DfsCase{"parallel tail", 4, {{0, 1}, {1, 2}, {2, 1}, {2, 3}}, {1, 2}, {{2, 3}, {0, 1}}},
                      DfsCase{"two trees", 5, {{3, 4}, {0, 1}, {1, 2}}, {1}, {{1, 2}, {0, 1}, {3, 4}}},
                      DfsCase{"star", 4, {{0, 1}, {0, 2}, {0, 3}}, {0}, {{0, 1}, {0, 2}, {0, 3}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "two
        // trees" becomes "two_trees".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// 65,536 bytes over 20,000 levels leaves about 3 bytes a level, so a search that recursed once per
// vertex would overflow.
TEST(DepthFirst, DeepPathOnASmallStack) {
    // 20,000 vertices deep, searched on a thread with a 64 KiB stack.
    const std::size_t n = 20000;
    Adjacency a = path_graph(n);
    Positions cuts;
    Pairs found;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    struct Job {
        const Adjacency* a;
        Positions* cuts;
        Pairs* found;
    } job{&a, &cuts, &found};
    // The lambda captures nothing, which lets it convert to the plain function pointer
    // pthread_create takes; its data arrives through the Job pointer instead.
    auto run = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        *j->cuts = cut_vertices(*j->a);
        *j->found = bridges(*j->a);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    // The thread writes into this function's locals through job, so it must finish before they are
    // read or go out of scope.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // Every vertex but the two ends is a cut vertex. They come in ascending order, unlike the
    // bridges, which run from the deepest back to the root.
    ASSERT_EQ(cuts.size(), n - 2);
    EXPECT_EQ(cuts.front(), 1u);
    EXPECT_EQ(cuts.back(), n - 2);
    ASSERT_EQ(found.size(), n - 1);
    EXPECT_EQ(found.front(), (std::pair<std::uint32_t, std::uint32_t>{n - 2, n - 1}));  // the deepest finishes first
    EXPECT_EQ(found.back(), (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
}

}  // namespace

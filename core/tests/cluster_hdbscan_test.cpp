// The HDBSCAN method: its steps, then labels on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "cluster/hdbscan.h"
#include "cluster/reachability_tree.h"
#include "cluster_points.h"
#include "utilities/parallel.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Checks the HDBSCAN steps one at a time against slow matrix versions, then the final labels on
// small inputs. The step test builds random points, compares core distances first, and then hands
// the same core distances to both tree builders, so a tree mismatch cannot come from the earlier
// step. The table and blob tests go through the labels call alone, where -1 marks noise and
// clusters are numbered by their first point.
constexpr double kLargest = std::numeric_limits<double>::max();

// A NaN coordinate makes the result NaN, and so does the same infinite coordinate in both points,
// because inf - inf is NaN.
double distance(Point3 a, Point3 b) {
    double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first steps as first written, with the n x n matrices.
std::vector<double> reference_core(const std::vector<Point3>& p, std::size_t k) {
    std::vector<double> core;
    for (std::size_t i = 0; i < p.size(); ++i) {
        std::vector<double> row;
        // The diagonal is a literal 0.0: measuring a point with an infinite or NaN coordinate
        // against itself would give NaN.
        for (std::size_t j = 0; j < p.size(); ++j) row.push_back(i == j ? 0.0 : distance(p[i], p[j]));
        // NaN sorts after all numbers. Plain < is no valid ordering once NaN is present, and
        // std::sort needs one.
        std::sort(row.begin(), row.end(), [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
        // The row includes the point itself at distance 0, so index k is the k-th nearest other
        // point and k must stay below p.size(). For x = 0, 1, 3 and k = 1, point 0 has the row 0,
        // 1, 3 and core distance 1.
        core.push_back(row[k]);
    }
    return core;
}

// Prim's method from point 0, with edges listed in the order points join. Points that no finite
// weight reaches are left out, so the tree may have fewer than n - 1 edges.
std::vector<Cluster::hdbscan::TreeEdge> reference_tree(const std::vector<Point3>& p, const std::vector<double>& core) {
    const std::size_t n = p.size();
    std::vector<std::vector<double>> m(n, std::vector<double>(n, 0.0));
    // The weight is the largest of the distance and both core distances. A NaN distance is kept
    // apart because fmax drops NaN and would turn it into an ordinary core distance.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            m[i][j] = m[j][i] = std::isnan(distance(p[i], p[j]))
                                    ? distance(p[i], p[j])
                                    : std::fmax(std::fmax(distance(p[i], p[j]), core[i]), core[j]);
    std::vector<Cluster::hdbscan::TreeEdge> tree;
    if (n < 2) return tree;
    std::vector<bool> in(n, false);
    in[0] = true;
    std::vector<double> best(n);
    for (std::size_t j = 1; j < n; ++j) best[j] = m[0][j];
    for (;;) {
        // Strict comparison from the largest double means NaN and infinite weights are never
        // picked; when nothing else is left, pick stays n and the loop ends. Among equal weights
        // the lowest index wins.
        double low = kLargest;
        std::size_t pick = n;
        for (std::size_t j = 0; j < n; ++j)
            if (!in[j] && best[j] < low) low = best[j], pick = j;
        if (pick == n) break;
        in[pick] = true;
        // Finds the lowest-index tree point that gives this weight. One exists because best is
        // copied from rows of tree points. The pick is already marked as in, so it must be skipped
        // by hand: its own diagonal 0 would match a weight of 0.
        std::size_t from = 0;
        while (from == pick || !in[from] || !(m[from][pick] == best[pick])) ++from;
        tree.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(pick), best[pick]});
        // A NaN in best is never replaced, as no comparison with it holds. If point 0 has a NaN
        // coordinate, the tree is therefore empty.
        for (std::size_t t = 0; t < n; ++t)
            if (!in[t] && m[pick][t] < best[t]) best[t] = m[pick][t];
    }
    return tree;
}

// Vector equality would fail on matching NaN entries, so two NaNs count as equal here.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

TEST(HdbscanSteps, CoreDistancesAndTreeMatchTheMatrixForm) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0.0, 4.0);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 60; ++round) {
        std::vector<Point3> p;
        const int n = 1 + round * 3;
        for (int i = 0; i < n; ++i) {
            // In every third round, 15 to 17 give a NaN point and 18 to 20 give one or two
            // infinite coordinates. An empty list cannot repeat a point, so there a first draw
            // below 15 also gives NaN.
            const int r = pick(rng);
            // Grid points make many equal distances, so the tie rules are exercised.
            if (r < 15 && !p.empty()) p.push_back(p[static_cast<std::size_t>(pick(rng)) % p.size()]);
            else if (r < 18 && round % 3 == 0) p.push_back({kNaN, u(rng), 0});
            else if (r < 21 && round % 3 == 0) p.push_back({r == 19 ? kInf : -kInf, r == 20 ? kInf : 1.0, 0});
            else if (round % 2) p.push_back({std::floor(u(rng)), std::floor(u(rng)), 0});
            else p.push_back({u(rng), u(rng), u(rng)});
        }
        for (std::size_t samples : {1u, 3u, 100u}) {
            // The cap keeps k inside a row of p.size() distances. With one point k is 0 and the
            // core distance is the point's distance to itself.
            const std::size_t k = std::min<std::size_t>(p.size() - 1, samples);
            const std::vector<double> core = Cluster::hdbscan::core_distances(p, k);
            ASSERT_TRUE(same(core, reference_core(p, k))) << round << " " << samples;
            const auto tree = Cluster::hdbscan::spanning_tree(p, core);
            const auto want = reference_tree(p, core);
            // A fatal check, since the loop below indexes both trees by the same e. Edges are
            // compared in joining order with both ends, so a different tie choice fails even at
            // equal total weight.
            ASSERT_EQ(tree.size(), want.size()) << round;
            for (std::size_t e = 0; e < tree.size(); ++e) {
                EXPECT_EQ(tree[e].tree_point, want[e].tree_point) << round << " edge " << e;
                EXPECT_EQ(tree[e].new_point, want[e].new_point) << round << " edge " << e;
                EXPECT_EQ(tree[e].weight, want[e].weight) << round << " edge " << e;
            }
        }
    }
}

// Dense groups of `size` points around each centre, given point by point in
// turn (so the groups interleave), with a few far points between them.
std::vector<Point3> blobs(const std::vector<Point3>& centres, int size, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<Point3> p;
    // Point i belongs to centre i % centres.size(); with three centres, point 4 is the second
    // point of centre 1.
    for (int i = 0; i < size; ++i)
        for (Point3 c : centres) p.push_back({c.x + noise(rng), c.y + noise(rng), c.z + noise(rng)});
    return p;
}

struct HdbscanCase {
    const char* name;
    std::vector<Point3> points;
    std::uint64_t min_cluster_size;
    std::uint64_t min_samples;
    std::vector<std::int32_t> labels;
};

class HdbscanCases : public ::testing::TestWithParam<HdbscanCase> {};

TEST_P(HdbscanCases, Labels) {
    const HdbscanCase& c = GetParam();
    EXPECT_EQ(Cluster::hdbscan::labels(c.points, c.min_cluster_size, c.min_samples), c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HdbscanCases,
    ::testing::Values(
        HdbscanCase{"Empty", {}, 5, 5, {}},
        HdbscanCase{"OnePointSmallClusters", on_x({4}), 1, 5, {0}},
        HdbscanCase{"OnePointNoCluster", on_x({4}), 2, 5, {-1}},
        HdbscanCase{"FewerThanTheClusterSize", on_x({0, 0.1, 0.2}), 4, 1, {-1, -1, -1}},
        // Two groups of three split the root; the far point falls out as noise.
        HdbscanCase{"TwoGroupsAndNoise", on_x({10, 10.1, 0, 0.1, 10.2, 0.2, 30}), 3, 1, {0, 0, 1, 1, 0, 1, -1}},
        // No split: the root is the only cluster and holds every point.
        HdbscanCase{"OneGroup", on_x({0, 0.1, 0.2, 0.3, 5}), 3, 1, {0, 0, 0, 0, 0}},
        HdbscanCase{"ClusterSizeOne", on_x({0, 0.1, 5, 5.1, 20}), 1, 1, {0, 0, 1, 1, 2}},
        HdbscanCase{"ClusterSizeZero", on_x({0, 0.1, 5, 5.1, 20}), 0, 1, {0, 0, 1, 1, 2}},
        HdbscanCase{"RepeatedPoints", on_x({1, 1, 1, 7, 7, 7}), 2, 2, {0, 0, 0, 1, 1, 1}},
        HdbscanCase{"NaNPoint", {{0, 0, 0}, {0.1, 0, 0}, {kNaN, 0, 0}, {9, 0, 0}, {9.1, 0, 0}}, 2, 1,
                    {0, 0, -1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hdbscan, SeparateBlobsAreTheClustersInOrderOfTheirFirstPoint) {
    // The centres are at least 20 apart while the spread is 0.3, so the groups cannot run
    // together. Point 0 belongs to the first centre, which makes that group cluster 0 although its
    // x is the largest.
    const std::vector<Point3> centres{{20, 0, 0}, {0, 0, 0}, {0, 20, 0}};
    std::vector<Point3> p = blobs(centres, 60, 9);
    const std::vector<std::int32_t> got = Cluster::hdbscan::labels(p, 10, 5);
    for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(got[i], static_cast<std::int32_t>(i % 3)) << i;
    // The labels in got were computed before this limit, so the last check compares the default
    // worker count with a single worker.
    parallel::WorkerLimit one(1);
    EXPECT_EQ(Cluster::hdbscan::labels(p, 10, 5), got);
}

}  // namespace

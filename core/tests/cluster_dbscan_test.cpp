// DBSCAN: the examples of its definition, then the tree-backed method against
// the plain sequential one (every pair compared, seeds walked in order) on
// random points with repeats, NaN and infinite coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cluster/dbscan.h"
#include "cluster_points.h"
#include "utilities/parallel.h"

using namespace vf;
using namespace vf::testing;

namespace {


struct DbscanCase {
    const char* name;
    std::vector<Point3> points;
    double eps;
    std::uint64_t min_samples;
    std::vector<std::int32_t> labels;
};

class DbscanCases : public ::testing::TestWithParam<DbscanCase> {};

TEST_P(DbscanCases, Labels) {
    const DbscanCase& c = GetParam();
    EXPECT_EQ(Cluster::dbscan(c.points, c.eps, c.min_samples), c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DbscanCases,
    ::testing::Values(
        DbscanCase{"Empty", {}, 1.0, 5, {}},
        DbscanCase{"TooFewPoints", on_x({0, 0, 0}), 1.0, 3, {-1, -1, -1}},
        DbscanCase{"ChainAndNoise", on_x({0, 0.5, 1, 10}), 0.6, 1, {0, 0, 0, -1}},
        DbscanCase{"EveryPointCore", on_x({0, 0.5, 1, 10}), 0.6, 0, {0, 0, 0, 1}},
        // Point 0 is visited first as noise and becomes a border point.
        DbscanCase{"BorderAfterNoise", on_x({0, 1, 2}), 1.0, 2, {0, 0, 0}},
        // Point 0, first labelled noise, is reached only by core point 5, found
        // while the seeds are walked: it joins the cluster all the same.
        DbscanCase{"NoiseReachedLater", on_x({3, 0, 0.5, 1, 1.5, 2.2}), 0.9, 2, {0, 0, 0, 0, 0, 0}},
        // The group holding the lowest-index core point is cluster 0.
        DbscanCase{"ClusterOrder", on_x({100, 0.1, 50, 0, 50.1, 0.2, 50.2}), 0.3, 2, {-1, 0, 1, 0, 1, 0, 1}},
        // A border point within reach of two clusters joins the first.
        DbscanCase{"SharedBorder", on_x({1.75, 0, 0.25, 0.5, 0.75, 2.75, 3, 3.25, 3.5}), 1.0, 3,
                   {0, 0, 0, 0, 0, 1, 1, 1, 1}},
        DbscanCase{"NegativeEpsIsItsSize", on_x({0, 0.5, 1, 10}), -0.6, 1, {0, 0, 0, -1}},
        DbscanCase{"NaNEps", on_x({0, 0, 0}), kNaN, 0, {0, 1, 2}},
        DbscanCase{"ZeroEpsJoinsRepeats", on_x({1, 1, 2}), 0.0, 1, {0, 0, -1}},
        DbscanCase{"NaNPointIsNoise", {{0, 0, 0}, {kNaN, 0, 0}, {0, 0, 0}}, 1.0, 1, {0, -1, 0}},
        DbscanCase{"InfiniteEpsReachesInfinity", {{0, 0, 0}, {kInf, 0, 0}, {kNaN, 0, 0}}, kInf, 1, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The method as first written: neighbourhoods by a scan in index order, the
// seed list walked in order, noise points reached by a core point relabelled.
std::vector<std::int32_t> reference(const std::vector<Point3>& p, double eps, std::uint64_t m) {
    const double e2 = eps * eps;
    auto neighbours = [&](std::size_t i) {
        std::vector<std::size_t> out;
        for (std::size_t j = 0; j < p.size(); ++j) {
            double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
            if (j != i && dx * dx + dy * dy + dz * dz <= e2) out.push_back(j);
        }
        return out;
    };
    std::vector<std::int32_t> label(p.size(), -2);
    std::int32_t c = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (label[i] != -2) continue;
        std::vector<std::size_t> seeds = neighbours(i);
        if (seeds.size() < m) {
            label[i] = -1;
            continue;
        }
        label[i] = c;
        for (std::size_t s = 0; s < seeds.size(); ++s) {
            const std::size_t q = seeds[s];
            if (label[q] == -1) label[q] = c;
            if (label[q] != -2) continue;
            label[q] = c;
            std::vector<std::size_t> more = neighbours(q);
            if (more.size() < m) continue;
            for (std::size_t r : more)
                if (label[r] < 0) seeds.push_back(r);
        }
        ++c;
    }
    return label;
}

TEST(Dbscan, MatchesTheSequentialMethodOnRandomPoints) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 40; ++round) {
        std::vector<Point3> p;
        const int n = 50 + round * 20;
        for (int i = 0; i < n; ++i) {
            const int r = pick(rng);
            if (r < 10 && !p.empty()) p.push_back(p[static_cast<std::size_t>(pick(rng)) % p.size()]);  // repeats
            else if (r == 10) p.push_back({kNaN, u(rng), u(rng)});
            else if (r == 11) p.push_back({u(rng), -kInf, u(rng)});
            else p.push_back({u(rng), u(rng), round % 2 ? u(rng) : 0.0});
        }
        const double eps = 0.2 + 0.05 * (round % 10);
        const std::uint64_t m = static_cast<std::uint64_t>(round % 7);
        EXPECT_EQ(Cluster::dbscan(p, eps, m), reference(p, eps, m)) << round;
    }
}

TEST(Dbscan, SameLabelsOnOneWorker) {
    std::mt19937_64 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<Point3> p;
    for (int i = 0; i < 30000; ++i) p.push_back({(i % 4) * 6 + noise(rng), noise(rng), noise(rng)});
    const std::vector<std::int32_t> many = Cluster::dbscan(p, 0.3, 8);
    parallel::WorkerLimit one(1);
    EXPECT_EQ(Cluster::dbscan(p, 0.3, 8), many);
}

}  // namespace

// k-means: farthest-point seeds, Lloyd iterations and their stopping rules,
// checked against a plain single-threaded rendering of the method.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cluster/kmeans.h"
#include "cluster_points.h"
#include "utilities/parallel.h"

using namespace vf;
using namespace vf::testing;

namespace {


struct KMeansCase {
    const char* name;
    std::vector<Point3> points;
    std::uint64_t k;
    std::uint64_t max_iterations;
    std::vector<std::uint32_t> labels;
};

class KMeansCases : public ::testing::TestWithParam<KMeansCase> {};

TEST_P(KMeansCases, Labels) {
    const KMeansCase& c = GetParam();
    EXPECT_EQ(Cluster::kmeans(c.points, c.k, c.max_iterations, 1e-4), c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KMeansCases,
    ::testing::Values(
        KMeansCase{"Empty", {}, 3, 100, {}},
        KMeansCase{"KZero", on_x({0, 1}), 0, 100, {}},
        KMeansCase{"TwoPairs", on_x({0, 1, 10, 11}), 2, 100, {0, 0, 1, 1}},
        // k above n: every point is a seed, in farthest-point order 0, 2, 1.
        KMeansCase{"KAboveN", on_x({0, 1, 10}), 5, 100, {0, 2, 1}},
        KMeansCase{"AllTogether", on_x({3, 3, 3, 3}), 3, 100, {0, 0, 0, 0}},
        KMeansCase{"NoIterations", on_x({0, 1, 10, 11}), 3, 0, {0, 0, 0, 0}},
        // Point 1 is as far from seed 0 (x = 0) as from seed 1 (x = 2): the lower label wins.
        KMeansCase{"TieToLowerLabel", on_x({0, 2, 1}), 2, 1, {0, 1, 0}},
        // A NaN point's distance never drops below the largest double, so it
        // is the next seed; no distance to it is ever taken.
        KMeansCase{"NaNPoint", {{0, 0, 0}, {kNaN, 0, 0}, {5, 0, 0}}, 2, 100, {0, 0, 0}},
        // Infinite distances are never below the largest finite double.
        KMeansCase{"InfinitePoint", {{0, 0, 0}, {kInf, 0, 0}, {1, 0, 0}}, 2, 100, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KMeans, SeedsAreFarthestFirstFromPointZero) {
    EXPECT_EQ(Cluster::kmeans_seeds(on_x({0, 1, 10}), 5), (std::vector<std::uint32_t>{0, 2, 1}));
    // Remaining points on top of seeds: the choice stays at point 0.
    EXPECT_EQ(Cluster::kmeans_seeds(on_x({0, 7, 7, 0}), 4), (std::vector<std::uint32_t>{0, 1, 0, 0}));
    // The first point with the greatest distance wins a tie.
    EXPECT_EQ(Cluster::kmeans_seeds(on_x({0, -4, 4}), 2), (std::vector<std::uint32_t>{0, 1}));
}

// The method as written, one point and one centroid at a time.
std::vector<std::uint32_t> reference(const std::vector<Point3>& p, std::size_t k, std::uint64_t iterations,
                                     double tolerance) {
    const double big = std::numeric_limits<double>::max();
    auto d2 = [](Point3 a, Point3 b) {
        double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz;
    };
    std::vector<Point3> c{p[0]};
    std::vector<bool> chosen(p.size(), false);
    chosen[0] = true;
    while (c.size() < std::min(k, p.size())) {
        double best = 0.0;
        std::size_t choice = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (chosen[i]) continue;
            double m = big;
            for (Point3 q : c) m = d2(p[i], q) < m ? d2(p[i], q) : m;
            if (m > best) best = m, choice = i;
        }
        c.push_back(p[choice]);
        chosen[choice] = true;
    }
    std::vector<std::uint32_t> labels(p.size(), 0), previous;
    for (std::uint64_t it = 1; it <= iterations; ++it) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            double m = big;
            labels[i] = 0;
            for (std::size_t j = 0; j < c.size(); ++j)
                if (d2(p[i], c[j]) < m) m = d2(p[i], c[j]), labels[i] = static_cast<std::uint32_t>(j);
        }
        if (labels == previous) break;
        previous = labels;
        std::vector<Point3> sum(c.size());
        std::vector<double> count(c.size(), 0);
        for (std::size_t i = 0; i < p.size(); ++i) {
            sum[labels[i]].x += p[i].x, sum[labels[i]].y += p[i].y, sum[labels[i]].z += p[i].z;
            count[labels[i]] += 1;
        }
        double shift = 0;
        for (std::size_t j = 0; j < c.size(); ++j) {
            if (count[j] == 0) continue;
            Point3 moved{sum[j].x / count[j], sum[j].y / count[j], sum[j].z / count[j]};
            double s = std::sqrt(d2(c[j], moved));
            shift = s > shift ? s : shift;
            c[j] = moved;
        }
        if (tolerance > shift) break;
    }
    return labels;
}

TEST(KMeans, MatchesTheMethodOnBlobsWithAndWithoutThePool) {
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<Point3> p;
    for (int i = 0; i < 20000; ++i) {
        double cx = (i % 5) * 4.0, cy = (i % 3) * 3.0;
        p.push_back({cx + noise(rng), cy + noise(rng), noise(rng)});
    }
    for (auto [k, iterations, tolerance] : {std::tuple{8, 100, 1e-4}, std::tuple{3, 2, 0.0}, std::tuple{40, 100, kNaN}}) {
        const std::vector<std::uint32_t> want = reference(p, k, iterations, tolerance);
        EXPECT_EQ(Cluster::kmeans(p, k, iterations, tolerance), want) << k;
        parallel::WorkerLimit one(1);
        EXPECT_EQ(Cluster::kmeans(p, k, iterations, tolerance), want) << k;
    }
}

}  // namespace

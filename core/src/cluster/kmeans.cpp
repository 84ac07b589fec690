/*
 * Groups points around k moving centres, giving the same labels however the pool schedules the
 * work. kmeans takes its starting centroids from kmeans_seeds, then alternates a parallel pass
 * that labels each point by its nearest centroid with a serial pass that moves the centroids to
 * their means. Within a parallel pass each index writes its own slot, and the shared seeds or
 * centroids change between passes.
 */
#include "cluster/kmeans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cluster/points.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::Cluster {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// Points per piece of pool work: a piece costs about k distances per point.
constexpr std::size_t kGrain = 4096;

// The default doubles as the answer when no candidate is farther than 0, which is how point 0
// comes to be seeded again.
struct Farthest {
    double distance = 0.0;
    std::uint32_t index = 0;
};

}  // namespace

std::vector<std::uint32_t> kmeans_seeds(const std::vector<Point3>& points, std::uint64_t k) {
    check_point_count(points.size());
    const std::size_t n = points.size();
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(k, n));
    std::vector<std::uint32_t> seeds;
    if (count == 0) return seeds;
    seeds.reserve(count);
    seeds.push_back(0);
    std::vector<char> chosen(n, 0);
    chosen[0] = 1;
    // Distance of each point to its nearest seed so far, lowered by each new
    // seed in turn: the same minimum as a scan over all seeds, since a NaN
    // never lowers it.
    std::vector<double> nearest(n, kLargest);
    while (seeds.size() < count) {
        interrupt::poll();
        const Point3 last = points[seeds.back()];
        auto leaf = [&](std::size_t begin, std::size_t end) {
            Farthest f;
            for (std::size_t i = begin; i < end; ++i) {
                if (chosen[i]) continue;
                const double d = squared_distance(points[i], last.x, last.y, last.z);
                if (d < nearest[i]) nearest[i] = d;
                // The strict test keeps the lowest index on a tie. For x = 0, 1, 5, 5 the seeds
                // are points 0, 2, 1, then 0 again, as point 3 coincides with point 2. A point
                // whose distances are all NaN or infinite stays at kLargest and so counts as
                // farthest.
                if (nearest[i] > f.distance) f = {nearest[i], static_cast<std::uint32_t>(i)};
            }
            return f;
        };
        // The left piece holds the lower indices: it keeps a tie.
        auto join = [](Farthest left, Farthest right) { return right.distance > left.distance ? right : left; };
        const Farthest f = parallel::reduce_in_pieces(n, kGrain, leaf, join);
        seeds.push_back(f.index);
        chosen[f.index] = 1;
    }
    return seeds;
}

std::vector<std::uint32_t> kmeans(const std::vector<Point3>& points, std::uint64_t k, std::uint64_t max_iterations,
                                  double tolerance) {
    const std::size_t n = points.size();
    if (n == 0 || k == 0) return {};
    std::vector<Point3> centroids;
    for (std::uint32_t s : kmeans_seeds(points, k)) centroids.push_back(points[s]);
    const std::size_t kc = centroids.size();

    std::vector<std::uint32_t> labels(n, 0);
    if (max_iterations == 0) return labels;
    std::vector<std::uint32_t> previous;
    std::vector<Point3> sums(kc);
    std::vector<std::uint64_t> counts(kc);
    for (std::uint64_t iteration = 1;; ++iteration) {
        interrupt::poll();
        parallel::for_each_in_pieces(n, kGrain, [&](std::size_t i) {
            interrupt::poll_every<8>(i);
            double best = kLargest;
            std::uint32_t label = 0;
            for (std::size_t c = 0; c < kc; ++c) {
                const double d = squared_distance(points[i], centroids[c].x, centroids[c].y, centroids[c].z);
                // Ties go to the lowest centroid, so a repeated seed gets no points in the first
                // round. A point with no distance below kLargest keeps label 0.
                if (d < best) {
                    best = d;
                    label = static_cast<std::uint32_t>(c);
                }
            }
            labels[i] = label;
        });
        // Unchanged labels would give the same means again. In the first round previous is empty
        // and cannot match.
        if (labels == previous) break;
        previous = labels;

        // Sums in point order, so the centroids are the same to the last bit
        // whatever the pool does.
        std::fill(sums.begin(), sums.end(), Point3{});
        std::fill(counts.begin(), counts.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            Point3& s = sums[labels[i]];
            s.x += points[i].x;
            s.y += points[i].y;
            s.z += points[i].z;
            ++counts[labels[i]];
        }
        double largest_shift = 0.0;
        for (std::size_t c = 0; c < kc; ++c) {
            // A centroid without points stays where it is, which avoids dividing by zero.
            if (counts[c] == 0) continue;
            const double count = static_cast<double>(counts[c]);
            const Point3 moved{sums[c].x / count, sums[c].y / count, sums[c].z / count};
            const double shift = std::sqrt(squared_distance(centroids[c], moved.x, moved.y, moved.z));
            if (shift > largest_shift) largest_shift = shift;
            centroids[c] = moved;
        }
        // With a tolerance of 0 this test never stops the loop, even at zero shift; repeated
        // labels or the iteration limit do. Stopping here returns labels made before the last
        // centroid move.
        if (tolerance > largest_shift || iteration == max_iterations) break;
    }
    return labels;
}

}  // namespace vf::Cluster

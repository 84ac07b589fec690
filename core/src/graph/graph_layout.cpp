#include "graph/graph_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "graph/breadth_first.h"
#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::graph {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFloor = 0.01;  // least distance and least displacement length
constexpr double kStep = 0.1;    // longest move of a vertex per iteration

template <int D>
using Vec = std::array<double, D>;

template <int D>
double length(const Vec<D>& v) noexcept {
    if constexpr (D == 2) return std::sqrt(v[0] * v[0] + v[1] * v[1]);
    else return std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
}

template <int D>
Vec<D> minus(const Vec<D>& a, const Vec<D>& b) noexcept {
    Vec<D> out;
    for (int c = 0; c < D; ++c) out[c] = a[c] - b[c];
    return out;
}

// disp += sign * force * delta / d, component by component.
template <int D>
void push(Vec<D>& disp, double force, const Vec<D>& delta, double d, bool add) noexcept {
    for (int c = 0; c < D; ++c) {
        const double term = force * (delta[c] / d);
        disp[c] = add ? disp[c] + term : disp[c] - term;
    }
}

template <int D>
std::vector<Point3> spring(const Adjacency& a, std::uint64_t iterations, double big_k, std::vector<Vec<D>> pos) {
    const std::size_t n = pos.size();
    const double kk = big_k * big_k;
    std::vector<Vec<D>> disp(n);
    // Repulsion rows are long and all alike: pieces of a few rows each, and
    // of some 2^22 pairs at most, so that none keeps a stop waiting long.
    const std::size_t grain = std::clamp<std::size_t>(n / (8 * parallel::worker_count()), 1,
                                                      std::max<std::size_t>(1, (std::size_t{1} << 22) / (n + 1)));
    for (std::uint64_t it = 0; it < iterations; ++it) {
        interrupt::poll();
        // Repulsion over every pair i < j, gathered per vertex: vertex i takes
        // its pairs with lower j (subtracted), then with higher j (added), the
        // order in which a sweep over the pairs would reach it, so each
        // displacement is the same to the last bit whoever computes it.
        parallel::for_each_in_pieces(n, grain, [&](std::size_t i) {
            interrupt::poll_every<4>(i);
            Vec<D> sum{};
            for (std::size_t j = 0; j < i; ++j) {
                const Vec<D> delta = minus<D>(pos[j], pos[i]);
                const double d = std::max(length<D>(delta), kFloor);
                push<D>(sum, kk / d, delta, d, false);
            }
            for (std::size_t j = i + 1; j < n; ++j) {
                const Vec<D> delta = minus<D>(pos[i], pos[j]);
                const double d = std::max(length<D>(delta), kFloor);
                push<D>(sum, kk / d, delta, d, true);
            }
            disp[i] = sum;
        });
        // Attraction along the adjacency, each entry from its lower end.
        for (std::uint32_t i = 0; i < n; ++i)
            for (std::uint32_t j : a.row(i)) {
                if (j <= i) continue;
                const Vec<D> delta = minus<D>(pos[i], pos[j]);
                const double d = std::max(length<D>(delta), kFloor);
                const double force = d * d / big_k;
                push<D>(disp[i], force, delta, d, false);
                push<D>(disp[j], force, delta, d, true);
            }
        for (std::size_t i = 0; i < n; ++i) {
            const double l = std::max(length<D>(disp[i]), kFloor);
            const double step = std::min(l, kStep);
            for (int c = 0; c < D; ++c) pos[i][c] = pos[i][c] + (disp[i][c] / l) * step;
        }
    }
    std::vector<Point3> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = {pos[i][0], pos[i][1], D == 3 ? pos[i][D - 1] : 0.0};
    return out;
}

double turn(std::size_t i, std::size_t n, double full) noexcept {
    return full * static_cast<double>(i) / static_cast<double>(n);
}

}  // namespace

std::vector<Point3> circular_layout(std::size_t n) {
    std::vector<Point3> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = turn(i, n, 2.0 * kPi);
        out[i] = {std::cos(angle), std::sin(angle), 0.0};
    }
    return out;
}

std::vector<Point3> grid_layout(std::size_t n) {
    const auto columns = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::vector<Point3> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = {static_cast<double>(i % columns), -static_cast<double>(i / columns), 0.0};
    return out;
}

std::vector<Point3> tree_layout(const Adjacency& a, std::uint32_t root) {
    const std::size_t n = a.vertex_count();
    std::vector<Point3> out(n);
    BreadthFirst search(n);
    search.run(a, root);
    // The visiting order lists the levels one after another.
    const std::span<const std::uint32_t> order = search.visited();
    for (std::size_t begin = 0, end; begin < order.size(); begin = end) {
        const std::int32_t level = search.depth(order[begin]);
        for (end = begin; end < order.size() && search.depth(order[end]) == level;) ++end;
        const auto m = static_cast<double>(end - begin);
        for (std::size_t p = begin; p < end; ++p)
            out[order[p]] = {(static_cast<double>(p - begin) - (m - 1.0) / 2.0) * 2.0 / m, -static_cast<double>(level),
                             0.0};
    }
    return out;
}

std::vector<Point3> spring_layout_2d(const Adjacency& a, std::uint64_t iterations, double k) {
    const std::size_t n = a.vertex_count();
    std::vector<Vec<2>> start(n);
    const std::vector<Point3> circle = circular_layout(n);
    for (std::size_t i = 0; i < n; ++i) start[i] = {circle[i].x, circle[i].y};
    return spring<2>(a, iterations, k * std::sqrt(1.0 / static_cast<double>(n)), std::move(start));
}

std::vector<Point3> spring_layout_3d(const Adjacency& a, std::uint64_t iterations, double k) {
    const std::size_t n = a.vertex_count();
    std::vector<Vec<3>> start(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double theta = turn(i, n, 2.0 * kPi), phi = turn(i, n, kPi);
        start[i] = {std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)};
    }
    return spring<3>(a, iterations, k, std::move(start));
}

}  // namespace vf::graph

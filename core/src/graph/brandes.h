// One single-source pass of Brandes' algorithm for unweighted graphs: a
// breadth-first search counting shortest paths, then the dependencies taken
// back along the search order. Shared by vertex betweenness (rows with
// repeats) and the edge-betweenness partition (reduced neighbour sets).
//
// A graph is given as each(v, f), which calls f(w, entry) for every
// neighbour entry of v in row order (entry: the entry's place in the rows).
// The arrays are kept from source to source; run() clears only what the last
// search reached.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vf::graph {

class BrandesSearch {
public:
    explicit BrandesSearch(std::size_t vertex_count)
        : sigma_(vertex_count, 0.0), delta_(vertex_count, 0.0), depth_(vertex_count, -1), order_(vertex_count) {}

    // Path counts from s. A neighbour listed twice in a row is met twice and
    // adds the path count twice, as a second shortest path.
    // Not inlined: a caller's loops around it would take registers that the
    // search's own loop needs.
    template <class Each>
    [[gnu::noinline]] void run(std::uint32_t s, const Each& each) {
        reset();
        // Locals, so that the stores below (a count is a size_t, as row
        // offsets are) do not make the compiler reload them at every entry.
        double* const sigma = sigma_.data();
        std::int32_t* const depth = depth_.data();
        std::uint32_t* const order = order_.data();
        std::size_t count = 0;
        sigma[s] = 1.0;
        depth[s] = 0;
        order[count++] = s;
        for (std::size_t head = 0; head < count; ++head) {
            const std::uint32_t v = order[head];
            const std::int32_t next = depth[v] + 1;
            const double paths = sigma[v];
            each(v, [&](std::uint32_t w, std::size_t) {
                if (depth[w] < 0) {
                    depth[w] = next;
                    order[count++] = w;
                }
                if (depth[w] == next) sigma[w] += paths;
            });
        }
        count_ = count;
    }

    // Dependencies, the search order taken backwards: for each w and each
    // entry of w's row that leads one level up (a predecessor v, once per
    // entry), c = (sigma_v / sigma_w) (1 + delta_w) is added to delta_v and
    // reported as on_pair(v, w, entry, c). The predecessors of w are those
    // entries, so delta_v receives the same sums in the same order as with
    // predecessor lists.
    template <class Each, class OnPair>
    [[gnu::noinline]] void accumulate(const Each& each, const OnPair& on_pair) {
        const double* const sigma = sigma_.data();
        double* const delta = delta_.data();
        const std::int32_t* const depth = depth_.data();
        for (std::size_t k = count_; k-- > 1;) {
            const std::uint32_t w = order_[k];
            const std::int32_t up = depth[w] - 1;
            const double paths = sigma[w];
            const double carried = 1.0 + delta[w];
            each(w, [&](std::uint32_t v, std::size_t entry) {
                if (depth[v] != up) return;
                const double c = (sigma[v] / paths) * carried;
                delta[v] += c;
                on_pair(v, w, entry, c);
            });
        }
    }

    // The positions reached, in search order (the source first).
    std::span<const std::uint32_t> order() const noexcept { return {order_.data(), count_}; }
    double delta(std::uint32_t v) const noexcept { return delta_[v]; }

private:
    void reset() noexcept {
        for (std::size_t i = 0; i < count_; ++i) {
            const std::uint32_t v = order_[i];
            sigma_[v] = 0.0;
            delta_[v] = 0.0;
            depth_[v] = -1;
        }
        count_ = 0;
    }

    std::vector<double> sigma_;
    std::vector<double> delta_;
    std::vector<std::int32_t> depth_;
    std::vector<std::uint32_t> order_;  // the queue, which is also the order of the stack
    std::size_t count_ = 0;
};

}  // namespace vf::graph

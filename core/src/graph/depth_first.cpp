#include "graph/depth_first.h"

#include <algorithm>

namespace vf::graph {

namespace {

// Discovery and low times. The counter runs across the depth-first trees of
// one call, the first vertex reached getting 1.
struct Times {
    explicit Times(std::size_t n) : discovery(n, 0), low(n, 0) {}
    void arrive(std::uint32_t u) { discovery[u] = low[u] = ++clock; }
    bool visited(std::uint32_t u) const noexcept { return discovery[u] != 0; }
    void lower(std::uint32_t u, std::uint32_t time) noexcept { low[u] = std::min(low[u], time); }

    std::vector<std::uint32_t> discovery, low;
    std::uint32_t clock = 0;
};

// A vertex of the search and how far along its row it is.
struct Frame {
    std::uint32_t u;
    std::size_t next;
    bool parent_skipped = false;
};

// The search from every vertex not reached yet, in position order, with the
// recursion kept on `stack`. For a row entry v of u that was reached already,
// revisit(frame of u, parent of u or kNone, v); when u finishes,
// finish(parent p, u, whether p is a root).
template <class Revisit, class Finish>
void search_all(const Adjacency& a, Times& t, Revisit&& revisit, Finish&& finish) {
    std::vector<Frame> stack;
    for (std::uint32_t root = 0; root < a.vertex_count(); ++root) {
        if (t.visited(root)) continue;
        t.arrive(root);
        stack.push_back({root, a.offsets[root]});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::uint32_t u = f.u;
            const std::uint32_t p = stack.size() > 1 ? stack[stack.size() - 2].u : kNone;
            if (f.next < a.offsets[u + 1]) {
                const std::uint32_t v = a.targets[f.next++];
                if (t.visited(v)) {
                    revisit(f, p, v);
                } else {
                    t.arrive(v);
                    stack.push_back({v, a.offsets[v]});  // f is not used past this point
                }
                continue;
            }
            stack.pop_back();
            if (p != kNone) finish(p, u, stack.size() == 1);
        }
    }
}

}  // namespace

std::vector<std::uint32_t> cut_vertices(const Adjacency& a) {
    const std::size_t n = a.vertex_count();
    Times t(n);
    std::vector<std::uint32_t> children(n, 0);
    std::vector<std::uint8_t> cut(n, 0);
    search_all(
        a, t,
        [&](Frame& f, std::uint32_t p, std::uint32_t v) {
            // Every entry of the parent is skipped: for articulation points a
            // second edge to the parent changes nothing.
            if (v != p) t.lower(f.u, t.discovery[v]);
        },
        [&](std::uint32_t p, std::uint32_t u, bool p_is_root) {
            t.lower(p, t.low[u]);
            ++children[p];
            if (p_is_root ? children[p] >= 2 : t.low[u] >= t.discovery[p]) cut[p] = 1;
        });
    std::vector<std::uint32_t> out;
    for (std::uint32_t v = 0; v < n; ++v)
        if (cut[v]) out.push_back(v);
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> bridges(const Adjacency& a) {
    Times t(a.vertex_count());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    search_all(
        a, t,
        [&](Frame& f, std::uint32_t p, std::uint32_t v) {
            if (v == p && !f.parent_skipped) f.parent_skipped = true;  // the tree edge itself
            else t.lower(f.u, t.discovery[v]);
        },
        [&](std::uint32_t p, std::uint32_t u, bool) {
            t.lower(p, t.low[u]);
            if (t.low[u] > t.discovery[p]) out.emplace_back(std::min(p, u), std::max(p, u));
        });
    return out;
}

}  // namespace vf::graph

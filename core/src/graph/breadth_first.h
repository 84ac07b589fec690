// Breadth-first searches over an adjacency: hop counts, eccentricities, the
// largest of them, paths, components and two-colouring. Rows are walked in
// their order and the queue is first in, first out, so every result follows
// the edge order of the rows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graph/adjacency.h"

namespace vf::graph {

// One search's working arrays, reused from search to search: reset() clears
// only what the last search reached.
class BreadthFirst {
public:
    explicit BreadthFirst(std::size_t vertex_count) : depth_(vertex_count, -1), queue_(vertex_count) {}

    // Searches from s (a position, or kNone for no search). Stops once
    // `target` (if not kNone) is taken from the queue.
    void run(const Adjacency& a, std::uint32_t s, std::uint32_t target = kNone);
    // The positions reached, in visiting order.
    std::span<const std::uint32_t> visited() const noexcept { return {queue_.data(), count_}; }
    std::int32_t depth(std::uint32_t v) const noexcept { return depth_[v]; }
    // Largest hop count reached; -1 when nothing was searched.
    std::int32_t eccentricity() const noexcept { return count_ ? depth_[queue_[count_ - 1]] : -1; }
    void reset() noexcept;

private:
    std::vector<std::int32_t> depth_;
    std::vector<std::uint32_t> queue_;
    std::size_t count_ = 0;
};

// Sources per piece when each of `sources` gets a whole search: a few pieces
// per worker, each short enough (some 2^22 visited entries) that a stop or a
// waiting caller need not wait long for it.
std::size_t search_grain(const Adjacency& a, std::size_t sources);

// Hop counts from `source`, -1 where the search does not arrive; all -1 when
// the source is kNone.
std::vector<std::int32_t> depth_map(const Adjacency& a, std::uint32_t source);

// For each entry of `sources` (a position or kNone), the largest hop count from
// it, or -1 for kNone. Each distinct source is searched once, on the worker pool.
std::vector<std::int32_t> eccentricities(const Adjacency& a, const std::vector<std::uint32_t>& sources);

// The largest eccentricity of the entries of `sources` that are not kNone; 0
// when there are none. Exact: per component, searches are spent only on
// vertices whose bounds (from the searches so far) leave room for a larger
// value.
std::int32_t largest_eccentricity(const Adjacency& a, const std::vector<std::uint32_t>& sources);

// The positions of the breadth-first path from s to t, both included (each
// vertex's parent is the first vertex that reached it); empty when t is not
// reached.
std::vector<std::uint32_t> breadth_first_path(const Adjacency& a, std::uint32_t s, std::uint32_t t);

// Components in the order of their lowest position, each listed in
// breadth-first order from that position.
std::vector<std::vector<std::uint32_t>> connected_components(const Adjacency& a);

bool is_bipartite(const Adjacency& a);

}  // namespace vf::graph

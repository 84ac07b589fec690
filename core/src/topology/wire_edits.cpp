/*
 * Builds new wires from a copy of an existing wire's edges and orientation flags, taken out of the
 * store before anything is added. The new wires name the same edges as the source; only closing
 * can bring in another one.
 */
#include "topology/wire_edits.h"

#include "topology/edge.h"
#include "topology/views.h"

namespace vf::Wire {

namespace {

struct Chain {
    std::vector<EdgeHandle> edges;
    std::vector<bool> flags;
    bool closed = false;
};

Chain read_chain(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) {
        Chain c{r.edges, r.orientations, r.closed};
        c.flags.resize(c.edges.size(), true);  // a missing flag walks forward
        return c;
    });
}

}  // namespace

WireHandle close(TopologyStore& s, WireHandle w) {
    Chain c = read_chain(s, w);
    if (c.closed || c.edges.empty()) return w;
    const auto [first_start, first_end] = Edge::vertices(s, c.edges.front());
    const auto [last_start, last_end] = Edge::vertices(s, c.edges.back());
    // A flag of false walks an edge backwards: a first edge stored as (A, B) with flag false makes
    // B the walk's start.
    const VertexHandle start = c.flags.front() ? first_start : first_end;
    const VertexHandle end = c.flags.back() ? last_end : last_start;
    const EdgeHandle closing = s.add_edge(end, start);
    // add_edge may return an existing edge stored the other way round, so the flag is read from
    // the edge itself: with end B and start A, a reused edge (A, B) gets false.
    c.flags.push_back(Edge::vertices(s, closing).first == end);
    c.edges.push_back(closing);
    return s.add_wire(std::move(c.edges), std::move(c.flags), true);
}

std::vector<WireHandle> split(TopologyStore& s, WireHandle w) {
    const Chain c = read_chain(s, w);
    std::vector<WireHandle> out;
    out.reserve(c.edges.size());
    for (std::size_t i = 0; i < c.edges.size(); ++i) out.push_back(s.add_wire({c.edges[i]}, {c.flags[i]}, false));
    return out;
}

}  // namespace vf::Wire

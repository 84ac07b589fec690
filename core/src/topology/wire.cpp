/*
 * Builds wires from vertices, points or edges, and answers questions about their shape and order.
 * A wire is a list of edges with one flag each telling whether the edge is walked from its start
 * to its end, plus a closed flag; nearly everything here depends on applying those flags.
 * Edge-based measures share one snapshot of the walk, taken under a single view and used after its
 * locks are gone, while ring measures work on the list of walked vertices.
 */
#include "topology/wire.h"

#include <cmath>
#include <string>

#include "geometry/ring_geometry.h"
#include "topology/direct_write.h"
#include "topology/edge.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/write_plan.h"
#include "utilities/errors.h"
#include "utilities/interrupt.h"

namespace vf::Wire {

WireHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices, bool closed) {
    return out_of_memory_for([&] { return "a wire of " + std::to_string(vertices.size()) + " vertices"; }, [&] {
        detail::DirectWrite w(s, kKinds<TopologyKind::Edge, TopologyKind::Wire>);
        const WireHandle h = w.ring(vertices, closed);
        w.commit();
        return h;
    });
}

WireHandle by_new_points(TopologyStore& s, const std::vector<Point3>& points, bool closed) {
    const std::size_t n = points.size();
    if (n < 2) throw KernelError("Wire requires at least 2 vertices");
    // The closed flag written below is the one returned here, not the argument, so that it agrees
    // with the edges planned for the ring.
    const RingEdges ring = ring_edges(n, closed);
    WritePlan plan;
    plan.reserve({n, ring.count, 1, 0, 0, 0, 0, 0}, ring.count);
    for (std::size_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        plan.vertex(points[i]);
    }
    // New vertices have no edges yet: each pair's edge is made, none looked for.
    std::vector<EdgeUse> uses;
    uses.reserve(ring.count);
    for_each_ring_edge(n, closed, [&](std::size_t i, std::size_t j) {
        // Vertices were planned in list order, so position i in the points is also planned vertex
        // i. Each edge is made in walking direction, hence the flag true for all of them.
        uses.push_back({plan.new_shared_edge(VertexRef::planned(static_cast<std::uint32_t>(i)),
                                             VertexRef::planned(static_cast<std::uint32_t>(j))),
                        true});
    });
    plan.wire(uses, ring.closed);
    // Freed before the write, which may be stopped: its unwinding stays short.
    std::vector<EdgeUse>().swap(uses);
    return write(s, std::move(plan)).wires[0];
}

// Flags and closedness are derived from shared vertex handles. For edges (B,A), (B,C), (A,C) the
// first is walked backwards to reach B, the second forwards to C, the third backwards to A, where
// the walk began: flags false, true, false, and closed. No edges give an empty open wire, and a
// single edge is walked forwards and left open.
WireHandle by_edges(TopologyStore& s, std::vector<EdgeHandle> edge_list) {
    const std::size_t n = edge_list.size();
    if (n == 0) return s.add_wire({}, {}, false);
    if (n == 1) return s.add_wire(std::move(edge_list), {true}, false);
    std::vector<std::pair<VertexHandle, VertexHandle>> ends;
    ends.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        interrupt::poll_every(i);
        ends.push_back(Edge::vertices(s, edge_list[i]));
    }
    std::vector<bool> flags(n);
    // The first edge has no earlier joint to follow, so the second edge decides its direction: it
    // goes forwards if its stored end is either end of the second.
    flags[0] = ends[0].second == ends[1].first || ends[0].second == ends[1].second;
    VertexHandle joint = flags[0] ? ends[0].second : ends[0].first;
    for (std::size_t i = 1; i < n; ++i) {
        // An edge that does not start at the joint is taken as walked backwards, without a test
        // that its other end meets it. Whether the chain really connects is what is_manifold
        // answers.
        flags[i] = ends[i].first == joint;
        joint = flags[i] ? ends[i].second : ends[i].first;
    }
    VertexHandle first = flags[0] ? ends[0].first : ends[0].second;
    VertexHandle last = flags[n - 1] ? ends[n - 1].second : ends[n - 1].first;
    return s.add_wire(std::move(edge_list), std::move(flags), first == last);
}

// Reversing the order alone would break the joints, so each flag is flipped too. A walk A to B to
// C over (A,B) and (C,B) has flags true, false; reversed it is (C,B), (A,B) with flags true,
// false, going C to B to A. The new wire uses the same edges.
WireHandle reverse(TopologyStore& s, WireHandle w) {
    std::vector<EdgeHandle> edge_list;
    std::vector<bool> flags;
    bool closed = false;
    // The lists are copied out here so that the shared lock is released before the new wire is
    // added.
    read_record(s, w, [&](const WireRecord& r) {
        edge_list.assign(r.edges.rbegin(), r.edges.rend());
        flags.reserve(r.orientations.size());
        for (auto it = r.orientations.rbegin(); it != r.orientations.rend(); ++it) flags.push_back(!*it);
        closed = r.closed;
        return 0;
    });
    return s.add_wire(std::move(edge_list), std::move(flags), closed);
}

std::vector<EdgeHandle> edges(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.edges; });
}

std::vector<bool> orientations(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.orientations; });
}

bool is_closed(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.closed; });
}

// A closed wire of n edges gives n vertices, since the first is not repeated at the end; an open
// one gives n + 1.
std::vector<VertexHandle> vertices(const TopologyStore& s, WireHandle w) {
    ReadView<TopologyKind::Wire, TopologyKind::Edge> view(s);
    std::vector<VertexHandle> out;
    Walk::wire_vertices(view, w, [&](VertexHandle v) { out.push_back(v); });
    return out;
}

std::vector<FaceHandle> faces(const TopologyStore& s, WireHandle w) {
    return read_record(s, w, [](const WireRecord& r) { return r.faces.to_vector(); });
}

namespace {

// Each edge of the wire as walked (its orientation flag applied), with the
// coordinates of both ends, and the closed flag.
struct WireWalk {
    // Entry i here and entry i of points describe the same edge, with the end where the walk
    // enters it first.
    std::vector<std::pair<VertexHandle, VertexHandle>> ends;
    std::vector<std::pair<Point3, Point3>> points;
    bool closed = false;
};

WireWalk walk(const TopologyStore& s, WireHandle w) {
    WireWalk out;
    // One view for the whole walk.
    ViewBelow<TopologyKind::Wire> view(s);
    const WireRecord& r = view.at(w);
    out.closed = r.closed;
    const std::size_t n = r.edges.size();
    out.ends.reserve(n);
    out.points.reserve(n);
    auto point = [&](VertexHandle v) { return view.point(v); };
    for (std::size_t i = 0; i < n; ++i) {
        const EdgeRecord& e = view.at(r.edges[i]);
        const bool forward = i < r.orientations.size() ? r.orientations[i] : true;
        const VertexHandle a = forward ? e.start : e.end, b = forward ? e.end : e.start;
        // Consecutive edges usually meet: the joint is read once.
        const Point3 pa = i > 0 && a == out.ends.back().second ? out.points.back().second : point(a);
        // Appended only after pa is known, because back() above must still mean the previous edge.
        out.ends.emplace_back(a, b);
        out.points.emplace_back(pa, point(b));
    }
    return out;
}

double walk_length(const WireWalk& walk) {
    // Negative zero leaves whatever is added to it unchanged, its own sign included. A wire
    // without edges yields -0.0, which compares equal to 0.
    double sum = -0.0;
    for (const auto& [a, b] : walk.points) sum += vec::distance(a, b);
    return sum;
}

// The angle in degrees between the way back and the way on: going straight gives 180, a
// right-angle turn 90 and doubling back 0. It does not tell left turns from right ones.
double joint_angle(const std::pair<Point3, Point3>& earlier, const std::pair<Point3, Point3>& later) {
    Point3 u1 = vec::normalize_or_zero(vec::sub(earlier.second, earlier.first));
    Point3 u2 = vec::normalize_or_zero(vec::sub(later.second, later.first));
    double d = vec::dot(u1, u2);
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos would
    // give NaN.
    d = std::min(1.0, std::max(-1.0, d));
    return (3.141592653589793 - std::acos(d)) * 57.29577951308232;
}

}  // namespace

// Joints are compared by handle, so two distinct vertices at the same point do not connect. A wire
// flagged closed must also end where it began; one of fewer than two edges is refused.
bool is_manifold(const TopologyStore& s, WireHandle w) {
    const WireWalk wk = walk(s, w);
    const std::size_t n = wk.ends.size();
    if (n < 2) return false;
    for (std::size_t i = 1; i < n; ++i)
        if (!(wk.ends[i].first == wk.ends[i - 1].second)) return false;
    return !wk.closed || wk.ends[n - 1].second == wk.ends[0].first;
}

std::optional<Point3> normal(const TopologyStore& s, WireHandle w) {
    return Ring::newell_normal(Vertex::points(s, vertices(s, w)));
}

double area(const TopologyStore& s, WireHandle w) {
    if (!is_closed(s, w)) return 0.0;
    return Ring::enclosed_area(Vertex::points(s, vertices(s, w)));
}

// Each joint of a closed wire counts once, because the vertex list does not repeat the first.
Point3 center_of_mass(const TopologyStore& s, WireHandle w) { return Ring::mean(Vertex::points(s, vertices(s, w))); }

BoundingBox bounding_box(const TopologyStore& s, WireHandle w) {
    return Ring::bounds(Vertex::points(s, vertices(s, w)));
}

std::vector<std::pair<Point3, Point3>> segments(const TopologyStore& s, WireHandle w) { return walk(s, w).points; }

double length(const TopologyStore& s, WireHandle w) { return walk_length(walk(s, w)); }

std::vector<double> interior_angles(const TopologyStore& s, WireHandle w) {
    WireWalk wk = walk(s, w);
    const std::size_t n = wk.points.size();
    std::vector<double> out;
    if (n < 2) return out;
    out.reserve(n);
    // One angle per joint: n for a closed wire (its first joint closes the ring),
    // n - 1 for an open one.
    if (wk.closed) out.push_back(joint_angle(wk.points[n - 1], wk.points[0]));
    for (std::size_t i = 1; i < n; ++i) out.push_back(joint_angle(wk.points[i - 1], wk.points[i]));
    return out;
}

// How far the walk turns at each joint, in the order of interior_angles: 90 at every corner of a
// square, 0 where it goes straight on.
std::vector<double> exterior_angles(const TopologyStore& s, WireHandle w) {
    std::vector<double> out = interior_angles(s, w);
    for (double& a : out) a = 180.0 - a;
    return out;
}

bool is_planar(const TopologyStore& s, WireHandle w) {
    std::vector<Point3> p = Vertex::points(s, vertices(s, w));
    if (p.size() < 4) return true;
    const Point3 e1 = vec::sub(p[1], p[0]), e2 = vec::sub(p[2], p[0]);
    Point3 n = vec::cross(e1, e2);
    // Far from the origin the coordinates' rounding alone can lift the first
    // three points off a line, or a later one off their plane: both fixed
    // thresholds grow with the coordinates' magnitude, the second also with
    // how much a narrow first triangle turns its normal by that rounding.
    const double m = std::max(Ring::magnitude(p[0]), std::max(Ring::magnitude(p[1]), Ring::magnitude(p[2])));
    // The perimeter of the first triangle; the length of n is twice its area, so sides / len grows
    // as the triangle gets narrower.
    const double sides = vec::length(e1) + vec::length(e2) + vec::distance(p[2], p[1]);
    const double collinear = std::max(1e-10, Ring::kRoundingPerMagnitude * m * sides);
    const double len2 = vec::length_squared(n);
    if (len2 < collinear * collinear) return true;
    const double len = std::sqrt(len2);
    Point3 unit = vec::scale(n, 1.0 / len);
    for (std::size_t i = 3; i < p.size(); ++i) {
        const Point3 d = vec::sub(p[i], p[0]);
        const double off = std::fabs(vec::dot(d, unit));
        // Points within the fixed threshold are settled here, before the costlier slack is worked
        // out.
        if (!(off > 1e-10)) continue;
        // With legs (1,0,0) and (0,1,0) sides is about 3.41 and len 1, so a point at distance 1
        // gets about 4.4. With (1,0,0) and (1,0.01,0) len drops to 0.01 and the same distance gets
        // about 202.
        const double leverage = 1.0 + vec::length(d) * sides / len;
        if (off > Ring::plane_slack(std::max(m, Ring::magnitude(p[i])), leverage)) return false;
    }
    return true;
}

namespace {

// The walked ends of the first and of the last edge, read in one hold.
std::optional<std::pair<VertexHandle, VertexHandle>> walk_extremes(const TopologyStore& s, WireHandle w) {
    ReadView<TopologyKind::Wire, TopologyKind::Edge> view(s);
    const WireRecord& r = view.at(w);
    if (r.edges.empty()) return std::nullopt;
    const EdgeRecord& first = view.at(r.edges.front());
    const EdgeRecord& last = view.at(r.edges.back());
    bool first_forward = r.orientations.empty() ? true : r.orientations.front();
    // With fewer flags than edges the last edge has none of its own and is walked forwards; back()
    // would be the flag of an earlier edge.
    bool last_forward = r.orientations.size() < r.edges.size() ? true : r.orientations.back();
    return std::make_pair(first_forward ? first.start : first.end, last_forward ? last.end : last.start);
}

}  // namespace

std::optional<VertexHandle> start_vertex(const TopologyStore& s, WireHandle w) {
    auto ends = walk_extremes(s, w);
    if (!ends) return std::nullopt;
    return ends->first;
}

std::optional<VertexHandle> end_vertex(const TopologyStore& s, WireHandle w) {
    auto ends = walk_extremes(s, w);
    if (!ends) return std::nullopt;
    return ends->second;
}

// Finds the point at a fraction u of the wire's length and adds a new vertex there. With segments
// of length 3 and 1, u = 0.875 gives target 3.5: the first ends at 3, so the point lies halfway
// along the second. Values outside 0 to 1 are clamped, and an empty wire gives a vertex at the
// origin.
VertexHandle vertex_by_parameter(TopologyStore& s, WireHandle w, double u) {
    WireWalk wk = walk(s, w);
    if (wk.points.empty()) return s.add_vertex(0.0, 0.0, 0.0);
    const double total = walk_length(wk);
    // Written out so that a NaN parameter stays NaN and reaches no edge.
    const double clamped = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
    const double target = clamped * total;
    double c = 0.0;
    for (const auto& [a, b] : wk.points) {
        const double seg = vec::distance(a, b);
        // A target exactly on a joint is met by the earlier segment, with t = 1.
        if (c + seg >= target) {
            // A segment of almost no length gives its first point, avoiding a division by nearly
            // zero.
            const double t = seg > 1e-10 ? (target - c) / seg : 0.0;
            Point3 p = vec::add(a, vec::scale(vec::sub(b, a), t));
            return s.add_vertex(p.x, p.y, p.z);
        }
        c = c + seg;
    }
    // A NaN target fails every comparison above and ends here, with the wire's existing last
    // vertex instead of a new one. For finite lengths u = 1 still stops in the loop, since c adds
    // up the same distances in the same order as total.
    return wk.ends.back().second;
}

}  // namespace vf::Wire

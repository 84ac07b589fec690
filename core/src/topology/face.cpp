/*
 * Builds faces, walks their boundaries and neighbours, and measures them. For the measures,
 * read_rings flattens the corners of the face's wires into a Rings, outer wire first, and the ring
 * formulas work on that. Area, centre, bounds and containment first ask large_geometry and flatten
 * the face only when it gives nothing. Normals are kept in the record's normal_cache, which the
 * const queries fill. The store overloads of the measures share one Rings per thread, overwritten
 * by the next face read into it.
 */
#include "topology/face.h"

#include <algorithm>

#include "geometry/ring_geometry.h"
#include "topology/direct_write.h"
#include "topology/edge.h"
#include "topology/face_geometry.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/wire.h"
#include "utilities/interrupt.h"

namespace vf::Face {

FaceHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices) {
    // The wire Wire::by_vertices makes and the face over it, in one write.
    detail::DirectWrite w(s, kKinds<TopologyKind::Edge, TopologyKind::Wire, TopologyKind::Face>);
    // The ring's edges and wire are made before the face that refers to them. If either step
    // throws, commit() is not reached and the destructor of w removes what was made.
    const FaceHandle f = w.face(w.ring(vertices, true), {});
    w.commit();
    return f;
}

FaceHandle flip(TopologyStore& s, FaceHandle f) {
    WireHandle outer = outer_wire(s, f);
    std::vector<WireHandle> inner = internal_boundaries(s, f);
    // The holes are reversed along with the outer wire, so their winding relative to it is kept.
    // The handles were copied out beforehand, so no read is open while the new wires are written.
    WireHandle flipped_outer = Wire::reverse(s, outer);
    std::vector<WireHandle> flipped_inner;
    flipped_inner.reserve(inner.size());
    for (WireHandle w : inner) flipped_inner.push_back(Wire::reverse(s, w));
    return s.add_face(flipped_outer, std::move(flipped_inner));
}

FaceHandle add_internal_boundaries(TopologyStore& s, FaceHandle f, const std::vector<WireHandle>& holes) {
    // The outer and inner wires are copied in one read, so they belong to the same state of the
    // face. The new holes follow the existing ones, and a wire already among them is not filtered
    // out. The result is another face; f is not edited.
    auto [outer, inner] =
        read_record(s, f, [](const FaceRecord& r) { return std::make_pair(r.outer_wire, r.inner_wires); });
    inner.insert(inner.end(), holes.begin(), holes.end());
    return s.add_face(outer, std::move(inner));
}

WireHandle outer_wire(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.outer_wire; });
}

std::vector<WireHandle> wires(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return outer_and_inner(r.outer_wire, r.inner_wires); });
}

std::vector<WireHandle> internal_boundaries(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.inner_wires; });
}

std::vector<EdgeHandle> edges(const TopologyStore& s, FaceHandle f) {
    // Wire records hold the edge handles, so the edges table itself need not be locked. Listing
    // vertices does need it, because they are read from the edge records.
    ReadView<TopologyKind::Face, TopologyKind::Wire> view(s);
    return Walk::all<TopologyKind::Edge>(view, f);
}

std::vector<VertexHandle> vertices(const TopologyStore& s, FaceHandle f) {
    ReadView<TopologyKind::Face, TopologyKind::Wire, TopologyKind::Edge> view(s);
    return Walk::distinct<TopologyKind::Vertex>(view, f);
}

std::vector<ShellHandle> shells(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.shells.to_vector(); });
}

std::vector<CellHandle> cells(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.cells.to_vector(); });
}

std::vector<EdgeHandle> distinct_edges(const TopologyStore& s, FaceHandle f) {
    ReadView<TopologyKind::Face, TopologyKind::Wire> view(s);
    return Walk::distinct<TopologyKind::Edge>(view, f);
}

std::vector<FaceHandle> adjacent_faces(const TopologyStore& s, FaceHandle f) {
    // One walk under the faces, wires and edges locks, taken shared in the store's
    // order: this runs once per face over whole meshes.
    std::vector<FaceHandle> out;
    // An edge the boundary meets twice has its face list scanned once.
    FlatHashSet<EdgeHandle> seen_edges;
    FlatHashSet<FaceHandle> seen_faces;
    // f is in the face list of its own edges; marking it as seen keeps it out of the result. A
    // neighbour across three edges is likewise listed once.
    seen_faces.insert(f);
    ReadView<TopologyKind::Face, TopologyKind::Wire, TopologyKind::Edge> view(s);
    Walk::below<TopologyKind::Edge>(view, f, [&](EdgeHandle e) {
        if (!seen_edges.insert(e)) return;
        for (FaceHandle other : view.at(e).faces)
            if (seen_faces.insert(other)) out.push_back(other);
    });
    return out;
}

std::vector<EdgeHandle> shared_edges(const TopologyStore& s, FaceHandle a, FaceHandle b) {
    // Turning the list into a set drops edges that a boundary uses twice. Each face is read under
    // its own hold.
    auto edge_set = [&](FaceHandle f) {
        std::vector<EdgeHandle> list = edges(s, f);
        FlatHashSet<EdgeHandle> set(list.size());
        for (EdgeHandle e : list) set.insert(e);
        return set;
    };
    FlatHashSet<EdgeHandle> set_a = edge_set(a), set_b = edge_set(b);
    // Walking the smaller set means fewer lookups: for 4 edges against 1000 it makes 4. The result
    // comes in the order for_each visits that set, so it may change with which face is smaller.
    const bool a_smaller = set_a.size() <= set_b.size();
    const FlatHashSet<EdgeHandle>& walk = a_smaller ? set_a : set_b;
    const FlatHashSet<EdgeHandle>& other = a_smaller ? set_b : set_a;
    std::vector<EdgeHandle> out;
    walk.for_each([&](EdgeHandle e) {
        if (other.contains(e)) out.push_back(e);
    });
    return out;
}

void read_rings(Below<TopologyKind::Face> v, FaceHandle f, Rings& out) {
    // out may still hold another face's rings, so its lists are emptied before anything is
    // appended.
    out.vertices.clear();
    out.points.clear();
    out.ring_end.clear();
    out.closed.clear();
    out.distinct_vertices.clear();
    out.distinct.clear();
    Walk::face_wires(v, f, [&](WireHandle w) {
        Walk::wire_vertices(v, w, [&](VertexHandle x) {
            out.vertices.push_back(x);
            out.points.push_back(v.point(x));
        });
        // Marks one past the ring's last corner in the flat lists: a four-cornered outer wire with
        // a triangular hole gives 4, then 7.
        out.ring_end.push_back(static_cast<std::uint32_t>(out.vertices.size()));
        out.closed.push_back(v.at(w).closed ? 1 : 0);
    });
    // Face::vertices order: each vertex at its first corner.
    out.distinct_vertices = out.vertices;
    out.seen.keep_first(out.distinct_vertices);
    // Equal sizes mean that no vertex repeats, so the points can be copied whole without matching.
    if (out.distinct_vertices.size() == out.vertices.size()) {
        out.distinct = out.points;
        return;
    }
    // The distinct vertices keep the order of their first corners, so one pass with a single
    // cursor finds their points. For corners A B C A D the cursor waits for D at the second A,
    // skips that corner, and takes D's point next.
    std::size_t k = 0;
    interrupt::for_polling(out.vertices.size(), [&](std::size_t i) {
        if (k < out.distinct_vertices.size() && out.vertices[i] == out.distinct_vertices[k]) {
            out.distinct.push_back(out.points[i]);
            ++k;
        }
    });
}

Rings rings(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    Rings out;
    read_rings(v, f, out);
    return out;
}

namespace {

// An open ring encloses nothing and counts as 0, whether it is the outer ring or a hole.
double ring_area(const Rings& r, std::size_t i) { return r.ring_closed(i) ? Ring::enclosed_area(r.ring(i)) : 0.0; }

// Room for one face's rings, kept by the thread from call to call: the
// measures of a single face read into it and are done with it before they return.
Rings& scratch() {
    thread_local Rings rings VF_FAST_TLS;
    return rings;
}

// The cache can be filled through a const record, so reading calls may store the normal. A missing
// normal is not stored, so a face without one is computed again on the next request.
std::optional<Point3> published(const FaceRecord& record, std::optional<Point3> n) {
    if (n) record.normal_cache.publish(*n);
    return n;
}

}  // namespace

double area(const Rings& r) {
    if (r.size() == 0) return 0.0;
    // Negative zero leaves the sum's sign alone: -0.0 + -0.0 stays -0.0, while 0.0 + -0.0 would
    // give 0.0. An outer area of 10 with holes of 2 and 1 gives 7; the difference is not clamped
    // at 0.
    double holes = -0.0;
    for (std::size_t i = 1; i < r.size(); ++i) holes += ring_area(r, i);
    return ring_area(r, 0) - holes;
}

// The average of the corner positions, not an area-weighted centroid. Corners of holes count too,
// and a vertex met several times counts once.
Point3 center_of_mass(const Rings& r) { return Ring::mean(r.distinct); }

// r must already hold the rings of f, which is not checked. It is used only when the cache is
// empty, and then only its outer ring.
std::optional<Point3> normal(Below<TopologyKind::Face> v, FaceHandle f, const Rings& r) {
    const FaceRecord& record = v.at(f);
    if (std::optional<Point3> n = record.normal_cache.get()) return n;
    return published(record, Ring::newell_normal(r.ring(0)));
}

std::optional<Point3> normal(const TopologyStore& s, FaceHandle f, const Rings& r) {
    ViewBelow<TopologyKind::Face> v(s);
    return normal(v, f, r);
}

// For callers without a Rings: walks just the outer wire, since holes take no part in the normal,
// and only after the cache has had its chance to answer.
std::optional<Point3> normal(Below<TopologyKind::Face> v, FaceHandle f) {
    const FaceRecord& record = v.at(f);
    if (std::optional<Point3> n = record.normal_cache.get()) return n;
    std::vector<Point3> outer;
    Walk::wire_vertices(v, record.outer_wire, [&](VertexHandle x) { outer.push_back(v.point(x)); });
    return published(record, Ring::newell_normal(outer));
}

std::optional<Point3> normal(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    return normal(v, f);
}

// When large_geometry answers, r is left as it was, so a caller must not expect to find this
// face's rings in it afterwards.
double area(Below<TopologyKind::Face> v, FaceHandle f, Rings& r) {
    if (auto g = large_geometry(v, f)) return g->area;
    read_rings(v, f, r);
    return area(r);
}

Point3 center_of_mass(Below<TopologyKind::Face> v, FaceHandle f, Rings& r) {
    if (auto g = large_geometry(v, f)) return g->centre;
    read_rings(v, f, r);
    return center_of_mass(r);
}

double area(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    return area(v, f, scratch());
}

Point3 center_of_mass(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    return center_of_mass(v, f, scratch());
}

BoundingBox bounding_box(const TopologyStore& s, FaceHandle f) {
    ViewBelow<TopologyKind::Face> v(s);
    if (auto g = large_geometry(v, f)) return g->bounds;
    Rings& r = scratch();
    read_rings(v, f, r);
    // Repeated corners cannot widen a box, so the distinct points are enough.
    return Ring::bounds(r.distinct);
}

bool contains_point(const TopologyStore& s, FaceHandle f, Point3 p) {
    ViewBelow<TopologyKind::Face> v(s);
    if (auto g = large_geometry(v, f)) return g->contains(p);
    Rings& r = scratch();
    read_rings(v, f, r);
    // The overloads taking r only read it, so the rings loaded above stay valid for the
    // containment test.
    std::optional<Point3> n = normal(v, f, r);
    // Without a normal there is no plane to test in, so a degenerate face contains no point here.
    if (!n) return false;
    return rings_contain(Ring::PlaneFrame::make(center_of_mass(r), *n), r, *n, p);
}

}  // namespace vf::Face

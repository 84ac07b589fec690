#include "topology/face.h"

#include <algorithm>

#include "geometry/ring_geometry.h"
#include "topology/edge.h"
#include "topology/face_geometry.h"
#include "topology/vertex.h"
#include "topology/walks.h"
#include "topology/wire.h"

namespace vf::Face {

FaceHandle by_vertices(TopologyStore& s, std::vector<VertexHandle> vertices) {
    return s.add_face(Wire::by_vertices(s, std::move(vertices), true), {});
}

FaceHandle flip(TopologyStore& s, FaceHandle f) {
    WireHandle outer = outer_wire(s, f);
    std::vector<WireHandle> inner = internal_boundaries(s, f);
    WireHandle flipped_outer = Wire::reverse(s, outer);
    std::vector<WireHandle> flipped_inner;
    flipped_inner.reserve(inner.size());
    for (WireHandle w : inner) flipped_inner.push_back(Wire::reverse(s, w));
    return s.add_face(flipped_outer, std::move(flipped_inner));
}

FaceHandle add_internal_boundaries(TopologyStore& s, FaceHandle f, const std::vector<WireHandle>& holes) {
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
    FlatHashSet<EdgeHandle> seen_edges;
    FlatHashSet<FaceHandle> seen_faces;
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
    auto edge_set = [&](FaceHandle f) {
        std::vector<EdgeHandle> list = edges(s, f);
        FlatHashSet<EdgeHandle> set(list.size());
        for (EdgeHandle e : list) set.insert(e);
        return set;
    };
    FlatHashSet<EdgeHandle> set_a = edge_set(a), set_b = edge_set(b);
    const bool a_smaller = set_a.size() <= set_b.size();
    const FlatHashSet<EdgeHandle>& walk = a_smaller ? set_a : set_b;
    const FlatHashSet<EdgeHandle>& other = a_smaller ? set_b : set_a;
    std::vector<EdgeHandle> out;
    walk.for_each([&](EdgeHandle e) {
        if (other.contains(e)) out.push_back(e);
    });
    return out;
}

namespace {

// First sightings of vertices that have all been read from the store (so
// each index names one record): a bit per index when the indices lie close
// together, as the vertices of one face mostly do, else a hash set.
class SeenVertices {
public:
    explicit SeenVertices(const std::vector<VertexHandle>& all) : hashed_(0) {
        if (all.empty()) return;
        std::uint32_t lowest = all[0].index, highest = all[0].index;
        for (VertexHandle v : all) {
            lowest = std::min(lowest, v.index);
            highest = std::max(highest, v.index);
        }
        const std::uint64_t span = std::uint64_t(highest) - lowest + 1;
        if (span <= 64 * std::uint64_t(all.size())) {
            base_ = lowest;
            bits_.assign(static_cast<std::size_t>((span + 63) / 64), 0);
        } else {
            hashed_ = FlatHashSet<VertexHandle>(all.size());
        }
    }
    bool insert(VertexHandle v) {
        if (bits_.empty()) return hashed_.insert(v);
        const std::uint32_t i = v.index - base_;
        std::uint64_t& word = bits_[i / 64];
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        const bool fresh = (word & bit) == 0;
        word |= bit;
        return fresh;
    }

private:
    std::uint32_t base_ = 0;
    std::vector<std::uint64_t> bits_;
    FlatHashSet<VertexHandle> hashed_;
};

}  // namespace

Rings rings(const TopologyStore& s, FaceHandle f) {
    Rings out;
    std::vector<VertexHandle> all;
    for (WireHandle w : wires(s, f)) {
        out.closed.push_back(Wire::is_closed(s, w));
        out.vertices.push_back(Wire::vertices(s, w));
        all.insert(all.end(), out.vertices.back().begin(), out.vertices.back().end());
    }
    std::vector<Point3> p = Vertex::points(s, all);
    SeenVertices seen(all);
    out.distinct.reserve(all.size());
    std::size_t k = 0;
    for (const auto& ring : out.vertices) {
        auto& ring_points = out.points.emplace_back();
        ring_points.reserve(ring.size());
        for (VertexHandle v : ring) {
            ring_points.push_back(p[k]);
            if (seen.insert(v)) out.distinct.push_back(p[k]);
            ++k;
        }
    }
    return out;
}

namespace {

double ring_area(const Rings& r, std::size_t i) { return r.closed[i] ? Ring::enclosed_area(r.points[i]) : 0.0; }

// The cached normal, else compute() published in the record (readers may
// fill the cache under a shared view).
template <class Compute>
std::optional<Point3> cached_normal(const TopologyStore& s, FaceHandle f, Compute compute) {
    std::optional<Point3> cached = read_record(s, f, [](const FaceRecord& r) { return r.normal_cache.get(); });
    if (cached) return cached;
    std::optional<Point3> n = compute();
    if (n) read_record(s, f, [&](const FaceRecord& r) { return r.normal_cache.publish(*n), 0; });
    return n;
}

}  // namespace

double area(const Rings& r) {
    if (r.points.empty()) return 0.0;
    double holes = -0.0;
    for (std::size_t i = 1; i < r.points.size(); ++i) holes += ring_area(r, i);
    return ring_area(r, 0) - holes;
}

Point3 center_of_mass(const Rings& r) { return Ring::mean(r.distinct); }

std::optional<Point3> normal(const TopologyStore& s, FaceHandle f, const Rings& r) {
    return cached_normal(s, f, [&] { return Ring::newell_normal(r.points.at(0)); });
}

std::optional<Point3> normal(const TopologyStore& s, FaceHandle f) {
    return cached_normal(s, f, [&] { return Wire::normal(s, outer_wire(s, f)); });
}

double area(const TopologyStore& s, FaceHandle f) {
    if (auto g = large_geometry(s, f)) return g->area;
    return area(rings(s, f));
}

Point3 center_of_mass(const TopologyStore& s, FaceHandle f) {
    if (auto g = large_geometry(s, f)) return g->centre;
    return center_of_mass(rings(s, f));
}

BoundingBox bounding_box(const TopologyStore& s, FaceHandle f) {
    if (auto g = large_geometry(s, f)) return g->bounds;
    return Ring::bounds(rings(s, f).distinct);
}

bool contains_point(const TopologyStore& s, FaceHandle f, Point3 p) {
    if (auto g = large_geometry(s, f)) return g->contains(p);
    Rings r = rings(s, f);
    std::optional<Point3> n = normal(s, f, r);
    if (!n) return false;
    return rings_contain(Ring::PlaneFrame::make(center_of_mass(r), *n), r, *n, p);
}

}  // namespace vf::Face

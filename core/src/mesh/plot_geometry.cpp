/*
 * Flattens a topology entity into plain coordinates for plotting and, separately, thins out lists
 * of points. gather() picks a path by kind: edges and wires go through add_edges(), while faces,
 * shells and cells go through add_face(), which uses add_edges() for the outline. All of them
 * append to one PlotGeometry, so the order of calls is the order of the output. Points shared by
 * several edges or faces stay repeated there; distinct_points() is the pass that drops repeats,
 * and gather() does not run it.
 */
#include "mesh/plot_geometry.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "mesh/triangulate.h"
#include "topology/cell.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/vertex.h"
#include "topology/wire.h"
#include "utilities/flat_hash.h"

namespace vf::PlotGather {
namespace {

void add_edges(const TopologyStore& s, const std::vector<EdgeHandle>& edges, PlotGeometry& g, bool with_points) {
    std::vector<VertexHandle> ends;
    ends.reserve(2 * edges.size());
    for (EdgeHandle e : edges) {
        auto [a, b] = Edge::vertices(s, e);
        ends.push_back(a);
        ends.push_back(b);
    }
    // All ends are looked up in one call; the ends of edge k are then at 2k and 2k + 1, which the
    // loop's step of two relies on.
    const std::vector<Point3> p = Vertex::points(s, ends);
    for (std::size_t i = 0; i < p.size(); i += 2) {
        g.segments.emplace_back(p[i], p[i + 1]);
        if (with_points) {
            g.points.push_back(p[i]);
            g.points.push_back(p[i + 1]);
        }
    }
}

void add_face(const TopologyStore& s, FaceHandle f, PlotGeometry& g) {
    // No points from the edges here: the corners are added once from the face's vertices below,
    // and passing true would add both ends of each edge as well.
    add_edges(s, Face::edges(s, f), g, false);
    const std::vector<Point3> corners = Vertex::points(s, Face::vertices(s, f));
    g.points.insert(g.points.end(), corners.begin(), corners.end());
    const FaceTriangulation t = triangulate_face(s, f);
    for (const polygon::Corner& c : t.triangles) g.triangles.push_back({t.points[c[0]], t.points[c[1]], t.points[c[2]]});
}

void add_faces(const TopologyStore& s, const std::vector<FaceHandle>& faces, PlotGeometry& g) {
    for (FaceHandle f : faces) add_face(s, f, g);
}

// A grid cell of the distinct-point search, by the floored coordinates
// divided by the cell size (kept as doubles, so no range can overflow).
struct CellKey {
    double x, y, z;
    // Compares by value while the hash below reads the bits, so 0.0 and -0.0 would be equal keys
    // with different hashes; keys must therefore never hold -0.0.
    friend bool operator==(const CellKey&, const CellKey&) = default;
};
struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const noexcept {
        std::uint64_t h = mix_hash(std::bit_cast<std::uint64_t>(k.x));
        h = mix_hash(h ^ std::bit_cast<std::uint64_t>(k.y));
        return static_cast<std::size_t>(mix_hash(h ^ std::bit_cast<std::uint64_t>(k.z)));
    }
};

}  // namespace

PlotGeometry gather(const TopologyStore& s, AnyHandle h) {
    using K = TopologyKind;
    PlotGeometry g;
    switch (h.kind) {
        case K::Vertex: g.points.push_back(Vertex::point(s, h.as<K::Vertex>())); break;
        case K::Edge: add_edges(s, {h.as<K::Edge>()}, g, true); break;
        case K::Wire: add_edges(s, Wire::edges(s, h.as<K::Wire>()), g, true); break;
        case K::Face: add_face(s, h.as<K::Face>(), g); break;
        case K::Shell: add_faces(s, Shell::faces(s, h.as<K::Shell>()), g); break;
        case K::Cell: add_faces(s, Cell::faces(s, h.as<K::Cell>()), g); break;
        default: throw KernelError("Unsupported topology type for Show");
    }
    return g;
}

std::vector<Point3> distinct_points(const std::vector<Point3>& points, double tolerance) {
    // Written as a negation so that a NaN tolerance returns here too.
    if (!(tolerance > 0)) return points;  // no difference is below it
    // Cells twice the tolerance wide: two points closer than the tolerance on
    // an axis lie in the same or neighbouring cells on it, rounding included.
    const double size = 2 * tolerance;
    auto cell_of = [size](double v) { return std::floor(v / size) + 0.0; };  // + 0.0: no -0.0 key
    std::vector<Point3> kept;
    std::vector<std::int64_t> next;  // per kept point: the previous kept point of its cell, or -1
    FlatHashMap<CellKey, std::int64_t, CellKeyHash> heads;
    auto near = [&](const Point3& p, const Point3& q) {
        return std::fabs(p.x - q.x) < tolerance && std::fabs(p.y - q.y) < tolerance &&
               std::fabs(p.z - q.z) < tolerance;
    };
    for (const Point3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            // Differences with NaN or infinity are never below the tolerance.
            next.push_back(-1);
            // Goes into both lists although no cell leads to it: next must stay as long as kept,
            // since both share one index.
            kept.push_back(p);
            continue;
        }
        const CellKey c{cell_of(p.x), cell_of(p.y), cell_of(p.z)};
        bool seen = false;
        // Looks through the 27 cells around p. With tolerance 0.5 the cells are 1 wide: 0.9 and
        // 1.2 fall in cells 0 and 1, yet are near each other.
        for (int dx = -1; dx <= 1 && !seen; ++dx)
            for (int dy = -1; dy <= 1 && !seen; ++dy)
                for (int dz = -1; dz <= 1 && !seen; ++dz) {
                    const std::int64_t* head = heads.find({c.x + dx, c.y + dy, c.z + dz});
                    for (std::int64_t k = head ? *head : -1; k >= 0 && !seen; k = next[k]) seen = near(p, kept[k]);
                }
        // Only kept points count, so the input order matters: with tolerance 1, of x = 0, 0.6 and
        // 1.2 the second is dropped and the third stays, being 1.2 from the first.
        if (seen) continue;
        const std::int64_t* head = heads.find(c);
        // Puts p at the front of its cell's chain. The old head must be read before it is
        // replaced, and kept.size() is p's index only until p is pushed.
        next.push_back(head ? *head : -1);
        heads.insert_or_assign(c, static_cast<std::int64_t>(kept.size()));
        kept.push_back(p);
    }
    return kept;
}

}  // namespace vf::PlotGather

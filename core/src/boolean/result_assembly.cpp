#include "boolean/result_assembly.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "utilities/flat_hash.h"
#include "topology/shell.h"
#include "topology/wire.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

constexpr std::uint32_t kNone = 0xffffffffu;

// Points hashed by a grid much coarser than the search distance, so a search
// looks at one cell, rarely two per axis. Each cell chains its points.
class PointGrid {
public:
    PointGrid(double cell, std::size_t expected) : cell_(cell), heads_(expected) { next_.reserve(expected); }

    // Calls f(index) for every stored point whose cell meets the box p +- r.
    template <class F>
    void near(Point3 p, double r, const F& f) const {
        const auto lo = key3({p.x - r, p.y - r, p.z - r});
        const auto hi = key3({p.x + r, p.y + r, p.z + r});
        for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
            for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
                for (std::int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const std::uint32_t* head = heads_.find(hash3(x, y, z));
                    for (std::uint32_t i = head ? *head : kNone; i != kNone; i = next_[i]) f(i);
                }
    }
    // Cells of the box from a to b, counted before a search over it.
    double cells_in(Point3 a, Point3 b) const {
        const auto lo = key3(a), hi = key3(b);
        return double(hi[0] - lo[0] + 1) * double(hi[1] - lo[1] + 1) * double(hi[2] - lo[2] + 1);
    }
    void add(std::uint32_t index, Point3 p) {
        const auto k = key3(p);
        const std::uint64_t h = hash3(k[0], k[1], k[2]);
        if (next_.size() <= index) next_.resize(index + 1, kNone);
        const std::uint32_t* head = heads_.find(h);
        next_[index] = head ? *head : kNone;
        heads_.insert_or_assign(h, index);
    }

private:
    std::array<std::int64_t, 3> key3(Point3 p) const {
        auto k = [&](double v) {
            const double c = std::floor(v / cell_);
            return static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
        };
        return {k(p.x), k(p.y), k(p.z)};
    }
    static std::uint64_t hash3(std::int64_t x, std::int64_t y, std::int64_t z) {
        return mix_hash(static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL ^
                        mix_hash(static_cast<std::uint64_t>(y) + mix_hash(static_cast<std::uint64_t>(z))));
    }
    struct IdentityHash {
        std::size_t operator()(std::uint64_t k) const noexcept { return static_cast<std::size_t>(k); }
    };
    double cell_;
    FlatHashMap<std::uint64_t, std::uint32_t, IdentityHash> heads_;
    std::vector<std::uint32_t> next_;
};

std::uint64_t directed(std::uint32_t a, std::uint32_t b) noexcept { return std::uint64_t(a) << 32 | b; }

// Directed edges of all faces, to size the maps over them.
std::size_t edge_count(const WeldedFaces& w) {
    std::size_t n = 0;
    for (const auto& ring : w.faces) n += ring.size();
    return n;
}

// Consecutive repeats (the closing pair included) removed.
std::vector<std::uint32_t> without_repeats(std::vector<std::uint32_t> ring) {
    auto end = std::unique(ring.begin(), ring.end());
    ring.erase(end, ring.end());
    while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    return ring;
}

// Corners that all lie within the weld distance of one line: a sliver whose
// edges would only double the edges of its neighbours.
bool is_flat(const std::vector<Point3>& ring) {
    std::size_t far = 0;
    for (std::size_t i = 1; i < ring.size(); ++i)
        if (vec::distance(ring[i], ring[0]) > vec::distance(ring[far], ring[0])) far = i;
    const Point3 d = vec::sub(ring[far], ring[0]);
    const double len = vec::length(d);
    if (!(len > kWeldDistance)) return true;
    for (const Point3& p : ring)
        if (vec::length(vec::cross(vec::sub(p, ring[0]), d)) / len > kWeldDistance) return false;
    return true;
}

// Inserts into each edge that no other face walks the other way the welded
// corners lying on it, in order along the edge.
void split_open_edges(WeldedFaces& w) {
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> uses(edge_count(w));
    for (const auto& ring : w.faces)
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint64_t k = directed(ring[i], ring[(i + 1) % ring.size()]);
            const std::uint32_t* n = uses.find(k);
            uses.insert_or_assign(k, n ? *n + 1 : 1);
        }
    auto open = [&](std::uint32_t a, std::uint32_t b) { return uses.find(directed(b, a)) == nullptr; };

    std::vector<std::uint32_t> corners;  // ends of open edges
    double length_sum = 0.0;
    std::size_t open_count = 0;
    {
        FlatHashSet<std::uint64_t, PairHash> seen;
        for (const auto& ring : w.faces)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
                if (!open(a, b)) continue;
                ++open_count;
                length_sum += vec::distance(w.points[a], w.points[b]);
                for (std::uint32_t v : {a, b})
                    if (seen.insert(v)) corners.push_back(v);
            }
    }
    if (open_count == 0) return;
    const double cell = std::max(length_sum / double(open_count), 1e-6);
    PointGrid grid(cell, corners.size());
    for (std::uint32_t v : corners) grid.add(v, w.points[v]);

    const double tol2 = kWeldDistance * kWeldDistance;
    // Each ring is rewritten from shared reads alone: rings side by side.
    constexpr std::size_t kRingsPerTask = 256;
    parallel::for_each_in_pieces(w.faces.size(), kRingsPerTask, [&](std::size_t f) {
        auto& ring = w.faces[f];
        bool any_open = false;
        for (std::size_t i = 0; i < ring.size() && !any_open; ++i) any_open = open(ring[i], ring[(i + 1) % ring.size()]);
        if (!any_open) return;  // nothing to insert; the ring has no repeats
        std::vector<std::uint32_t> out;
        out.reserve(ring.size());
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
            out.push_back(a);
            if (!open(a, b)) continue;
            const Point3 pa = w.points[a], pb = w.points[b];
            const Point3 d = vec::sub(pb, pa);
            const double len2 = vec::length_squared(d);
            if (!(len2 > 0.0)) continue;
            std::vector<std::pair<double, std::uint32_t>> on_edge;
            auto test = [&](std::uint32_t v) {
                if (v == a || v == b) return;
                const Point3 pv = w.points[v];
                const double t = vec::dot(vec::sub(pv, pa), d) / len2;
                if (!(t > 0.0 && t < 1.0)) return;
                if (vec::length_squared(vec::sub(pv, vec::add(pa, vec::scale(d, t)))) > tol2) return;
                on_edge.emplace_back(t, v);
            };
            const Point3 lo{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::min(pa.z, pb.z)};
            const Point3 hi{std::max(pa.x, pb.x), std::max(pa.y, pb.y), std::max(pa.z, pb.z)};
            if (grid.cells_in(lo, hi) > double(corners.size())) {
                for (std::uint32_t v : corners) test(v);
            } else {
                const Point3 mid = vec::scale(vec::add(lo, hi), 0.5);
                const double r = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) * 0.5 + kWeldDistance;
                grid.near(mid, r, test);
            }
            std::sort(on_edge.begin(), on_edge.end());
            for (const auto& [t, v] : on_edge)
                if (out.back() != v) out.push_back(v);
        }
        ring = without_repeats(std::move(out));
    });
}

// Removes back-and-forth steps (x, y, x) left where two joined rings met
// along more than one edge.
void remove_spikes(std::vector<std::uint32_t>& ring) {
    bool changed = true;
    while (changed && ring.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < ring.size() && ring.size() >= 3; ++i) {
            const std::size_t n = ring.size();
            if (ring[i] != ring[(i + 2) % n]) continue;
            // Drop the tip and one copy of its base.
            const std::size_t tip = (i + 1) % n, base = (i + 2) % n;
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(std::max(tip, base)));
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(std::min(tip, base)));
            changed = true;
        }
    }
}

// Pieces cut from one face by planes that turned out not to matter on both
// sides are joined again across their shared edges (groups of a size that
// keeps the pairwise search cheap).
void join_pieces(WeldedFaces& w) {
    constexpr std::size_t kMaxGroup = 64;
    std::vector<std::uint32_t> order(w.faces.size());
    std::iota(order.begin(), order.end(), 0u);
    // The pieces usually come in source order already.
    auto by_source = [&](std::uint32_t a, std::uint32_t b) { return w.source[a] < w.source[b]; };
    if (!std::is_sorted(order.begin(), order.end(), by_source)) std::stable_sort(order.begin(), order.end(), by_source);
    std::vector<bool> gone(w.faces.size(), false);
    std::vector<std::uint32_t> group;
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> edge_face;  // directed edge -> face, one group's
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && w.source[order[end]] == w.source[order[begin]]) ++end;
        const std::size_t size = end - begin;
        group.assign(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(end));
        begin = end;
        if (size < 2 || size > kMaxGroup) continue;
        for (bool joined = true; joined;) {
            joined = false;
            edge_face.clear();
            for (std::uint32_t f : group) {
                if (gone[f]) continue;
                const auto& ring = w.faces[f];
                for (std::size_t i = 0; i < ring.size(); ++i)
                    edge_face.insert_or_assign(directed(ring[i], ring[(i + 1) % ring.size()]), f);
            }
            for (std::uint32_t f : group) {
                if (gone[f]) continue;
                auto& ring = w.faces[f];
                for (std::size_t i = 0; i < ring.size() && !joined; ++i) {
                    const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
                    const std::uint32_t* g = edge_face.find(directed(b, a));
                    if (!g || *g == f || gone[*g]) continue;
                    // f walks a -> b, g walks b -> a: f from b round to a, then g
                    // from a round to b without its ends.
                    const auto& other = w.faces[*g];
                    std::vector<std::uint32_t> merged;
                    merged.reserve(ring.size() + other.size());
                    for (std::size_t k = 0; k < ring.size(); ++k) merged.push_back(ring[(i + 1 + k) % ring.size()]);
                    const std::size_t at = static_cast<std::size_t>(std::find(other.begin(), other.end(), a) - other.begin());
                    for (std::size_t k = 1; k + 1 < other.size(); ++k) merged.push_back(other[(at + k) % other.size()]);
                    remove_spikes(merged);
                    if (merged.size() < 3) continue;
                    // The joined face keeps the earlier place in the list.
                    const std::uint32_t keep = std::min(f, *g), drop = std::max(f, *g);
                    w.faces[keep] = std::move(merged);
                    gone[drop] = true;
                    joined = true;
                }
                if (joined) break;
            }
        }
    }
    std::size_t out = 0;
    for (std::size_t f = 0; f < w.faces.size(); ++f) {
        if (gone[f]) continue;
        if (out != f) {
            w.faces[out] = std::move(w.faces[f]);
            w.source[out] = w.source[f];
        }
        ++out;
    }
    w.faces.resize(out);
    w.source.resize(out);
}

}  // namespace

WeldedFaces weld_polygons(const std::vector<ClipPolygon>& polygons) {
    WeldedFaces w;
    std::size_t corner_count = 0;
    for (const ClipPolygon& p : polygons) corner_count += p.points.size();
    PointGrid grid(1e-6, corner_count);
    const double tol2 = kWeldDistance * kWeldDistance;
    w.faces.reserve(polygons.size());
    std::vector<Point3> corners;  // one ring's, reused
    for (const ClipPolygon& p : polygons) {
        std::vector<std::uint32_t> ring;
        ring.reserve(p.points.size());
        for (const Point3& q : p.points) {
            std::uint32_t found = kNone;
            grid.near(q, kWeldDistance, [&](std::uint32_t i) {
                if (found == kNone && vec::length_squared(vec::sub(w.points[i], q)) <= tol2) found = i;
                else if (found != kNone && i < found && vec::length_squared(vec::sub(w.points[i], q)) <= tol2)
                    found = i;  // the earliest point wins, whatever the chain order
            });
            if (found == kNone) {
                found = static_cast<std::uint32_t>(w.points.size());
                w.points.push_back(q);
                grid.add(found, q);
            }
            ring.push_back(found);
        }
        ring = without_repeats(std::move(ring));
        if (ring.size() < 3) continue;
        corners.clear();
        for (std::uint32_t i : ring) corners.push_back(w.points[i]);
        if (is_flat(corners)) continue;
        w.faces.push_back(std::move(ring));
        w.source.push_back(p.source);
    }
    split_open_edges(w);
    join_pieces(w);
    return w;
}

Parts connected_parts(const WeldedFaces& w) {
    const std::size_t n = w.faces.size();
    std::vector<std::uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](std::uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> first_face(edge_count(w));
    for (std::uint32_t f = 0; f < n; ++f) {
        const auto& ring = w.faces[f];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint64_t k = vertex_pair_key(ring[i], ring[(i + 1) % ring.size()]);
            if (const std::uint32_t* g = first_face.find(k)) parent[find(*g)] = find(f);
            else first_face.insert_or_assign(k, f);
        }
    }
    Parts parts;
    parts.part_of_face.resize(n);
    std::vector<std::uint32_t> number(n, kNone);
    for (std::uint32_t f = 0; f < n; ++f) {
        const std::uint32_t root = find(f);
        if (number[root] == kNone) {
            number[root] = static_cast<std::uint32_t>(parts.signed_volume.size());
            parts.signed_volume.push_back(0.0);
        }
        parts.part_of_face[f] = number[root];
        // Divergence theorem over a fan from the first corner.
        const auto& ring = w.faces[f];
        const Point3 p0 = w.points[ring[0]];
        double v = 0.0;
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
            v += vec::dot(p0, vec::cross(w.points[ring[i]], w.points[ring[i + 1]]));
        parts.signed_volume[number[root]] += v / 6.0;
    }
    return parts;
}

std::optional<CellHandle> assemble_cell(TopologyStore& s, const std::vector<ClipPolygon>& polygons) {
    const WeldedFaces w = weld_polygons(polygons);
    if (w.faces.empty()) return std::nullopt;
    // The records on one thread: the writers take table locks per record,
    // and workers appending at once only wait for each other. The parts are
    // found beside them.
    std::vector<FaceHandle> faces;
    Parts parts;
    parallel::both(
        [&] {
            std::vector<VertexHandle> vertices;
            vertices.reserve(w.points.size());
            for (const Point3& p : w.points) vertices.push_back(s.add_vertex(p.x, p.y, p.z));
            faces.reserve(w.faces.size());
            for (const auto& ring : w.faces) {
                std::vector<VertexHandle> corners;
                corners.reserve(ring.size());
                for (std::uint32_t i : ring) corners.push_back(vertices[i]);
                faces.push_back(s.add_face(Wire::by_vertices(s, std::move(corners), true), {}));
            }
        },
        [&] { parts = connected_parts(w); });
    const bool any_outward = std::any_of(parts.signed_volume.begin(), parts.signed_volume.end(),
                                         [](double v) { return v > 0.0; });
    std::vector<FaceHandle> outer;
    std::vector<std::vector<FaceHandle>> cavities(parts.signed_volume.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::uint32_t part = parts.part_of_face[f];
        if (any_outward && parts.signed_volume[part] < 0.0) cavities[part].push_back(faces[f]);
        else outer.push_back(faces[f]);
    }
    const ShellHandle outer_shell = Shell::by_faces(s, std::move(outer));
    std::vector<ShellHandle> inner;
    for (auto& cavity : cavities)
        if (!cavity.empty()) inner.push_back(Shell::by_faces(s, std::move(cavity)));
    return s.add_cell(outer_shell, std::move(inner));
}

}  // namespace vf::Boolean

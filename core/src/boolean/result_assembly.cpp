#include "boolean/result_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

#include "dictionary/record_dictionary.h"
#include "utilities/flat_hash.h"
#include "topology/shell.h"
#include "topology/wire.h"
#include "utilities/parallel.h"
#include "utilities/ring_geometry.h"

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
std::size_t edge_count(const std::vector<std::vector<std::uint32_t>>& faces) {
    std::size_t n = 0;
    for (const auto& ring : faces) n += ring.size();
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
    // Every directed edge, sorted on the pool: an edge is open when the
    // other direction is missing.
    std::vector<std::uint64_t> walked;
    walked.reserve(edge_count(w.faces));
    for (const auto& ring : w.faces)
        for (std::size_t i = 0; i < ring.size(); ++i) walked.push_back(directed(ring[i], ring[(i + 1) % ring.size()]));
    parallel::sort(walked.begin(), walked.end());
    auto open = [&](std::uint32_t a, std::uint32_t b) {
        return !std::binary_search(walked.begin(), walked.end(), directed(b, a));
    };
    constexpr std::size_t kRingsPerTask = 256;
    std::vector<std::uint8_t> has_open(w.faces.size(), 0);
    parallel::for_each_in_pieces(w.faces.size(), kRingsPerTask, [&](std::size_t f) {
        const auto& ring = w.faces[f];
        for (std::size_t i = 0; i < ring.size() && !has_open[f]; ++i) has_open[f] = open(ring[i], ring[(i + 1) % ring.size()]);
    });

    std::vector<std::uint32_t> corners;  // ends of open edges
    double length_sum = 0.0;
    std::size_t open_count = 0;
    {
        FlatHashSet<std::uint64_t, PairHash> seen;
        for (std::size_t f = 0; f < w.faces.size(); ++f) {
            if (!has_open[f]) continue;
            const auto& ring = w.faces[f];
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
                if (!open(a, b)) continue;
                ++open_count;
                length_sum += vec::distance(w.points[a], w.points[b]);
                for (std::uint32_t v : {a, b})
                    if (seen.insert(v)) corners.push_back(v);
            }
        }
    }
    if (open_count == 0) return;
    const double cell = std::max(length_sum / double(open_count), 1e-6);
    PointGrid grid(cell, corners.size());
    for (std::uint32_t v : corners) grid.add(v, w.points[v]);

    const double tol2 = kWeldDistance * kWeldDistance;
    // Each ring is rewritten from shared reads alone: rings side by side.
    parallel::for_each_in_pieces(w.faces.size(), kRingsPerTask, [&](std::size_t f) {
        auto& ring = w.faces[f];
        if (!has_open[f]) return;  // nothing to insert; the ring has no repeats
        const std::size_t before = ring.size();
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
        if (out.size() != before) w.unchanged[f] = 0;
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

}  // namespace

// Pieces cut from one face by planes that turned out not to matter on both
// sides are joined again across their shared edges (groups of a size that
// keeps the pairwise search cheap).
std::vector<std::uint32_t> join_pieces(std::vector<std::vector<std::uint32_t>>& faces,
                                       const std::vector<std::uint32_t>& source, const std::vector<std::uint8_t>& join) {
    constexpr std::size_t kMaxGroup = 64;
    std::vector<std::uint32_t> order(faces.size());
    std::iota(order.begin(), order.end(), 0u);
    // The pieces usually come in source order already.
    auto by_source = [&](std::uint32_t a, std::uint32_t b) { return source[a] < source[b]; };
    if (!std::is_sorted(order.begin(), order.end(), by_source)) std::stable_sort(order.begin(), order.end(), by_source);
    std::vector<bool> gone(faces.size(), false);
    std::vector<std::uint32_t> group;
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> edge_face;  // directed edge -> face, one group's
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && source[order[end]] == source[order[begin]]) ++end;
        const std::size_t size = end - begin;
        group.assign(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(end));
        begin = end;
        if (size < 2 || size > kMaxGroup || !join[source[group[0]]]) continue;
        for (bool joined = true; joined;) {
            joined = false;
            edge_face.clear();
            for (std::uint32_t f : group) {
                if (gone[f]) continue;
                const auto& ring = faces[f];
                for (std::size_t i = 0; i < ring.size(); ++i)
                    edge_face.insert_or_assign(directed(ring[i], ring[(i + 1) % ring.size()]), f);
            }
            for (std::uint32_t f : group) {
                if (gone[f]) continue;
                auto& ring = faces[f];
                for (std::size_t i = 0; i < ring.size() && !joined; ++i) {
                    const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
                    const std::uint32_t* g = edge_face.find(directed(b, a));
                    if (!g || *g == f || gone[*g]) continue;
                    // f walks a -> b, g walks b -> a: f from b round to a, then g
                    // from a round to b without its ends.
                    const auto& other = faces[*g];
                    std::vector<std::uint32_t> merged;
                    merged.reserve(ring.size() + other.size());
                    for (std::size_t k = 0; k < ring.size(); ++k) merged.push_back(ring[(i + 1 + k) % ring.size()]);
                    const std::size_t at = static_cast<std::size_t>(std::find(other.begin(), other.end(), a) - other.begin());
                    for (std::size_t k = 1; k + 1 < other.size(); ++k) merged.push_back(other[(at + k) % other.size()]);
                    remove_spikes(merged);
                    if (merged.size() < 3) continue;
                    // The joined face keeps the earlier place in the list.
                    const std::uint32_t keep = std::min(f, *g), drop = std::max(f, *g);
                    faces[keep] = std::move(merged);
                    gone[drop] = true;
                    joined = true;
                }
                if (joined) break;
            }
        }
    }
    std::vector<std::uint32_t> kept;
    kept.reserve(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (gone[f]) continue;
        if (kept.size() != f) faces[kept.size()] = std::move(faces[f]);
        kept.push_back(static_cast<std::uint32_t>(f));
    }
    faces.resize(kept.size());
    return kept;
}

namespace {

// For every corner (numbered through the polygons in order), the first
// corner at the very same place: found by sorting the corners' bits on the
// pool, so that the distance search runs once per place.
std::vector<std::uint32_t> earlier_copies(const std::vector<ClipPolygon>& polygons,
                                          const std::vector<std::uint32_t>& first_corner) {
    const std::uint32_t count = first_corner.back();
    std::vector<Point3> at(count);
    constexpr std::size_t kPolygonsPerTask = 256;
    parallel::for_each_in_pieces(polygons.size(), kPolygonsPerTask, [&](std::size_t k) {
        std::copy(polygons[k].points.begin(), polygons[k].points.end(), at.begin() + first_corner[k]);
    });
    auto bits = [&](std::uint32_t c) {
        std::uint64_t b[3];
        std::memcpy(b, &at[c], sizeof b);
        return mix_hash(b[0] ^ mix_hash(b[1] ^ mix_hash(b[2])));
    };
    auto equal = [&](std::uint32_t a, std::uint32_t b) { return std::memcmp(&at[a], &at[b], sizeof(Point3)) == 0; };
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(count);
    parallel::for_each_in_pieces(count, 4096, [&](std::size_t c) {
        keyed[c] = {bits(static_cast<std::uint32_t>(c)), static_cast<std::uint32_t>(c)};
    });
    parallel::sort(keyed.begin(), keyed.end());
    std::vector<std::uint32_t> same(count);
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i + 1;
        while (end < count && keyed[end].first == keyed[i].first) ++end;
        // Within one hash (in corner order), each corner takes the first
        // corner with the same bits; other places there are hash collisions.
        const std::uint32_t head = keyed[i].second;
        for (std::size_t j = i; j < end; ++j) {
            const std::uint32_t c = keyed[j].second;
            same[c] = c;
            if (equal(head, c)) {
                same[c] = head;
                continue;
            }
            for (std::size_t e = i + 1; e < j; ++e)
                if (equal(keyed[e].second, c)) {
                    same[c] = same[keyed[e].second];
                    break;
                }
        }
        i = end;
    }
    return same;
}

}  // namespace

WeldedFaces weld_polygons(const std::vector<ClipPolygon>& polygons) {
    WeldedFaces w;
    std::vector<std::uint32_t> first_corner(polygons.size() + 1, 0);
    for (std::size_t k = 0; k < polygons.size(); ++k)
        first_corner[k + 1] = first_corner[k] + static_cast<std::uint32_t>(polygons[k].points.size());
    const std::uint32_t corner_count = first_corner.back();
    const std::vector<std::uint32_t> same = earlier_copies(polygons, first_corner);
    std::vector<std::uint32_t> welded(corner_count, kNone);
    PointGrid grid(1e-6, corner_count);
    const double tol2 = kWeldDistance * kWeldDistance;
    w.faces.reserve(polygons.size());
    std::vector<Point3> corners;  // one ring's, reused
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        const ClipPolygon& p = polygons[k];
        std::vector<std::uint32_t> ring;
        ring.reserve(p.points.size());
        for (std::uint32_t c = first_corner[k]; c < first_corner[k + 1]; ++c) {
            // A corner at the very place of an earlier one finds what it found.
            if (same[c] != c) {
                ring.push_back(welded[c] = welded[same[c]]);
                continue;
            }
            const Point3 q = p.points[c - first_corner[k]];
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
            ring.push_back(welded[c] = found);
        }
        ring = without_repeats(std::move(ring));
        if (ring.size() < 3) continue;
        corners.clear();
        for (std::uint32_t i : ring) corners.push_back(w.points[i]);
        if (is_flat(corners)) continue;
        w.unchanged.push_back(ring.size() == p.points.size());
        w.faces.push_back(std::move(ring));
        w.source.push_back(p.source);
        w.original.push_back(p.original);
        w.normal.push_back(p.plane_normal);
    }
    split_open_edges(w);
    return w;
}

namespace {

class UnionFind {
public:
    explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
    std::uint32_t find(std::uint32_t x) {
        while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
        return x;
    }
    void unite(std::uint32_t a, std::uint32_t b) { parent_[find(a)] = find(b); }

private:
    std::vector<std::uint32_t> parent_;
};

// How the faces hang together: the corners of faces that meet along an edge
// are joined at both ends of the edge, and so are the faces. An edge walked
// by two faces joins those two; an edge walked by more (solids touching along
// it) pairs each face with its neighbour around the edge across the solid
// between them. Corners of one point left apart become vertices of their own.
struct Links {
    std::vector<std::uint32_t> corner_start;  // per face
    UnionFind corners;
    UnionFind faces;
};

std::uint32_t next_of(std::size_t i, std::size_t n) { return static_cast<std::uint32_t>(i + 1 == n ? 0 : i + 1); }

Links link_faces(const WeldedFaces& w) {
    const std::size_t n = w.faces.size();
    std::vector<std::uint32_t> start(n + 1, 0);
    for (std::size_t f = 0; f < n; ++f) start[f + 1] = start[f] + static_cast<std::uint32_t>(w.faces[f].size());
    const std::uint32_t total = start[n];
    std::vector<std::uint32_t> face_of(total);
    for (std::uint32_t f = 0; f < n; ++f)
        for (std::uint32_t c = start[f]; c < start[f + 1]; ++c) face_of[c] = f;
    Links links{start, UnionFind(total), UnionFind(n)};
    // A corner stands for the edge from its point to the next corner's.
    auto next_corner = [&](std::uint32_t c) {
        const std::uint32_t f = face_of[c];
        return start[f] + next_of(c - start[f], w.faces[f].size());
    };
    auto point_of = [&](std::uint32_t c) { return w.faces[face_of[c]][c - start[face_of[c]]]; };
    auto join = [&](std::uint32_t c, std::uint32_t d) {
        const std::uint32_t cn = next_corner(c), dn = next_corner(d);
        if (point_of(c) == point_of(d)) {
            links.corners.unite(c, d);
            links.corners.unite(cn, dn);
        } else {
            links.corners.unite(c, dn);
            links.corners.unite(cn, d);
        }
        links.faces.unite(face_of[c], face_of[d]);
    };
    // Each edge's uses chained from the last one seen.
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> last(total);
    std::vector<std::uint32_t> previous(total, kNone);
    for (std::uint32_t c = 0; c < total; ++c) {
        const std::uint64_t key = vertex_pair_key(point_of(c), point_of(next_corner(c)));
        const std::uint32_t* l = last.find(key);
        previous[c] = l ? *l : kNone;
        last.insert_or_assign(key, c);
    }
    std::vector<std::uint8_t> done(total, 0);
    std::vector<std::uint32_t> group;
    struct Around {
        double angle;
        std::uint32_t corner;
        bool forward;
    };
    std::vector<Around> around;
    for (std::uint32_t c = total; c-- > 0;) {
        if (done[c]) continue;
        group.clear();
        for (std::uint32_t u = c; u != kNone; u = previous[u]) {
            group.push_back(u);
            done[u] = 1;
        }
        if (group.size() == 2) join(group[0], group[1]);
        if (group.size() <= 2) continue;
        // Around the edge from its lower point v to w, seen along v -> w: a
        // face's outward normal n and its walk e give n x e, the direction
        // into the face. A face walking w -> v has the solid just past it
        // (counter-clockwise), so it pairs with the next face round.
        const std::uint32_t v = std::min(point_of(c), point_of(next_corner(c)));
        const std::uint32_t to = std::max(point_of(c), point_of(next_corner(c)));
        const Point3 d = vec::normalize_or_zero(vec::sub(w.points[to], w.points[v]));
        const Point3 axis = std::fabs(d.x) <= std::fabs(d.y) && std::fabs(d.x) <= std::fabs(d.z) ? Point3{1, 0, 0}
                            : std::fabs(d.y) <= std::fabs(d.z)                                  ? Point3{0, 1, 0}
                                                                                                : Point3{0, 0, 1};
        const Point3 x = vec::normalize_or_zero(vec::cross(d, axis));
        const Point3 y = vec::cross(d, x);
        around.clear();
        for (std::uint32_t u : group) {
            const bool forward = point_of(u) == v;
            const Point3 into = vec::cross(w.normal[face_of[u]], forward ? d : vec::scale(d, -1.0));
            around.push_back({std::atan2(vec::dot(into, y), vec::dot(into, x)), u, forward});
        }
        std::sort(around.begin(), around.end(), [](const Around& a, const Around& b) {
            return a.angle < b.angle || (a.angle == b.angle && a.corner < b.corner);
        });
        const std::size_t m = around.size();
        for (std::size_t k = 0; k < m; ++k) {
            const Around& a = around[k];
            const Around& b = around[next_of(k, m)];
            if (!a.forward && b.forward) join(a.corner, b.corner);
        }
    }
    return links;
}

// Twice the signed area of a ring along the normal n, from its first corner.
double signed_area(const std::vector<Point3>& ring, Point3 n) {
    Point3 sum{};
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        sum = vec::add(sum, vec::cross(vec::sub(ring[i], ring[0]), vec::sub(ring[i + 1], ring[0])));
    return vec::dot(sum, n);
}

// A joined ring that walks an edge there and back splits into loops there:
// a hole reached along a slit, or two outlines joined by one. Returns the
// faces the loops make, each as its outline followed by the holes inside it.
using Loops = std::vector<std::vector<std::uint32_t>>;
std::vector<Loops> faces_of_ring(std::vector<std::uint32_t> ring, const std::function<Point3(std::uint32_t)>& point,
                                 Point3 n) {
    Loops loops, todo{std::move(ring)};
    while (!todo.empty()) {
        std::vector<std::uint32_t> r = std::move(todo.back());
        todo.pop_back();
        const std::size_t m = r.size();
        // Positions i < j where r[i] -> r[i+1] and r[j] -> r[j+1] are the
        // same edge both ways; long rings look the edges up by hash.
        std::size_t at_i = m, at_j = m;
        if (m >= 6 && m <= 64) {
            for (std::size_t i = 0; i < m && at_i == m; ++i)
                for (std::size_t j = i + 2; j < m; ++j)
                    if (r[i] == r[next_of(j, m)] && r[next_of(i, m)] == r[j]) {
                        at_i = i, at_j = j;
                        break;
                    }
        } else if (m > 64) {
            FlatHashMap<std::uint64_t, std::uint32_t, PairHash> position(m);
            for (std::size_t i = 0; i < m; ++i) position.insert_or_assign(directed(r[i], r[next_of(i, m)]), std::uint32_t(i));
            for (std::size_t i = 0; i < m && at_i == m; ++i) {
                const std::uint32_t* j = position.find(directed(r[next_of(i, m)], r[i]));
                if (j && *j >= i + 2) at_i = i, at_j = *j;
            }
        }
        if (at_i == m) {
            loops.push_back(std::move(r));
            continue;
        }
        std::vector<std::uint32_t> a(r.begin() + std::ptrdiff_t(at_i + 1), r.begin() + std::ptrdiff_t(at_j));
        std::vector<std::uint32_t> b;
        for (std::size_t k = at_j + 1; k < at_i + m; ++k) b.push_back(r[k % m]);
        for (auto* loop : {&a, &b})
            if (loop->size() >= 3) todo.push_back(std::move(*loop));
    }
    if (loops.size() == 1) return {std::move(loops)};
    // Loops running the outline's way round are outlines, the others holes,
    // each in the outline that holds its first corner.
    std::vector<Loops> faces;
    std::vector<std::vector<Point3>> outlines;
    std::vector<std::vector<std::uint32_t>> holes;
    std::vector<double> area;
    for (const auto& loop : loops) {
        std::vector<Point3> pts;
        for (std::uint32_t i : loop) pts.push_back(point(i));
        area.push_back(signed_area(pts, n));
    }
    // Should every loop run against the normal, the largest is the outline.
    const std::size_t largest = static_cast<std::size_t>(
        std::max_element(area.begin(), area.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
        area.begin());
    const bool none_along = std::none_of(area.begin(), area.end(), [](double a) { return a > 0.0; });
    for (std::size_t k = 0; k < loops.size(); ++k) {
        if (area[k] > 0.0 || (none_along && k == largest)) {
            std::vector<Point3> pts;
            for (std::uint32_t i : loops[k]) pts.push_back(point(i));
            outlines.push_back(std::move(pts));
            faces.push_back({std::move(loops[k])});
        } else {
            holes.push_back(std::move(loops[k]));
        }
    }
    for (auto& hole : holes) {
        const Point3 p = point(hole[0]);
        std::size_t at = 0;
        for (std::size_t k = 0; k < outlines.size(); ++k) {
            const Ring::PlaneFrame frame = Ring::PlaneFrame::make(outlines[k][0], n);
            if (Ring::contains(frame, outlines[k], frame.map(p))) {
                at = k;
                break;
            }
        }
        faces[at].push_back(std::move(hole));
    }
    return faces;
}

template <class T>
void keep_only(std::vector<T>& list, const std::vector<std::uint32_t>& kept) {
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] != i) list[i] = std::move(list[kept[i]]);
    list.resize(kept.size());
}

}  // namespace

std::optional<CellHandle> assemble_cell(TopologyStore& s, const std::vector<ClipPolygon>& polygons,
                                        const InputFaces& inputs, const LocalFrame& frame) {
    WeldedFaces w = weld_polygons(polygons);
    if (w.faces.empty()) return std::nullopt;
    const std::size_t sources = inputs.faces.size();
    // A face none of whose polygons was cut is kept whole; when the welding
    // also left its corners as they were, it is given back as itself.
    std::vector<std::uint32_t> whole_count(sources, 0), unchanged_count(sources, 0);
    for (const ClipPolygon& p : polygons)
        if (p.original != kNoPolygon) ++whole_count[p.source];
    for (std::size_t f = 0; f < w.faces.size(); ++f)
        if (w.original[f] != kNoPolygon && w.unchanged[f]) ++unchanged_count[w.source[f]];
    std::vector<std::uint8_t> whole(sources, 0), reuse(sources, 0), join(sources, 0);
    for (std::size_t k = 0; k < sources; ++k) {
        whole[k] = inputs.per_face[k] > 0 && whole_count[k] == inputs.per_face[k];
        reuse[k] = whole[k] && k < inputs.reversed_from && unchanged_count[k] == inputs.per_face[k];
        join[k] = !reuse[k];
    }
    {
        const std::vector<std::uint32_t> kept = join_pieces(w.faces, w.source, join);
        keep_only(w.source, kept);
        keep_only(w.original, kept);
        keep_only(w.normal, kept);
    }
    Links links = link_faces(w);
    const std::size_t n = w.faces.size();

    // One vertex per group of joined corners: the input vertex of a face
    // given back, else a new one. A face given back whose corner finds
    // another input vertex there is made anew.
    struct Vertex {
        VertexHandle input;
        std::uint32_t point;
        bool is_input;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> vertex_of(links.corner_start[n], kNone);
    std::vector<std::uint8_t> remade(sources, 0);
    for (std::size_t f = 0; f < n; ++f) {
        const std::uint32_t k = w.source[f];
        if (!reuse[k]) continue;
        const std::uint32_t o = w.original[f];
        for (std::size_t i = 0; i < w.faces[f].size(); ++i) {
            const VertexHandle h = inputs.corners[inputs.corner_start[o] + i];
            std::uint32_t& v = vertex_of[links.corners.find(links.corner_start[f] + static_cast<std::uint32_t>(i))];
            if (v == kNone) {
                v = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({h, w.faces[f][i], true});
            } else if (vertices[v].input != h) {
                remade[k] = 1;
            }
        }
    }
    std::vector<std::vector<std::uint32_t>> rings(n);
    for (std::size_t f = 0; f < n; ++f) {
        rings[f].reserve(w.faces[f].size());
        for (std::size_t i = 0; i < w.faces[f].size(); ++i) {
            std::uint32_t& v = vertex_of[links.corners.find(links.corner_start[f] + static_cast<std::uint32_t>(i))];
            if (v == kNone) {
                v = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({VertexHandle{}, w.faces[f][i], false});
            }
            rings[f].push_back(v);
        }
    }
    // Parts and their signed volumes (a fan from each face's first corner).
    std::vector<std::uint32_t> part_of(n);
    std::vector<double> part_volume;
    {
        std::vector<std::uint32_t> number(n, kNone);
        for (std::uint32_t f = 0; f < n; ++f) {
            const std::uint32_t root = links.faces.find(f);
            if (number[root] == kNone) {
                number[root] = static_cast<std::uint32_t>(part_volume.size());
                part_volume.push_back(0.0);
            }
            part_of[f] = number[root];
            const auto& ring = w.faces[f];
            const Point3 p0 = w.points[ring[0]];
            double v = 0.0;
            for (std::size_t i = 1; i + 1 < ring.size(); ++i)
                v += vec::dot(p0, vec::cross(w.points[ring[i]], w.points[ring[i + 1]]));
            part_volume[part_of[f]] += v / 6.0;
        }
    }
    // Faces made anew from several pieces are joined as the others were.
    std::vector<std::uint32_t> source = w.source;
    std::vector<Point3> normal = w.normal;
    {
        const std::vector<std::uint32_t> kept = join_pieces(rings, source, remade);
        keep_only(source, kept);
        keep_only(normal, kept);
        keep_only(part_of, kept);
    }

    // The records, in order on this thread.
    std::vector<VertexHandle> made(vertices.size());
    auto record = [&](std::uint32_t v) {
        if (vertices[v].is_input) return vertices[v].input;
        if (made[v].id == 0) {
            const Point3 p = frame.to_global(w.points[vertices[v].point]);
            made[v] = s.add_vertex(p.x, p.y, p.z);
        }
        return made[v];
    };
    auto wire = [&](const std::vector<std::uint32_t>& loop) {
        std::vector<VertexHandle> corners;
        corners.reserve(loop.size());
        for (std::uint32_t v : loop) corners.push_back(record(v));
        return Wire::by_vertices(s, std::move(corners), true);
    };
    const std::function<Point3(std::uint32_t)> point_of = [&](std::uint32_t v) { return w.points[vertices[v].point]; };
    std::vector<FaceHandle> faces;
    std::vector<std::uint32_t> face_part;
    std::vector<std::uint8_t> given(sources, 0);
    for (std::size_t f = 0; f < rings.size(); ++f) {
        const std::uint32_t k = source[f];
        if (reuse[k] && !remade[k]) {
            if (!given[k]) {
                faces.push_back(inputs.faces[k]);
                face_part.push_back(part_of[f]);
            }
            given[k] = 1;
            continue;
        }
        for (const Loops& loops : faces_of_ring(std::move(rings[f]), point_of, normal[f])) {
            const WireHandle outer = wire(loops[0]);
            std::vector<WireHandle> inner;
            for (std::size_t i = 1; i < loops.size(); ++i) inner.push_back(wire(loops[i]));
            const FaceHandle face = s.add_face(outer, std::move(inner));
            // To the caller a face kept whole is the same face, new corners aside.
            if (whole[k]) {
                Dictionary d = get_dictionary(s, inputs.faces[k]);
                if (!d.empty()) replace_dictionary(s, face, std::move(d));
            }
            faces.push_back(face);
            face_part.push_back(part_of[f]);
        }
    }
    const bool any_outward = std::any_of(part_volume.begin(), part_volume.end(), [](double v) { return v > 0.0; });
    std::vector<FaceHandle> outer;
    std::vector<std::vector<FaceHandle>> cavities(part_volume.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::uint32_t part = face_part[f];
        if (any_outward && part_volume[part] < 0.0) cavities[part].push_back(faces[f]);
        else outer.push_back(faces[f]);
    }
    const ShellHandle outer_shell = Shell::by_faces(s, std::move(outer));
    std::vector<ShellHandle> inner;
    for (auto& cavity : cavities)
        if (!cavity.empty()) inner.push_back(Shell::by_faces(s, std::move(cavity)));
    return s.add_cell(outer_shell, std::move(inner));
}

}  // namespace vf::Boolean

#include "boolean/piece_joining.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "topology/store.h"
#include "utilities/flat_hash.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

std::uint64_t directed(std::uint32_t a, std::uint32_t b) noexcept { return std::uint64_t(a) << 32 | b; }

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

// One source's pieces, joined pair by pair until no two share an edge. Each
// directed edge names the last face indexed with it; a joined face is indexed
// again, so one join costs the two rings, not the whole group. Entries left
// behind by a join are checked before use, and a last pass over a fresh
// index makes sure nothing was missed.
void join_group(std::vector<std::vector<std::uint32_t>>& faces, const std::vector<std::uint32_t>& group,
                std::vector<std::uint8_t>& gone) {
    FlatHashMap<std::uint64_t, std::uint32_t, PairHash> edge_face;  // directed edge -> face
    auto index = [&](std::uint32_t f) {
        const auto& ring = faces[f];
        for (std::size_t i = 0; i < ring.size(); ++i)
            edge_face.insert_or_assign(directed(ring[i], ring[(i + 1) % ring.size()]), f);
    };
    // Joins f with a face walking one of its edges the other way; the face
    // kept, or nothing.
    auto join_once = [&](std::uint32_t f) -> std::optional<std::uint32_t> {
        const auto& ring = faces[f];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
            const std::uint32_t* g = edge_face.find(directed(b, a));
            if (!g || *g == f || gone[*g]) continue;
            // f walks a -> b, g walks b -> a: f from b round to a, then g
            // from a round to b without its ends.
            const auto& other = faces[*g];
            std::size_t at = other.size();
            for (std::size_t k = 0; k < other.size() && at == other.size(); ++k)
                if (other[k] == b && other[(k + 1) % other.size()] == a) at = (k + 1) % other.size();
            if (at == other.size()) continue;  // an entry the joins left behind
            std::vector<std::uint32_t> merged;
            merged.reserve(ring.size() + other.size());
            for (std::size_t k = 0; k < ring.size(); ++k) merged.push_back(ring[(i + 1 + k) % ring.size()]);
            for (std::size_t k = 1; k + 1 < other.size(); ++k) merged.push_back(other[(at + k) % other.size()]);
            remove_spikes(merged);
            if (merged.size() < 3) continue;
            // The joined face keeps the earlier place in the list.
            const std::uint32_t keep = std::min(f, *g), drop = std::max(f, *g);
            faces[keep] = std::move(merged);
            gone[drop] = 1;
            return keep;
        }
        return std::nullopt;
    };
    for (bool again = true; again;) {
        again = false;
        edge_face.clear();
        for (std::uint32_t f : group)
            if (!gone[f]) index(f);
        std::vector<std::uint32_t> todo(group.rbegin(), group.rend());
        while (!todo.empty()) {
            const std::uint32_t f = todo.back();
            todo.pop_back();
            if (gone[f]) continue;
            if (const std::optional<std::uint32_t> keep = join_once(f)) {
                index(*keep);
                todo.push_back(*keep);
                again = true;
            }
        }
    }
}

}  // namespace

// Groups of a size that keeps the pairwise search cheap; groups are joined
// side by side, each touching only its own faces.
std::vector<std::uint32_t> join_pieces(std::vector<std::vector<std::uint32_t>>& faces,
                                       const std::vector<std::uint32_t>& source, const std::vector<std::uint8_t>& join) {
    constexpr std::size_t kMaxGroup = 4096;
    std::vector<std::uint32_t> order(faces.size());
    std::iota(order.begin(), order.end(), 0u);
    // The pieces usually come in source order already.
    auto by_source = [&](std::uint32_t a, std::uint32_t b) { return source[a] < source[b]; };
    if (!std::is_sorted(order.begin(), order.end(), by_source)) std::stable_sort(order.begin(), order.end(), by_source);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> groups;  // runs of `order`
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && source[order[end]] == source[order[begin]]) ++end;
        const std::size_t size = end - begin;
        if (size >= 2 && size <= kMaxGroup && join[source[order[begin]]])
            groups.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
        begin = end;
    }
    std::vector<std::uint8_t> gone(faces.size(), 0);
    constexpr std::size_t kGroupsPerTask = 16;
    parallel::for_each_in_pieces(groups.size(), kGroupsPerTask, [&](std::size_t g) {
        const std::vector<std::uint32_t> group(order.begin() + groups[g].first, order.begin() + groups[g].second);
        join_group(faces, group, gone);
    });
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

// Whether p lies strictly between a and b within `reach` of the segment
// (the weld distance unless said).
bool straight_between(const std::vector<Point3>& points, std::uint32_t a, std::uint32_t p, std::uint32_t b,
                      double reach = kWeldDistance) {
    if (a == b) return false;
    const Point3 pa = points[a], d = vec::sub(points[b], pa);
    const double len2 = vec::length_squared(d);
    if (!(len2 > 0.0)) return false;
    const Point3 q = vec::sub(points[p], pa);
    const double t = vec::dot(q, d) / len2;
    if (!(t > 0.0 && t < 1.0)) return false;
    return vec::length_squared(vec::sub(q, vec::scale(d, t))) <= reach * reach;
}

// Two faces meeting at an angle meet along a straight line, so a corner
// between them where no other face comes is an error of the points computed
// on the way: two computations of one crossing, further apart than the
// weld distance, each put into the other's edges (up to this reach, the
// widest of the welding's). Their meshes would both cut the bend off along
// the same chord.
constexpr double kBendReach = 1e-6;

// Whether p lies within `reach` of the segment from a to b (its ends
// included), and is neither end.
bool near_segment(const std::vector<Point3>& points, std::uint32_t a, std::uint32_t p, std::uint32_t b, double reach) {
    if (a == b || p == a || p == b) return false;
    const Point3 pa = points[a], d = vec::sub(points[b], pa);
    const double len2 = vec::length_squared(d);
    if (!(len2 > 0.0)) return false;
    const Point3 q = vec::sub(points[p], pa);
    const double t = std::clamp(vec::dot(q, d) / len2, 0.0, 1.0);
    return vec::length_squared(vec::sub(q, vec::scale(d, t))) <= reach * reach;
}
// Face planes closer than this to parallel: two pieces side by side in one
// plane may turn at a corner only they have.
constexpr double kParallel = 1e-6;

// Whether a corner at p that faces f and g alone walk, a -> p -> b and back,
// can go: a point made by this operation lying straight there, or any point
// near enough to the line when the faces meet at an angle and the welding
// changed one of them (a bend both input faces have is theirs to keep).
bool droppable(const WeldedFaces& w, std::uint32_t a, std::uint32_t p, std::uint32_t b, std::uint32_t f,
               std::uint32_t g) {
    if (!w.uncut_corner[p] && straight_between(w.points, a, p, b)) return true;
    if (w.unchanged[f] && w.unchanged[g]) return false;
    return std::fabs(vec::dot(w.normal[f], w.normal[g])) < 1.0 - kParallel && near_segment(w.points, a, p, b, kBendReach);
}

// A corner of a face: its point, the face and its slot.
struct Use {
    std::uint32_t point, face, position;
};

}  // namespace

void drop_straight_corners(WeldedFaces& w) {
    const auto n = static_cast<std::uint32_t>(w.faces.size());
    const std::vector<std::uint32_t> start = corner_starts(w.faces);
    const std::uint32_t slots = start[n];
    // Every corner is a slot, linked to its neighbours in its ring, so that
    // corners go one by one with their neighbours always current.
    std::vector<std::uint32_t> point(slots), face(slots), next(slots), before(slots);
    std::vector<std::uint8_t> gone(slots, 0);
    std::vector<std::uint32_t> size(n);
    constexpr std::size_t kFacesPerTask = 512;
    parallel::for_each_in_pieces(n, kFacesPerTask, [&](std::size_t f) {
        const std::uint32_t b = start[f], m = start[f + 1] - b;
        size[f] = m;
        for (std::uint32_t i = 0; i < m; ++i) {
            point[b + i] = w.faces[f][i];
            face[b + i] = static_cast<std::uint32_t>(f);
            next[b + i] = b + (i + 1 == m ? 0 : i + 1);
            before[b + i] = b + (i == 0 ? m - 1 : i - 1);
        }
    });
    // The points made here that lie straight between their neighbours
    // somewhere, and the points nearly so, found side by side, and the
    // slots at each of them.
    const std::vector<std::uint32_t> straight =
        parallel::gather<std::uint32_t>(n, kFacesPerTask, [&](std::size_t f, std::vector<std::uint32_t>& out) {
            for (std::uint32_t c = start[f]; c < start[f + 1]; ++c)
                if (near_segment(w.points, point[before[c]], point[c], point[next[c]], kBendReach))
                    out.push_back(point[c]);
        });
    if (straight.empty()) return;
    std::vector<std::uint8_t> candidate(w.points.size(), 0);
    for (std::uint32_t p : straight) candidate[p] = 1;
    // The slots at candidate points, grouped by point (a counting sort; the
    // slots of one point stay in face order).
    std::vector<std::uint32_t> group(w.points.size(), 0);
    std::vector<std::uint32_t> order;
    for (std::uint32_t c = 0; c < slots; ++c)
        if (candidate[point[c]] && group[point[c]]++ == 0) order.push_back(point[c]);
    std::uint32_t filled = 0;
    for (std::uint32_t p : order) {
        const std::uint32_t count = group[p];
        group[p] = filled;
        filled += count;
    }
    std::vector<Use> uses(filled);
    for (std::uint32_t c = 0; c < slots; ++c)
        if (candidate[point[c]]) uses[group[point[c]]++] = {point[c], face[c], c};
    std::vector<std::uint8_t> changed(n, 0);
    auto drop = [&](std::uint32_t c) {
        // A face that loses a corner of its own is no longer its input face.
        if (w.uncut_corner[point[c]]) w.all_kept[face[c]] = w.unchanged[face[c]] = 0;
        gone[c] = 1;
        next[before[c]] = next[c];
        before[next[c]] = before[c];
        --size[face[c]];
        changed[face[c]] = 1;
    };
    // A point goes when it lies straight between a and b in one face and
    // the only other face has it between b and a, or passes it twice where
    // a slit to a hole leaves its outline (b -> p -> s ... s -> p -> a); the
    // slit then leaves from b. Passes repeat while points go, since a point
    // can come straight once a neighbour has gone.
    // A slit moved to b gives b one slot more than its group holds.
    constexpr std::uint32_t kNone = 0xffffffffu;
    std::vector<std::uint32_t> extra(w.points.size(), kNone);
    std::vector<Use> at_point;
    for (bool again = true; again;) {
        again = false;
        for (std::size_t k = 0; k < uses.size();) {
            std::size_t end = k + 1;
            while (end < uses.size() && uses[end].point == uses[k].point) ++end;
            const std::uint32_t p = uses[k].point;
            at_point.assign(uses.begin() + std::ptrdiff_t(k), uses.begin() + std::ptrdiff_t(end));
            k = end;
            if (!candidate[p]) continue;
            if (extra[p] != kNone) at_point.push_back({p, face[extra[p]], extra[p]});
            std::erase_if(at_point, [&](const Use& u) { return gone[u.position]; });
            const std::size_t count = at_point.size();
            if (count != 2 && count != 3) continue;
            std::size_t lone = count;
            for (std::size_t j = 0; j < count; ++j) {
                std::size_t same = 0;
                for (std::size_t l = 0; l < count; ++l) same += at_point[l].face == at_point[j].face;
                if (same == 1) lone = j;
            }
            if (lone == count) continue;
            const std::uint32_t c1 = at_point[lone].position;
            const std::uint32_t a = point[before[c1]], b = point[next[c1]];
            if (size[face[c1]] <= 3) continue;
            const Use& o1 = at_point[(lone + 1) % count];
            if (count == 2) {
                const std::uint32_t c2 = o1.position;
                if (point[before[c2]] != b || point[next[c2]] != a || size[o1.face] <= 3) continue;
                if (!droppable(w, a, p, b, face[c1], o1.face)) continue;
                drop(c1), drop(c2);
            } else {
                if (w.uncut_corner[p] || !straight_between(w.points, a, p, b)) continue;
                const Use& o2 = at_point[(lone + 2) % count];
                if (o2.face != o1.face) continue;
                std::uint32_t j1 = o1.position, j2 = o2.position;
                if (point[before[j1]] != b) std::swap(j1, j2);
                if (point[before[j1]] != b || point[next[j2]] != a || point[next[j1]] != point[before[j2]]) continue;
                drop(c1), drop(j1);
                point[j2] = b;
                if (extra[b] == kNone) extra[b] = j2;
                else candidate[b] = 0;  // more slots than can be followed
            }
            candidate[p] = 0;
            again = true;
        }
    }
    for (std::uint32_t f = 0; f < n; ++f) {
        if (!changed[f]) continue;
        auto& ring = w.faces[f];
        ring.clear();
        for (std::uint32_t c = start[f]; c < start[f + 1]; ++c)
            if (!gone[c]) ring.push_back(point[c]);
    }
}

}  // namespace vf::Boolean

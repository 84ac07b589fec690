#include "boolean/piece_joining.h"

#include <algorithm>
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

// Whether p lies strictly between a and b within the weld distance of the
// segment.
bool straight_between(const std::vector<Point3>& points, std::uint32_t a, std::uint32_t p, std::uint32_t b) {
    if (a == b) return false;
    const Point3 pa = points[a], d = vec::sub(points[b], pa);
    const double len2 = vec::length_squared(d);
    if (!(len2 > 0.0)) return false;
    const Point3 q = vec::sub(points[p], pa);
    const double t = vec::dot(q, d) / len2;
    if (!(t > 0.0 && t < 1.0)) return false;
    return vec::length_squared(vec::sub(q, vec::scale(d, t))) <= kWeldDistance * kWeldDistance;
}

// A corner of a face: its point, the face and its place in the ring.
struct Use {
    std::uint32_t point, face, position;
    friend bool operator<(const Use& x, const Use& y) noexcept {
        return x.point < y.point || (x.point == y.point && x.face < y.face);
    }
};

}  // namespace

void drop_straight_corners(WeldedFaces& w) {
    const auto n = static_cast<std::uint32_t>(w.faces.size());
    // How often each point occurs, kept up to date as corners go.
    std::vector<std::uint32_t> occurs(w.points.size(), 0);
    for (const auto& r : w.faces)
        for (std::uint32_t p : r) ++occurs[p];
    std::vector<std::uint8_t> flagged(w.points.size(), 0);
    // Marks per face, made on first use: 1 drops a corner, 2 one that was moved.
    std::vector<std::vector<std::uint8_t>> mark(n);
    // The faces to look at: all at first, then those changed by the last
    // round. Each round changes corners no two of which are neighbours, so a
    // run of straight corners along one edge halves every round, and only
    // the two faces along it change.
    std::vector<std::uint32_t> look(n);
    std::iota(look.begin(), look.end(), 0u);
    while (!look.empty()) {
        // The points made here that lie straight between their neighbours
        // and occur twice or three times, found side by side, then every
        // corner at them in the faces looked at.
        constexpr std::size_t kFacesPerTask = 256;
        const std::vector<std::uint32_t> straight_points =
            parallel::gather<std::uint32_t>(look.size(), kFacesPerTask, [&](std::size_t k, std::vector<std::uint32_t>& out) {
                const auto& r = w.faces[look[k]];
                const std::size_t m = r.size();
                for (std::size_t i = 0; i < m; ++i) {
                    const std::uint32_t p = r[i];
                    if (!w.uncut_corner[p] && (occurs[p] == 2 || occurs[p] == 3) &&
                        straight_between(w.points, r[(i + m - 1) % m], p, r[(i + 1) % m]))
                        out.push_back(p);
                }
            });
        if (straight_points.empty()) return;
        for (std::uint32_t p : straight_points) flagged[p] = 1;
        std::vector<Use> straight;
        for (std::uint32_t f : look)
            for (std::uint32_t i = 0; i < w.faces[f].size(); ++i)
                if (flagged[w.faces[f][i]]) straight.push_back({w.faces[f][i], f, i});
        for (std::uint32_t p : straight_points) flagged[p] = 0;
        std::sort(straight.begin(), straight.end());
        auto before = [&](std::uint32_t f, std::uint32_t i) {
            const auto& r = w.faces[f];
            return r[(i + r.size() - 1) % r.size()];
        };
        auto after = [&](std::uint32_t f, std::uint32_t i) { return w.faces[f][(i + 1) % w.faces[f].size()]; };
        auto touched = [&](std::uint32_t f, std::uint32_t i) {
            const auto m = static_cast<std::uint32_t>(w.faces[f].size());
            return !mark[f].empty() && (mark[f][i] || mark[f][(i + 1) % m] || mark[f][(i + m - 1) % m]);
        };
        std::vector<std::uint32_t> changed;
        auto set = [&](std::uint32_t f, std::uint32_t i, std::uint8_t how) {
            if (mark[f].empty()) {
                mark[f].assign(w.faces[f].size(), 0);
                changed.push_back(f);
            }
            mark[f][i] = how;
        };
        for (std::size_t k = 0; k < straight.size();) {
            std::size_t end = k + 1;
            while (end < straight.size() && straight[end].point == straight[k].point) ++end;
            const std::uint32_t p = straight[k].point;
            const std::size_t at = k, count = end - k;
            k = end;
            // Straight in one face between a and b, and in the only other
            // face the other way; or there passed twice where a slit to a
            // hole leaves the outline (b -> p -> s ... s -> p -> a).
            if (count != occurs[p]) continue;
            std::size_t lone = count;
            for (std::size_t j = 0; j < count; ++j) {
                std::size_t same = 0;
                for (std::size_t l = 0; l < count; ++l) same += straight[at + l].face == straight[at + j].face;
                if (same == 1) lone = j;
            }
            if (lone == count) continue;
            const std::uint32_t f1 = straight[at + lone].face, i1 = straight[at + lone].position;
            const std::uint32_t a = before(f1, i1), b = after(f1, i1);
            if (w.faces[f1].size() <= 3 || touched(f1, i1) || !straight_between(w.points, a, p, b)) continue;
            const Use& o1 = straight[at + (lone + 1) % count];
            const std::uint32_t f2 = o1.face;
            if (count == 2) {
                const std::uint32_t i2 = o1.position;
                if (before(f2, i2) != b || after(f2, i2) != a || w.faces[f2].size() <= 3 || touched(f2, i2)) continue;
                set(f1, i1, 1), set(f2, i2, 1);
                occurs[p] -= 2;
            } else {
                const Use& o2 = straight[at + (lone + 2) % count];
                if (o2.face != f2) continue;
                std::uint32_t j1 = o1.position, j2 = o2.position;
                if (before(f2, j1) != b) std::swap(j1, j2);
                if (before(f2, j1) != b || after(f2, j2) != a || after(f2, j1) != before(f2, j2)) continue;
                if (touched(f2, j1) || touched(f2, j2)) continue;
                // The slit then leaves from b: b -> s ... s -> b -> a.
                set(f1, i1, 1), set(f2, j1, 1), set(f2, j2, 2);
                w.faces[f2][j2] = b;
                occurs[p] -= 3;
                ++occurs[b];
            }
        }
        for (std::uint32_t f : changed) {
            auto& ring = w.faces[f];
            std::size_t out = 0;
            for (std::size_t i = 0; i < ring.size(); ++i)
                if (mark[f][i] != 1) ring[out++] = ring[i];
            ring.resize(out);
            mark[f].clear();
        }
        std::sort(changed.begin(), changed.end());
        look = std::move(changed);
    }
}

}  // namespace vf::Boolean

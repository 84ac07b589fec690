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

void drop_straight_corners(WeldedFaces& w) {
    const std::size_t n = w.faces.size();
    std::vector<std::uint32_t> count(w.points.size());
    std::vector<std::uint32_t> at_face(3 * w.points.size()), at_position(3 * w.points.size());
    std::vector<std::vector<std::uint8_t>> drop(n);
    // Marks: 1 drops a corner, 2 one that was moved. Each round changes
    // corners no two of which are neighbours, so a run
    // of straight corners along one edge halves every round.
    for (bool changed = true; changed;) {
        changed = false;
        std::fill(count.begin(), count.end(), 0u);
        for (std::uint32_t f = 0; f < n; ++f)
            for (std::uint32_t i = 0; i < w.faces[f].size(); ++i) {
                const std::uint32_t p = w.faces[f][i];
                if (w.uncut_corner[p]) continue;
                const std::uint32_t k = count[p]++;
                if (k < 3) at_face[3 * p + k] = f, at_position[3 * p + k] = i;
            }
        for (auto& d : drop) d.clear();
        auto touched = [&](std::uint32_t f, std::uint32_t i) {
            const auto m = static_cast<std::uint32_t>(w.faces[f].size());
            return !drop[f].empty() && (drop[f][i] || drop[f][(i + 1) % m] || drop[f][(i + m - 1) % m]);
        };
        auto mark = [&](std::uint32_t f, std::uint32_t i, std::uint8_t how) {
            if (drop[f].empty()) drop[f].assign(w.faces[f].size(), 0);
            drop[f][i] = how;
        };
        auto before = [&](std::uint32_t f, std::uint32_t i) {
            const auto& r = w.faces[f];
            return r[(i + r.size() - 1) % r.size()];
        };
        auto after = [&](std::uint32_t f, std::uint32_t i) { return w.faces[f][(i + 1) % w.faces[f].size()]; };
        for (std::uint32_t p = 0; p < count.size(); ++p) {
            if (count[p] != 2 && count[p] != 3) continue;
            // The face that has p once, between a and b.
            std::uint32_t lone = 3;
            for (std::uint32_t k = 0; k < count[p]; ++k) {
                std::uint32_t same = 0;
                for (std::uint32_t l = 0; l < count[p]; ++l) same += at_face[3 * p + l] == at_face[3 * p + k];
                if (same == 1) lone = k;
            }
            if (lone == 3) continue;
            const std::uint32_t f1 = at_face[3 * p + lone], i1 = at_position[3 * p + lone];
            const std::uint32_t a = before(f1, i1), b = after(f1, i1);
            if (a == b || w.faces[f1].size() <= 3 || touched(f1, i1)) continue;
            const Point3 pa = w.points[a], d = vec::sub(w.points[b], pa);
            const double len2 = vec::length_squared(d);
            if (!(len2 > 0.0)) continue;
            const Point3 q = vec::sub(w.points[p], pa);
            const double t = vec::dot(q, d) / len2;
            if (!(t > 0.0 && t < 1.0)) continue;
            if (vec::length_squared(vec::sub(q, vec::scale(d, t))) > kWeldDistance * kWeldDistance) continue;
            const std::uint32_t o1 = (lone + 1) % count[p], o2 = (lone + 2) % count[p];
            const std::uint32_t f2 = at_face[3 * p + o1];
            if (count[p] == 2) {
                // The other face walks b -> p -> a.
                const std::uint32_t i2 = at_position[3 * p + o1];
                if (before(f2, i2) != b || after(f2, i2) != a || w.faces[f2].size() <= 3 || touched(f2, i2)) continue;
                mark(f1, i1, 1), mark(f2, i2, 1);
            } else {
                // The other face walks b -> p -> s ... s -> p -> a: its outline
                // passes p where a slit to a hole leaves it. The slit then
                // leaves from b: b -> s ... s -> b -> a.
                std::uint32_t j1 = at_position[3 * p + o1], j2 = at_position[3 * p + o2];
                if (before(f2, j1) != b) std::swap(j1, j2);
                if (before(f2, j1) != b || after(f2, j2) != a || after(f2, j1) != before(f2, j2)) continue;
                if (touched(f2, j1) || touched(f2, j2)) continue;
                mark(f1, i1, 1), mark(f2, j1, 1), mark(f2, j2, 2);
                w.faces[f2][j2] = b;
            }
            changed = true;
        }
        for (std::uint32_t f = 0; f < n; ++f) {
            if (drop[f].empty()) continue;
            auto& ring = w.faces[f];
            std::size_t out = 0;
            for (std::size_t i = 0; i < ring.size(); ++i)
                if (drop[f][i] != 1) ring[out++] = ring[i];
            ring.resize(out);
        }
    }
}

}  // namespace vf::Boolean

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

}  // namespace vf::Boolean

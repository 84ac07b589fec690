/*
 * Finds pairs of rings that walk the same corners in opposite directions and returns the places of
 * the rings left over. Each ring gets a key that ignores corner order, sorting brings equal keys
 * together, and within such a run one ring's backward walk is compared with the later rings'
 * forward walks. The rings themselves are only read.
 */
#include "boolean/back_to_back.h"

#include <algorithm>

#include "utilities/hash.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

// The ring from its least corner on, walked forward or backward.
std::vector<std::uint32_t> from_least(const std::vector<std::uint32_t>& ring, bool backward) {
    const std::size_t n = ring.size();
    const std::size_t k = static_cast<std::size_t>(std::min_element(ring.begin(), ring.end()) - ring.begin());
    std::vector<std::uint32_t> out(n);
    // With the least corner at k, {5, 2, 9} gives 2, 9, 5 forward and 2, 5, 9 backward; adding n
    // first keeps the unsigned index from wrapping below zero.
    for (std::size_t i = 0; i < n; ++i) out[i] = ring[backward ? (k + n - i) % n : (k + i) % n];
    return out;
}

}  // namespace

std::vector<std::uint32_t> without_back_to_back(const std::vector<std::vector<std::uint32_t>>& rings) {
    // Rings of one set of corners share a key (a sum of mixed corners, which
    // the direction does not change); only those are compared.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(rings.size());
    for (std::uint32_t f = 0; f < rings.size(); ++f) {
        std::uint64_t key = rings[f].size();
        for (std::uint32_t c : rings[f]) key += mix_hash(c);
        keys[f] = {key, f};
    }
    parallel::sort(keys.begin(), keys.end());
    std::vector<std::uint8_t> gone(rings.size(), 0);
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t end = i + 1;
        while (end < keys.size() && keys[end].first == keys[i].first) ++end;
        for (std::size_t p = i; p < end; ++p) {
            const std::uint32_t f = keys[p].second;
            if (gone[f]) continue;
            const std::vector<std::uint32_t> back = from_least(rings[f], true);
            for (std::size_t q = p + 1; q < end; ++q) {
                const std::uint32_t g = keys[q].second;
                if (gone[g] || rings[g].size() != back.size() || from_least(rings[g], false) != back) continue;
                // Both go and the search stops, so a ring cancels just one other: of {1, 2, 3},
                // {3, 2, 1}, {1, 2, 3} only place 2 is kept.
                gone[f] = gone[g] = 1;
                break;
            }
        }
        i = end;
    }
    std::vector<std::uint32_t> kept;
    kept.reserve(rings.size());
    for (std::uint32_t f = 0; f < rings.size(); ++f)
        if (!gone[f]) kept.push_back(f);
    return kept;
}

}  // namespace vf::Boolean

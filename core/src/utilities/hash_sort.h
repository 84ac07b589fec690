// Sorting of (hash, value) pairs whose hashes are well mixed, in less time
// than a comparison sort of the whole list: two counting passes order the
// pairs by their hash's top 16 bits (each pass spreads the list over 256
// places, few enough to stay in the caches), and the short runs left, of
// one top, are sorted on the pool. The list ends in the one order std::sort
// gives it; hashes that are not well mixed only make some runs longer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "utilities/parallel.h"

namespace vf {

template <class V>
void sort_hashed(std::vector<std::pair<std::uint64_t, V>>& list) {
    constexpr std::size_t kSmall = 1 << 12;  // sorted directly
    const std::size_t count = list.size();
    if (count <= kSmall) {
        std::sort(list.begin(), list.end());
        return;
    }
    auto low = [](std::uint64_t h) { return (h >> 48) & 255; };
    auto high = [](std::uint64_t h) { return h >> 56; };
    std::array<std::size_t, 257> by_low{}, by_high{};
    for (const auto& item : list) ++by_low[low(item.first) + 1], ++by_high[high(item.first) + 1];
    for (std::size_t b = 0; b < 256; ++b) by_low[b + 1] += by_low[b], by_high[b + 1] += by_high[b];
    // Stable passes, the lower byte first: the list is then in the order of
    // the top 16 bits.
    std::vector<std::pair<std::uint64_t, V>> spread(count);
    {
        std::array<std::size_t, 257> next = by_low;
        for (auto& item : list) spread[next[low(item.first)]++] = std::move(item);
        next = by_high;
        for (auto& item : spread) list[next[high(item.first)]++] = std::move(item);
    }
    std::vector<std::pair<std::uint64_t, V>>().swap(spread);
    parallel::for_each_in_pieces(256, 1, [&](std::size_t b) {
        for (std::size_t i = by_high[b], end = by_high[b + 1]; i < end;) {
            std::size_t run = i + 1;
            while (run < end && (list[run].first >> 48) == (list[i].first >> 48)) ++run;
            if (run - i > 1) std::sort(list.begin() + i, list.begin() + run);
            i = run;
        }
    });
}

}  // namespace vf

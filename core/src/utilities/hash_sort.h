// Sorting of (hash, value) pairs whose hashes are well mixed, in less time
// than a comparison sort of the whole list: two stable counting passes order
// the pairs by their hash's top 16 bits (each pass spreads the list over 256
// places, few enough to stay in the caches; parts of the list are counted
// and spread side by side on the pool), and the short runs left, of one
// top, are sorted on the pool. The list ends in the one order std::sort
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
    using List = std::vector<std::pair<std::uint64_t, V>>;
    constexpr std::size_t kSmall = 1 << 12;  // sorted directly
    constexpr std::size_t kPerTask = 1 << 15;
    const std::size_t count = list.size();
    if (count <= kSmall) {
        std::sort(list.begin(), list.end());
        return;
    }
    const std::size_t tasks = (count + kPerTask - 1) / kPerTask;
    auto part = [&](std::size_t t) { return std::pair{t * kPerTask, std::min(count, (t + 1) * kPerTask)}; };
    // One stable pass on the byte at `shift`, from `from` into `to`: each part
    // is counted, then written at places that follow the parts' order within
    // each byte value. `bounds` receives where each byte value's pairs begin.
    std::array<std::size_t, 257> bounds{};
    auto pass = [&](List& from, List& to, int shift) {
        std::vector<std::array<std::size_t, 256>> place(tasks);
        parallel::for_each_in_pieces(tasks, 1, [&](std::size_t t) {
            std::array<std::size_t, 256> n{};
            for (auto [i, end] = part(t); i < end; ++i) ++n[(from[i].first >> shift) & 255];
            place[t] = n;
        });
        std::size_t next = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            bounds[b] = next;
            for (std::size_t t = 0; t < tasks; ++t) next += std::exchange(place[t][b], next);
        }
        bounds[256] = next;
        parallel::for_each_in_pieces(tasks, 1, [&](std::size_t t) {
            std::array<std::size_t, 256>& at = place[t];
            for (auto [i, end] = part(t); i < end; ++i) to[at[(from[i].first >> shift) & 255]++] = std::move(from[i]);
        });
    };
    {
        List spread(count);
        pass(list, spread, 48);
        pass(spread, list, 56);
    }
    parallel::for_each_in_pieces(256, 1, [&](std::size_t b) {
        for (std::size_t i = bounds[b], end = bounds[b + 1]; i < end;) {
            std::size_t run = i + 1;
            while (run < end && (list[run].first >> 48) == (list[i].first >> 48)) ++run;
            if (run - i > 1) std::sort(list.begin() + i, list.begin() + run);
            i = run;
        }
    });
}

}  // namespace vf

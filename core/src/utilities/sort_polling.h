// Sorting that a stop can end: long ranges are sorted in runs and merged, with
// a poll between steps (utilities/interrupt.h). For a strict total order only
// (no two elements equivalent), whose sorted result is then the one order
// std::sort would give; a stop leaves the range in some order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "utilities/interrupt.h"

namespace vf {

template <class It, class Less>
void sort_polling(It first, It last, Less less) {
    constexpr std::ptrdiff_t kRun = std::ptrdiff_t{1} << 15;  // a few milliseconds of sorting
    const std::ptrdiff_t n = std::distance(first, last);
    if (n <= kRun) {
        std::sort(first, last, less);
        return;
    }
    for (std::ptrdiff_t at = 0; at < n; at += kRun) {
        interrupt::poll();
        std::sort(first + at, first + std::min(n, at + kRun), less);
    }
    for (std::ptrdiff_t width = kRun; width < n; width *= 2)
        for (std::ptrdiff_t at = 0; at + width < n; at += 2 * width) {
            interrupt::poll();
            std::inplace_merge(first + at, first + at + width, first + std::min(n, at + 2 * width), less);
        }
}

}  // namespace vf

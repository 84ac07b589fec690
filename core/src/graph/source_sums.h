// Sums of per-source contributions computed side by side. Sources are taken
// in blocks; the sources of a block are searched on the worker pool, each
// writing its contributions to a row of its own, and the rows are then added
// to the totals in source order, entry by entry. Every total therefore gets
// the same additions in the same order as in a one-thread run, and so the
// same value to the last bit, whatever the number of workers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "utilities/parallel.h"
#include "utilities/interrupt.h"

namespace vf::graph {

// Room for the rows of one block: 2^22 doubles (32 MB).
inline constexpr std::size_t kSourceRowBudget = std::size_t{1} << 22;

// make() gives a search object, reused for the sources of one piece;
// contribute(search, source, row) writes a source's contributions into its row
// of `width` entries, all 0.0 beforehand. totals[j] += row[j] for each source
// in the order of `sources`. Adding 0.0 leaves a total as it was, so a row
// needs to hold only what its source contributes.
template <class Make, class Contribute>
void add_source_rows(std::span<const std::uint32_t> sources, std::size_t width, std::vector<double>& totals,
                     const Make& make, const Contribute& contribute) {
    if (sources.empty() || width == 0) return;
    const std::size_t workers = parallel::worker_count();
    const std::size_t block =
        std::clamp<std::size_t>(kSourceRowBudget / width, 1, std::max<std::size_t>(1, 8 * workers));
    const std::size_t grain = std::max<std::size_t>(1, block / (2 * workers));
    std::vector<double> rows(std::min(block, sources.size()) * width);
    for (std::size_t first = 0; first < sources.size(); first += block) {
        const std::size_t count = std::min(block, sources.size() - first);
        std::fill(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count * width), 0.0);
        parallel::reduce_in_pieces(
            count, grain,
            [&](std::size_t begin, std::size_t end) {
                auto search = make();
                for (std::size_t i = begin; i < end; ++i) {
                    interrupt::poll();
                    contribute(search, sources[first + i], &rows[i * width]);
                }
                return 0;
            },
            [](int, int) { return 0; });
        parallel::for_each_in_pieces(width, 4096, [&](std::size_t j) {
            double total = totals[j];
            for (std::size_t i = 0; i < count; ++i) total += rows[i * width + j];
            totals[j] = total;
        });
    }
}

}  // namespace vf::graph

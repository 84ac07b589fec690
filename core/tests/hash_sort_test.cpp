// Hashed pairs sorted by buckets end in std::sort's order, whatever the
// spread of their hashes and the number of workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "utilities/hash.h"
#include "utilities/hash_sort.h"

namespace vf {
namespace {

using Pairs = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// `count` pairs, repeats among them; `top_bits` of the hash kept (0: all
// in one run), to show that uneven hashes only cost time.
Pairs pairs(std::size_t count, int top_bits, unsigned seed) {
    std::mt19937_64 rng(seed);
    Pairs out(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t h = mix_hash(rng() % (count / 3 + 1));
        if (top_bits < 64) h = top_bits == 0 ? h & 0xffffffffffffull : h & ~(~0ull >> top_bits);
        out[i] = {h, static_cast<std::uint32_t>(rng() % 7)};
    }
    return out;
}

class SortHashed : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(SortHashed, GivesStdSortsOrder) {
    const auto [count, top_bits] = GetParam();
    for (std::size_t workers : {std::size_t(1), std::size_t(0)}) {
        std::optional<parallel::WorkerLimit> limit;
        if (workers) limit.emplace(workers);
        Pairs got = pairs(count, top_bits, count + top_bits), expected = got;
        std::sort(expected.begin(), expected.end());
        sort_hashed(got);
        EXPECT_EQ(got, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, SortHashed,
                         ::testing::Combine(::testing::Values(std::size_t(0), std::size_t(5), std::size_t(4096),
                                                              std::size_t(4097), std::size_t(200000)),
                                            ::testing::Values(64, 12, 4, 0)));

}  // namespace
}  // namespace vf

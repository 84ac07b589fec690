/*
 * Checks that work split over threads gives what a plain loop would give, whatever the number of
 * items. The ordering tests run over a range of sizes and compare reduce, map and gather with
 * results built sequentially. The others cover very short lists, a piece that throws, a limit of
 * one worker, and a process forked once the pool has been used. String concatenation serves as the
 * probe in several of them, since its result depends on the order of the joins but not on where
 * the pieces were cut.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>

#include "utilities/parallel.h"

namespace vf {
namespace {

// For n = 3 the pieces [0, 1) and [1, 3) give "0," and "1,2,", which join to "0,1,2,"; any other
// cut gives the same text. With n = 0 the result must be the empty string.
std::string concat_indices(std::size_t n) {
    return parallel::reduce(
        n,
        [](std::size_t begin, std::size_t end) {
            std::string s;
            for (std::size_t i = begin; i < end; ++i) s += std::to_string(i) + ",";
            return s;
        },
        [](std::string left, std::string right) { return left + right; });
}

std::string expected_indices(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += std::to_string(i) + ",";
    return s;
}

class ParallelOrder : public ::testing::TestWithParam<std::size_t> {};

// A join that is not commutative shows any piece joined out of order.
TEST_P(ParallelOrder, ReduceJoinsLeftBeforeRight) {
    EXPECT_EQ(concat_indices(GetParam()), expected_indices(GetParam()));
}

TEST_P(ParallelOrder, MapKeepsInputOrder) {
    std::vector<int> items(GetParam());
    std::iota(items.begin(), items.end(), 0);
    // Widened before multiplying: at the largest size the last item is 100002, and its square,
    // 10000400004, does not fit in a 32-bit int.
    auto squares = parallel::map(items, [](int v) { return static_cast<long long>(v) * v; });
    ASSERT_EQ(squares.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(squares[i], static_cast<long long>(items[i]) * items[i]);
}

// Item i gives i % 4 results (none for some), with grains that do and do not
// divide the count.
TEST_P(ParallelOrder, GatherKeepsItemOrder) {
    // A grain of 0 must be accepted too, and 1024 is larger than most of the sizes tested. The
    // grain may change how the work is cut, never the result.
    for (std::size_t grain : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1024)}) {
        const std::vector<std::string> got =
            parallel::gather<std::string>(GetParam(), grain, [](std::size_t i, std::vector<std::string>& out) {
                // Item 4 adds nothing, item 5 adds "5.0" and item 7 adds "7.0", "7.1" and "7.2",
                // so a result's place in the list cannot be worked out from its item number alone.
                for (std::size_t k = 0; k < i % 4; ++k) out.push_back(std::to_string(i) + "." + std::to_string(k));
            });
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < GetParam(); ++i)
            for (std::size_t k = 0; k < i % 4; ++k) expected.push_back(std::to_string(i) + "." + std::to_string(k));
        EXPECT_EQ(got, expected) << "grain " << grain;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParallelOrder, ::testing::Values(0, 1, 2, 3, 7, 64, 1000, 100003));

TEST(Parallel, ShortListsRunOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    for (std::size_t n : {0, 1}) {
        // The body returns the id of the thread it ran on. For n = 0 this shows that it is still
        // called for the empty range, since a default thread id would not equal the caller's; the
        // map loop below has nothing to check in that case.
        auto ids = parallel::reduce(
            n, [](std::size_t, std::size_t) { return std::this_thread::get_id(); },
            [](std::thread::id a, std::thread::id) { return a; });
        EXPECT_EQ(ids, caller);
        std::vector<int> items(n, 1);
        for (auto id : parallel::map(items, [](int) { return std::this_thread::get_id(); })) EXPECT_EQ(id, caller);
    }
}

// One piece failing cancels the others; pieces that never ran must not be
// joined as results, and the caller gets the first failure.
TEST(Parallel, AFailingPieceReachesTheCallerAndNothingUnfinishedIsJoined) {
    // Which pieces have finished, are running or have not begun when the failure comes depends on
    // timing, so the case is repeated.
    for (int round = 0; round < 50; ++round) {
        try {
            parallel::reduce_in_pieces(
                1u << 16, 16,
                [](std::size_t begin, std::size_t end) {
                    // Index 777 lies in exactly one piece however the range is cut, so there is
                    // one failure and its message is known.
                    if (begin <= 777 && 777 < end) throw std::logic_error("piece 777 failed");
                    return std::vector<std::size_t>(end - begin, begin);
                },
                [](std::vector<std::size_t> left, std::vector<std::size_t> right) {
                    left.insert(left.end(), right.begin(), right.end());
                    return left;
                });
            // Reached only if the exception was lost. FAIL returns from the test, so the remaining
            // rounds are skipped.
            FAIL() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "piece 777 failed");
        }
    }
}

TEST(Parallel, WorkerLimitCapsThePool) {
    {
        // The limit lasts as long as this object, hence the inner block. With a single worker the
        // joined text must still be complete and in order.
        parallel::WorkerLimit limit(1);
        EXPECT_EQ(parallel::worker_count(), 1u);
        EXPECT_EQ(concat_indices(1000), expected_indices(1000));
    }
    // Only a lower bound is checked, because the count depends on the machine.
    EXPECT_GE(parallel::worker_count(), 1u);
}

// A child forked after the parent used the pool must still finish its work.
TEST(Parallel, ForkedChildAfterUseDoesNotHang) {
    // fork copies only the calling thread, so the child inherits the memory of a pool in use but
    // none of its worker threads. Without this first call the pool might not have started, and the
    // test would prove nothing.
    ASSERT_EQ(concat_indices(100000), expected_indices(100000));  // the pool is running now
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<int> items(5000, 2);
        auto doubled = parallel::map(items, [](int v) { return v * 2; });
        // The child reports through its exit status, since a gtest failure recorded in its copy of
        // the memory would not reach the parent.
        bool ok = concat_indices(100000) == expected_indices(100000) && doubled.size() == 5000 && doubled[4999] == 4;
        // _exit skips static destructors, exit handlers and the flushing of buffers copied from
        // the parent, and keeps the child from going on to run the remaining tests.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t done = 0;
    // With WNOHANG waitpid returns 0 while the child is running, so the parent polls every 20 ms
    // for up to 60 seconds. A blocking wait would hang along with the child.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        // Collects the killed child so that it does not remain as a zombie; this wait ends because
        // SIGKILL cannot be ignored.
        waitpid(child, &status, 0);
        FAIL() << "the forked child hung";
    }
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // And the parent's pool still works afterwards.
    EXPECT_EQ(concat_indices(100000), expected_indices(100000));
}

}  // namespace
}  // namespace vf

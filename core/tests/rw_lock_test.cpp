// The reader-writer lock under mixed load: writers exclude everyone, readers
// see whole updates, and nobody is left waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "utilities/rw_lock.h"

namespace {

TEST(RwLock, MixedReadersAndWritersNeverInterleaveOrHang) {
    vf::RwLock lock;
    long a = 0, b = 0;  // a writer keeps them equal
    std::atomic<long> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.lock();
                ++a;
                ++b;
                lock.unlock();
            }
        });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                lock.lock_shared();
                if (a != b) ++torn;
                lock.unlock_shared();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(a, 80000);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(RwLock, WriterWaitsForReaderThenProceeds) {
    vf::RwLock lock;
    lock.lock_shared();
    std::atomic<bool> writer_done{false};
    std::thread writer([&] {
        lock.lock();
        writer_done = true;
        lock.unlock();
    });
    EXPECT_FALSE(lock.try_lock());  // a reader holds it
    lock.unlock_shared();
    writer.join();
    EXPECT_TRUE(writer_done);
    lock.lock_shared();  // free again
    lock.unlock_shared();
}

}  // namespace

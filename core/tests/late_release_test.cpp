#include "utilities/late_release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "utilities/interrupt.h"

namespace vf {
namespace {

// Notes the thread that destroys it.
struct Noted {
    Noted(std::atomic<int>* destroyed_count, std::thread::id* destroyed_by)
        : destroyed(destroyed_count), by(destroyed_by) {}
    Noted(const Noted&) = delete;
    Noted& operator=(const Noted&) = delete;
    std::atomic<int>* destroyed;
    std::thread::id* by;
    std::vector<int> payload = std::vector<int>(1000, 7);
    ~Noted() {
        *by = std::this_thread::get_id();
        destroyed->fetch_add(1);
    }
};

// Runs `body` inside a watched call that stops at its first poll.
template <class Body>
void stopped_call(Body body) {
    interrupt::Watch watch;
    interrupt::stop_at_poll(1);
    EXPECT_THROW(body(), interrupt::Interrupted);
}

TEST(LateRelease, DestroysInPlaceAtTheNormalEndAndOnOtherErrors) {
    std::atomic<int> destroyed{0};
    std::thread::id by;
    { ReleasedAfterStop<Noted> kept(&destroyed, &by); }
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(by, std::this_thread::get_id());
    EXPECT_THROW(
        {
            ReleasedAfterStop<Noted> kept(&destroyed, &by);
            throw std::runtime_error("not a stop");
        },
        std::runtime_error);
    EXPECT_EQ(destroyed.load(), 2);
    EXPECT_EQ(by, std::this_thread::get_id());
}

TEST(LateRelease, AStopHandsTheObjectOverAndTheNextCallWaitsForIt) {
    std::atomic<int> destroyed{0};
    std::thread::id by;
    for (int round = 0; round < 3; ++round) {
        stopped_call([&] {
            ReleasedAfterStop<Noted> kept(&destroyed, &by);
            interrupt::poll();
        });
        late_release::wait_until_released();
        EXPECT_EQ(destroyed.load(), round + 1);
        EXPECT_NE(by, std::this_thread::get_id());
    }
}

TEST(LateRelease, ObjectsMadeDuringTheUnwindingOfAStopStayLocal) {
    // An object whose life began inside a destructor run by the unwinding
    // is no intermediate of the stopped work: it is destroyed in place.
    std::atomic<int> destroyed{0};
    std::thread::id by;
    struct MakesOne {
        std::atomic<int>* destroyed;
        std::thread::id* by;
        ~MakesOne() { ReleasedAfterStop<Noted> inner(destroyed, by); }
    };
    stopped_call([&] {
        MakesOne outer{&destroyed, &by};
        interrupt::poll();
    });
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(by, std::this_thread::get_id());
}

TEST(LateRelease, ManyStopsInARowAllFree) {
    // More objects than the releasing thread queues at once: the rest are
    // destroyed in place, none twice, none lost.
    std::atomic<int> destroyed{0};
    std::thread::id by;
    stopped_call([&] {
        std::vector<std::unique_ptr<ReleasedAfterStop<Noted>>> held;
        for (int i = 0; i < 200; ++i) held.push_back(std::make_unique<ReleasedAfterStop<Noted>>(&destroyed, &by));
        interrupt::poll();
    });
    late_release::wait_until_released();
    EXPECT_EQ(destroyed.load(), 200);
}

}  // namespace
}  // namespace vf

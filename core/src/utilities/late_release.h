// Freeing a stopped call's intermediates after the stop has been answered.
//
// A long call may hold millions of small allocations (polygon lists, tree
// nodes, rings); freeing them one by one on the stopping thread would delay
// the stop by a large part of a second. A `ReleasedAfterStop<T>` owns its T
// on the heap: when it goes while a stop unwinds, it hands the T to one
// releasing thread and the stop goes on at once; at any other time (the
// call's normal end, an error, memory running out) the T is destroyed in
// place, as a plain local would be.
//
// Bounded: the next watched call, and the process's exit, wait until
// everything handed over is freed (`wait_until_released`, one relaxed load
// when nothing is), so at most one stopped call's intermediates outlive it,
// and only until the caller calls again. Where the releasing thread cannot
// take an object (it could not start, its queue is full, the process was
// forked), the object is destroyed in place.
#pragma once

#include <exception>
#include <utility>

#include "utilities/interrupt.h"

namespace vf {

namespace late_release {

// Hands `object` to the releasing thread, which calls destroy(object); calls
// it here when the thread cannot take it. Never throws.
void hand_over(void* object, void (*destroy)(void*)) noexcept;

// Waits until every object handed over has been destroyed.
void wait_until_released() noexcept;

}  // namespace late_release

template <class T>
class ReleasedAfterStop {
public:
    template <class... A>
    explicit ReleasedAfterStop(A&&... args)
        : object_(new T(std::forward<A>(args)...)), uncaught_(std::uncaught_exceptions()) {}
    ~ReleasedAfterStop() {
        if (std::uncaught_exceptions() > uncaught_ && interrupt::stop_requested())
            late_release::hand_over(object_, [](void* p) { delete static_cast<T*>(p); });
        else
            delete object_;
    }
    ReleasedAfterStop(const ReleasedAfterStop&) = delete;
    ReleasedAfterStop& operator=(const ReleasedAfterStop&) = delete;

    T& operator*() const noexcept { return *object_; }
    T* operator->() const noexcept { return object_; }

private:
    T* object_;
    int uncaught_;
};

}  // namespace vf

// The most sweeps or steps an iterative graph method may be asked for: a
// larger count is refused before the graph is read, so that no call is asked
// to run for days (Ctrl-C stops the loops, which poll between sweeps).
#pragma once

#include <cstdint>
#include <string>

#include "utilities/errors.h"

namespace vf::graph {

inline constexpr std::uint64_t kMaxIterations = 100000;

inline void check_iterations(std::uint64_t count, const char* name) {
    if (count > kMaxIterations)
        throw KernelError(std::string(name) + " must be at most " + std::to_string(kMaxIterations) + ", got " +
                          std::to_string(count));
}

}  // namespace vf::graph

// The most sweeps or steps an iterative graph method may be asked for. These
// loops run while the Python interpreter waits and cannot be interrupted, so
// a larger count is refused before the graph is read.
#pragma once

#include <cstdint>
#include <string>

#include "topology/types.h"

namespace vf::graph {

inline constexpr std::uint64_t kMaxIterations = 100000;

inline void check_iterations(std::uint64_t count, const char* name) {
    if (count > kMaxIterations)
        throw KernelError(std::string(name) + " must be at most " + std::to_string(kMaxIterations) + ", got " +
                          std::to_string(count));
}

}  // namespace vf::graph

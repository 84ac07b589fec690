// Checks of Boolean results shared by the Boolean tests.
#pragma once

#include <gtest/gtest.h>

#include "boolean/boolean.h"
#include "topology/cell.h"
#include "topology/shell.h"

namespace vf::testing {

// The cell of a successful result (checked).
inline CellHandle cell_of(const BooleanResult& r) {
    EXPECT_TRUE(r.success) << r.message;
    EXPECT_TRUE(r.message.empty());
    return r.result ? r.result->as<TopologyKind::Cell>() : CellHandle{};
}

inline bool all_shells_closed(const TopologyStore& s, CellHandle c) {
    for (ShellHandle sh : Cell::shells(s, c))
        if (!Shell::is_closed(s, sh)) return false;
    return true;
}

}  // namespace vf::testing

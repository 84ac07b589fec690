// A far result checked before it is given. Far from the origin the spacing
// of doubles is a sizeable part of the cells, and an answer the rounding
// spoilt must be refused rather than returned: a result is trusted when
// every shell is closed, its mesh welded by position closes (two vertex
// records at one place only where the solid touches itself) and no face is
// folded, the volume its own faces enclose as written is its cell
// volume, that volume is more than the rounding of the corners makes, and
// it lies where the operands' volumes allow.
#pragma once

#include <vector>

#include "boolean/boolean.h"

namespace vf::Boolean {

struct Operands {
    CellHandle a, b;
    BooleanOperation op;
    bool closed = true;  // both operands' shells all closed: their volumes bound the result's
    // Input faces read against their own winding (a cell of a complex holds
    // its neighbour's face): given back whole, they count as they were read.
    std::vector<FaceHandle> read_reversed = {};
};

bool trustworthy(const TopologyStore& s, CellHandle result, const Operands& operands);

}  // namespace vf::Boolean

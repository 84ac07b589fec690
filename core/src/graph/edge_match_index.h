// Whether any edge of a list matches a query edge: the ends (a, b) match the
// ends (c, d) of a listed edge in either direction, each pair of positions
// strictly within the tolerance. Edges are hashed by the grid cells of both
// their ends, so a query looks only at edges running between the cells near
// its two ends: many edges sharing one end (a hub) cost nothing to a query
// that does not run to their other ends.
#pragma once

#include <cstdint>
#include <vector>

#include "utilities/flat_hash.h"
#include "utilities/point3.h"

namespace vf::graph {

class EdgeMatchIndex {
public:
    // `ends` holds two positions per edge, start then end.
    EdgeMatchIndex(std::vector<Point3> ends, double tolerance);

    bool matches_any(const Point3& a, const Point3& b) const;

private:
    enum class Mode : std::uint8_t { Nothing, Scan, Grid };
    struct CellPair {
        std::uint64_t low, high;
        friend bool operator==(const CellPair&, const CellPair&) = default;
    };
    struct CellPairHash {
        std::size_t operator()(const CellPair& k) const noexcept;
    };
    // The grid keys of the cells that can hold a position within the
    // tolerance of p, the cell holding p first; false when there are none.
    bool near_cells(const Point3& p, std::uint64_t keys[27], int& count) const;
    // The cell number along one axis, kept within the grid.
    std::int64_t cell_of(double coordinate, int axis) const noexcept;
    std::uint64_t key_of(const Point3& p) const noexcept;
    bool matches(std::uint32_t edge, const Point3& a, const Point3& b) const noexcept;

    std::vector<Point3> ends_;
    double tolerance_;
    Mode mode_ = Mode::Nothing;
    double origin_[3] = {0.0, 0.0, 0.0};
    double per_unit_ = 1.0;  // grid cells per unit length
    std::int64_t last_cell_[3] = {0, 0, 0};
    FlatHashMap<CellPair, std::uint32_t, CellPairHash> bucket_of_;
    std::vector<std::uint32_t> starts_;  // bucket k holds edges_[starts_[k] .. starts_[k + 1])
    std::vector<std::uint32_t> edges_;
};

}  // namespace vf::graph

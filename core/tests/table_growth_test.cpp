// Writers that make room before linking parents must still grow their table
// geometrically: room for exactly one more record copies the table every time.
#include <gtest/gtest.h>

#include <set>

#include "topology/store.h"

using namespace vf;

TEST(TableGrowth, WritersGrowTheirTablesGeometrically) {
    TopologyStore s;
    VertexHandle hub = s.add_vertex(0, 0, 0);
    std::set<std::size_t> edge_capacities, wire_capacities, face_capacities;
    for (int i = 0; i < 4000; ++i) {
        EdgeHandle e = s.add_edge(hub, s.add_vertex(i, 1, 0));
        WireHandle w = s.add_wire({e}, {true}, false);
        s.add_face(w, {});
        edge_capacities.insert(s.edges.records.capacity());
        wire_capacities.insert(s.wires.records.capacity());
        face_capacities.insert(s.faces.records.capacity());
    }
    // 4000 appends: a dozen reallocations when doubling, thousands one by one.
    EXPECT_LT(edge_capacities.size(), 16u);
    EXPECT_LT(wire_capacities.size(), 16u);
    EXPECT_LT(face_capacities.size(), 16u);
}

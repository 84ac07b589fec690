// The fixture of the kernel tests: a store of its own for each test and the
// small builders they share.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "builders.h"

namespace vf::testing {

inline void expect_point(std::optional<Point3> got, Point3 want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_DOUBLE_EQ(got->x, want.x);
    EXPECT_DOUBLE_EQ(got->y, want.y);
    EXPECT_DOUBLE_EQ(got->z, want.z);
}

// A store of its own for each test, and the small builders the kernel tests share.
struct StoreFixture : ::testing::Test {
    TopologyStore s;
    VertexHandle v(double x, double y = 0, double z = 0) { return s.add_vertex(x, y, z); }
    EdgeHandle edge(Point3 a, Point3 b) { return s.add_edge(s.add_vertex(a.x, a.y, a.z), s.add_vertex(b.x, b.y, b.z)); }
    WireHandle wire(const std::vector<Point3>& points, bool closed = true) {
        return Wire::by_vertices(s, vertices_at(s, points), closed);
    }
    FaceHandle quad(VertexHandle a, VertexHandle b, VertexHandle c, VertexHandle d) {
        return s.add_face(Wire::by_vertices(s, {a, b, c, d}, true), {});
    }
    // A unit box with shared edges: its six faces over eight vertices.
    std::vector<FaceHandle> unit_box_faces() {
        VertexHandle p[8];
        for (int i = 0; i < 8; ++i) p[i] = v(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        std::vector<FaceHandle> out;
        for (auto& q : quads)
            out.push_back(s.add_face(Wire::by_vertices(s, {p[q[0]], p[q[1]], p[q[2]], p[q[3]]}, true), {}));
        return out;
    }
};

}  // namespace vf::testing

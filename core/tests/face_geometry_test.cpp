// Large faces keep the geometry their measures read: the kept values are the
// ones read afresh, and cell complex assembly that moves a vertex of the
// face makes them be read again.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <random>
#include <thread>

#include "builders.h"
#include "geometry/ring_geometry.h"
#include "topology/cell_complex.h"
#include "topology/face_geometry.h"
#include "topology/face_measures.h"
#include "topology/views.h"

using namespace vf;
using namespace vf::testing;

namespace {

// n corners round (cx, cy), the first at (cx + r, cy), jagged so that it is concave.
Profile jagged(std::size_t n, double cx, double cy, double r) {
    Profile out;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
        const double k = i % 2 == 0 ? r : 0.6 * r;
        out.emplace_back(cx + k * std::cos(t), cy + k * std::sin(t));
    }
    return out;
}

std::vector<Point3> in_plane(const Profile& p, double z = 0.0) {
    std::vector<Point3> out;
    for (auto [x, y] : p) out.push_back({x, y, z});
    return out;
}

bool kept(const TopologyStore& s, FaceHandle f) {
    return read_record(s, f, [](const FaceRecord& r) { return r.geometry_cache.load() != nullptr; });
}

// What the measures give when the face is read afresh.
struct Fresh {
    double area, perimeter;
    Point3 centre;
    BoundingBox bounds;
};

Fresh read_afresh(const TopologyStore& s, FaceHandle f) {
    const Face::Rings r = Face::rings(s, f);
    return {Face::area(r), Face::wires_length(s, Face::wires(s, f)), Face::center_of_mass(r), Ring::bounds(r.distinct)};
}

TEST(FaceGeometry, KeptValuesAreTheFreshOnes) {
    TopologyStore s;
    FaceHandle small = polygon(s, in_plane(jagged(Face::kCachedCorners - 1, 0, 0, 1)));
    FaceHandle large = polygon(s, in_plane(jagged(200, 0, 0, 5)), {in_plane(jagged(40, 1, 0, 1)), in_plane(jagged(40, -1, 0, 1))});
    EXPECT_EQ(Face::area(s, small), read_afresh(s, small).area);
    EXPECT_FALSE(kept(s, small));
    const Fresh fresh = read_afresh(s, large);
    EXPECT_FALSE(kept(s, large));
    EXPECT_EQ(Face::area(s, large), fresh.area);
    EXPECT_TRUE(kept(s, large));
    EXPECT_EQ(Face::perimeter(s, large), fresh.perimeter);
    EXPECT_EQ(Face::center_of_mass(s, large), fresh.centre);
    EXPECT_EQ(Face::bounding_box(s, large), fresh.bounds);

    // Point tests through the index agree with each ring's own test.
    const Face::Rings r = Face::rings(s, large);
    const Point3 n = *Face::normal(s, large);
    const Ring::PlaneFrame frame = Ring::PlaneFrame::make(fresh.centre, n);
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> at(-6, 6);
    for (int i = 0; i < 4000; ++i) {
        const Point3 p{at(rng), at(rng), fresh.centre.z};
        const auto q = frame.map(p);
        bool want = Ring::contains(frame, r.ring(0), q);
        for (std::size_t k = 1; k < r.size(); ++k) want = want && !Ring::contains(frame, r.ring(k), q);
        EXPECT_EQ(Face::contains_point(s, large, p), want);
    }
    EXPECT_FALSE(Face::contains_point(s, large, {0, 4, 1e-9}));  // off the plane
}

TEST(FaceGeometry, AssemblyThatMovesAVertexRefreshesIt) {
    TopologyStore s;
    CellHandle cube = box(s, {0, 0, 0});
    // A prism whose first corner lies 2e-7 from the cube's corner at the
    // origin: assembly rewires it onto that corner.
    Profile base = jagged(40, -3, 0, 3);
    base[0].first += 2e-7;
    CellHandle post = prism(s, base, 1.0);
    const FaceHandle bottom = Cell::faces(s, post)[0];
    const Point3 before = Face::center_of_mass(s, bottom);
    EXPECT_TRUE(kept(s, bottom));
    CellComplex::by_cells(s, {cube, post});
    const Fresh after = read_afresh(s, bottom);
    EXPECT_NE(after.centre, before);
    EXPECT_EQ(Face::center_of_mass(s, bottom), after.centre);
    EXPECT_EQ(Face::area(s, bottom), after.area);
    EXPECT_EQ(Face::perimeter(s, bottom), after.perimeter);
}

TEST(FaceGeometry, ThreadsFillAndReadItTogether) {
    TopologyStore s;
    std::vector<FaceHandle> faces;
    for (int k = 0; k < 8; ++k) faces.push_back(polygon(s, in_plane(jagged(300, 0, 0, 5))));
    // The answers of the plain scan, from another face over the same outline.
    FaceHandle reference = polygon(s, in_plane(jagged(300, 0, 0, 5)));
    const Face::Rings r = Face::rings(s, reference);
    const Ring::PlaneFrame frame = Ring::PlaneFrame::make(Face::center_of_mass(r), *Face::normal(s, reference));
    std::vector<Point3> points;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> at(-6, 6);
    for (int i = 0; i < 400; ++i) points.push_back({at(rng), at(rng), 0});
    std::vector<char> want;
    for (const Point3& p : points) want.push_back(Face::rings_contain(frame, r, *Face::normal(s, reference), p));
    const double area = Face::area(s, reference), perimeter = Face::perimeter(s, reference);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (FaceHandle f : faces) {
                for (std::size_t i = 0; i < points.size(); ++i)
                    if (Face::contains_point(s, f, points[(i + 37 * t) % points.size()]) != want[(i + 37 * t) % points.size()])
                        ++wrong;
                if (Face::area(s, f) != area || Face::perimeter(s, f) != perimeter) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(FaceGeometry, StaleFaceIsRefused) {
    TopologyStore s;
    FaceHandle large = polygon(s, in_plane(jagged(100, 0, 0, 5)));
    Face::area(s, large);
    s.clear();
    polygon(s, in_plane(jagged(100, 0, 0, 5)));
    EXPECT_THROW(Face::large_geometry(s, large), StaleHandleError);
    EXPECT_THROW(Face::contains_point(s, large, {0, 0, 0}), StaleHandleError);
}

}  // namespace

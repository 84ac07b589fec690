// Results of the Boolean operations as records: solids that only touch, the
// caller's faces given back as themselves, and faces with holes that meshes
// cover exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <string>

#include "boolean/boolean.h"
#include "boolean_checks.h"
#include "boolean_solids.h"
#include "mesh/mesh_generator.h"
#include "topology/cell.h"
#include "topology/face.h"
#include "topology/record_dictionary.h"
#include "topology/shell.h"
#include "topology/wire.h"

namespace vf {
namespace {

using namespace vf::testing;
using Op = BooleanOperation;

template <class H>
bool contains(const std::vector<H>& list, H item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Two unit cubes meeting along an edge, at a corner or along part of an edge.
struct TouchCase {
    const char* name;
    Point3 b_at;
};

struct Touching : ::testing::TestWithParam<std::tuple<TouchCase, bool>> {};

// Turned about z the cubes are no boxes, so every operation cuts; as they are,
// the union is no box and still cuts.
TEST_P(Touching, UnionIsBothSolidsClosedAndTheOthersAsIfApart) {
    const auto& [c, turned] = GetParam();
    TopologyStore s;
    const double angle = turned ? 0.5 : 0.0;
    const CellHandle a = rotated_box(s, {0, 0, 1}, angle, {0, 0, 0});
    const CellHandle b = rotated_box(s, {0, 0, 1}, angle, rotated(c.b_at, {0, 0, 1}, angle));
    const CellHandle u = cell_of(Boolean::perform_operation(s, a, b, Op::Union));
    EXPECT_TRUE(all_shells_closed(s, u));
    EXPECT_NEAR(Cell::volume(s, u), 2.0, 1e-12);
    // Every face keeps its corners, so the faces are the cubes' own records.
    std::size_t own = 0;
    const std::vector<FaceHandle> faces = Cell::faces(s, u);
    for (CellHandle input : {a, b})
        for (FaceHandle f : Cell::faces(s, input)) own += contains(faces, f);
    EXPECT_EQ(own, 12u);
    if (!turned) return;
    EXPECT_EQ(Boolean::perform_operation(s, a, b, Op::Intersection).message,
              "Boolean operation resulted in empty geometry");
    const CellHandle d = cell_of(Boolean::perform_operation(s, a, b, Op::Difference));
    EXPECT_TRUE(all_shells_closed(s, d));
    EXPECT_NEAR(Cell::volume(s, d), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cubes, Touching,
    ::testing::Combine(::testing::Values(TouchCase{"edge", {1, 1, 0}}, TouchCase{"corner", {1, 1, 1}},
                                         TouchCase{"part_of_an_edge", {1, 1, 0.5}}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_turned" : "_axis_aligned");
    });

// Boxes with an inner box taken out, all turned about z by one angle.
CellHandle turned_between(TopologyStore& s, Point3 lo, Point3 hi, double angle) {
    Corners c;
    for (int i = 0; i < 8; ++i)
        c[i] = rotated({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}, {0, 0, 1}, angle);
    return hexahedron(s, c);
}

CellHandle hollowed(TopologyStore& s, Point3 lo, Point3 hi, Point3 hole_lo, Point3 hole_hi, double angle) {
    return cell_of(Boolean::perform_operation(s, turned_between(s, lo, hi, angle),
                                              turned_between(s, hole_lo, hole_hi, angle), Op::Difference));
}

struct CavityCase {
    const char* name;
    Point3 hole_lo, hole_hi;  // taken out of the second box
    double volume;
    std::size_t shells;
};

struct CavityTouching : ::testing::TestWithParam<std::tuple<CavityCase, bool>> {};

// A box with a cavity, cut by a box from which a notch (or a cavity of its
// own) was taken that meets the cavity along an edge: at that edge four faces
// meet, and the cavity stays an inner shell of its own, every shell closed.
TEST_P(CavityTouching, IntersectionKeepsEachShellClosed) {
    const auto& [c, turned] = GetParam();
    const double angle = turned ? 0.3 : 0.0;
    TopologyStore s;
    const CellHandle a = hollowed(s, {0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {2, 2, 3}, angle);
    const CellHandle b = hollowed(s, {0, 0, 0}, {4, 4, 4}, c.hole_lo, c.hole_hi, angle);
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        const CellHandle r = cell_of(Boolean::perform_operation(s, x, y, Op::Intersection));
        EXPECT_TRUE(all_shells_closed(s, r));
        EXPECT_EQ(Cell::shells(s, r).size(), c.shells);
        EXPECT_NEAR(Cell::volume(s, r), c.volume, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CavityTouching,
    ::testing::Combine(::testing::Values(CavityCase{"notch", {2, 2, 1}, {4.5, 4.5, 3}, 54.0, 2},
                                         CavityCase{"cavity", {2, 2, 1}, {3, 3, 3}, 60.0, 3}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_turned" : "_axis_aligned");
    });

// A sphere whose faces all carry a tag, united with and cut by a box that
// covers part of it.
TEST(KeptFaces, AreTheCallersRecordsAndNewFacesFromWholeOnesKeepTheTag) {
    for (Op op : {Op::Union, Op::Difference}) {
        TopologyStore s;
        const CellHandle sphere = uv_sphere(s, {0, 0, 0}, 1.0, 16, 8);
        const std::vector<FaceHandle> sphere_faces = Cell::faces(s, sphere);
        std::vector<double> whole_areas;
        for (FaceHandle f : sphere_faces) {
            set_dictionary_value(s, f, "material", DictionaryValue(std::string("glass")));
            whole_areas.push_back(Face::area(s, f));
        }
        const CellHandle box = box_between(s, {0.3, -2, -2}, {3, 2, 2});
        // Sphere minus box keeps the sphere's faces; box minus sphere turns
        // the sphere's faces inside the box round (new faces, same tag).
        const CellHandle r = op == Op::Union ? cell_of(Boolean::perform_operation(s, sphere, box, op))
                                             : cell_of(Boolean::perform_operation(s, box, sphere, op));
        EXPECT_TRUE(all_shells_closed(s, r));
        const ShellHandle shell = Cell::outer_shell(s, r);
        std::size_t own = 0, tagged = 0;
        for (FaceHandle f : Cell::faces(s, r)) {
            const auto tag = get_dictionary_value(s, f, "material");
            if (contains(sphere_faces, f)) {
                ++own;
                EXPECT_TRUE(tag && tag->as_string() == "glass");
                EXPECT_TRUE(contains(Face::shells(s, f), shell));
            } else if (tag) {
                // Only a face that was not cut carries its source's tag.
                ++tagged;
                const double area = Face::area(s, f);
                EXPECT_TRUE(std::any_of(whole_areas.begin(), whole_areas.end(),
                                        [&](double w) { return std::fabs(w - area) <= 1e-12; }));
            }
        }
        if (op == Op::Union) {
            EXPECT_GT(own, sphere_faces.size() / 2);
        } else {
            EXPECT_EQ(own, 0u);
            EXPECT_GT(tagged, 0u);
        }
    }
}

// A box and a sphere through three of its faces: the three faces the sphere
// comes nowhere near are the box's own records, beside faces that were cut
// (one of them round a hole), and the shell is closed.
TEST(KeptFaces, FacesKeptWholeBesideCutFacesAreTheCallersRecords) {
    for (Op op : {Op::Union, Op::Difference}) {
        TopologyStore s;
        const CellHandle box = box_between(s, {0, 0, 0}, {2, 2, 2});
        const CellHandle sphere = uv_sphere(s, {1.2, 1.1, 1.05}, 1.0, 8, 8);
        std::vector<FaceHandle> low;
        for (FaceHandle f : Cell::faces(s, box)) {
            const Point3 n = *Face::normal(s, f);
            if (n.x + n.y + n.z < -0.5) low.push_back(f);
        }
        ASSERT_EQ(low.size(), 3u);
        const CellHandle r = cell_of(Boolean::perform_operation(s, box, sphere, op));
        EXPECT_TRUE(all_shells_closed(s, r));
        const std::vector<FaceHandle> faces = Cell::faces(s, r);
        for (FaceHandle f : low) {
            EXPECT_TRUE(contains(faces, f)) << "op " << int(op);
            EXPECT_TRUE(contains(Face::shells(s, f), Cell::outer_shell(s, r)));
        }
    }
}

// A prism of many sides through a box: the box's top and bottom are cut round
// it, and their pieces join into one face with a hole of all the prism's sides.
TEST(KeptFaces, AFaceCutRoundAHoleHasTheHole) {
    for (int sides : {12, 60}) {
        TopologyStore s;
        const CellHandle box = box_between(s, {-2, -2, 0}, {2, 2, 1});
        const CellHandle rod = prism(s, regular_polygon(sides, 1.0), 3.0, {0.1, 0.2, -1});
        const CellHandle d = cell_of(Boolean::perform_operation(s, box, rod, Op::Difference));
        EXPECT_TRUE(all_shells_closed(s, d));
        EXPECT_NEAR(Cell::volume(s, d), 16.0 - 0.5 * sides * std::sin(2 * std::numbers::pi / sides), 1e-12);
        std::size_t holed = 0;
        for (FaceHandle f : Cell::faces(s, d))
            for (WireHandle hole : Face::internal_boundaries(s, f)) holed += Wire::vertices(s, hole).size() == std::size_t(sides);
        EXPECT_EQ(holed, 2u) << sides << " sides";
        EXPECT_NEAR(MeshGenerator::from_cell(s, d).area(), Cell::area(s, d), 1e-12 * Cell::area(s, d));
    }
}

// Pairs of turned boxes: a union can leave a face whose pieces join round a
// hole. The faces come out with holes, and the triangles of the cell's mesh
// cover exactly the faces: the same area, and closed once welded by position.
TEST(KeptFaces, MeshesOfRandomResultsCoverTheirFaces) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    std::size_t holes = 0;
    for (int round = 0; round < 200; ++round) {
        TopologyStore s;
        const CellHandle a = rotated_box(s, {u(rng), u(rng), u(rng)}, 3 * u(rng), {0.3 * u(rng), 0.3 * u(rng), 0.3 * u(rng)});
        const CellHandle b = rotated_box(s, {u(rng), u(rng), u(rng)}, 3 * u(rng), {0.5 * u(rng), 0.5 * u(rng), 0.5 * u(rng)});
        for (Op op : {Op::Union, Op::Intersection, Op::Difference}) {
            const BooleanResult r = Boolean::perform_operation(s, a, b, op);
            if (!r.success) continue;
            const CellHandle c = r.result->as<TopologyKind::Cell>();
            for (FaceHandle f : Cell::faces(s, c)) holes += !Face::internal_boundaries(s, f).empty();
            const TriangleMesh m = MeshGenerator::from_cell(s, c);
            EXPECT_NEAR(m.area(), Cell::area(s, c), 1e-12 * Cell::area(s, c)) << "round " << round << " op " << int(op);
            // Welded by position, every edge is walked as often one way as the
            // other (straight corners are cut off as flat triangles, so an edge
            // may be walked more than twice).
            std::map<std::pair<std::uint64_t, std::uint64_t>, int> balance;
            std::map<std::tuple<double, double, double>, std::uint64_t> id;
            auto key = [&](std::uint32_t i) {
                const Point3 p = m.vertices[i];
                return id.emplace(std::tuple{p.x, p.y, p.z}, id.size()).first->second;
            };
            for (const auto& t : m.triangles)
                for (int k = 0; k < 3; ++k) {
                    const std::uint64_t x = key(t[k]), y = key(t[(k + 1) % 3]);
                    balance[{std::min(x, y), std::max(x, y)}] += x < y ? 1 : -1;
                }
            EXPECT_TRUE(std::all_of(balance.begin(), balance.end(), [](const auto& e) { return e.second == 0; }))
                << "round " << round << " op " << int(op);
        }
    }
    EXPECT_GT(holes, 0u);
}

}  // namespace
}  // namespace vf

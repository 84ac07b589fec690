// New faces written in one batch give the records that the one-record
// writers make one after another, over existing and new vertices alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "builders.h"
#include "topology/face_batch.h"
#include "topology/record_dictionary.h"
#include "topology/shell_sides.h"

using namespace vf;
using namespace vf::testing;

namespace {

// Every record by index: its fields with handles as indices (identifiers
// differ between stores), and the parent lists.
std::vector<std::vector<double>> records_of(const TopologyStore& s) {
    std::vector<std::vector<double>> rows;
    auto all = [](std::vector<double>& row, const auto& list) {
        for (auto h : list) row.push_back(h.index);
        row.push_back(-1);
    };
    for_each_record<TopologyKind::Vertex>(s, [&](const VertexRecord& r) {
        std::vector<double> row{0, r.x, r.y, r.z};
        all(row, r.edges);
        rows.push_back(row);
    });
    for_each_record<TopologyKind::Edge>(s, [&](const EdgeRecord& r) {
        std::vector<double> row{1, double(r.start.index), double(r.end.index)};
        all(row, r.wires);
        all(row, r.faces);
        rows.push_back(row);
    });
    for_each_record<TopologyKind::Wire>(s, [&](const WireRecord& r) {
        std::vector<double> row{2, double(r.closed)};
        all(row, r.edges);
        for (bool b : r.orientations) row.push_back(b);
        all(row, r.faces);
        rows.push_back(row);
    });
    for_each_record<TopologyKind::Face>(s, [&](const FaceRecord& r) {
        std::vector<double> row{3, double(r.outer_wire.index), double(r.dictionary.size())};
        all(row, r.inner_wires);
        rows.push_back(row);
    });
    return rows;
}

template <TopologyKind K>
bool identifiers_increase(const TopologyStore& s) {
    TopologyId last = 0;
    bool increasing = true;
    for_each_record<K>(s, [&](const auto& r) {
        increasing = increasing && r.id > last;
        last = r.id;
    });
    return increasing;
}

// A box to build next to, and the plan: a face over four of its corners
// (its edges are the box's own), a triangle from two box corners to a new
// point (the second new point is never used), a square with a hole, and a
// ring of two corners (an open wire of one edge).
FaceBatch::Plan plan_beside(TopologyStore& s) {
    prism_faces(s, rectangle(2, 1), 1.5);
    FaceBatch::Plan p;
    for_each_record<TopologyKind::Vertex>(s, [&](const VertexRecord& r) {
        if (p.existing.size() < 8) p.existing.push_back(VertexHandle{r.id, static_cast<std::uint32_t>(p.existing.size())});
    });
    p.new_points = {{5, 5, 5}, {9, 9, 9}, {0, 0, 7}, {4, 0, 7}, {4, 4, 7}, {0, 4, 7}, {1, 1, 7}, {1, 3, 7}, {3, 3, 7}};
    p.walk = {3, 2, 1, 0, /**/ 0, 1, 8, /**/ 10, 11, 12, 13, /**/ 14, 15, 16, /**/ 8, 4};
    p.ring_end = {4, 7, 11, 14, 16};
    p.face_end = {1, 2, 4, 5};
    return p;
}

TEST(FaceBatch, SameRecordsAsTheOneByOneWriters) {
    TopologyStore batch, single;
    FaceBatch::Plan plan = plan_beside(batch);
    const FaceBatch::Plan same = plan_beside(single);
    plan.dictionaries.resize(plan.face_end.size());
    plan.dictionaries[1].set("material", DictionaryValue("glass"));
    const std::vector<FaceHandle> made = FaceBatch::write(batch, plan);

    // The same with add_vertex (first use order), Wire::by_vertices and add_face.
    std::vector<VertexHandle> vertex(same.existing.begin(), same.existing.end());
    vertex.resize(plan.existing.size() + plan.new_points.size());
    std::vector<FaceHandle> expected;
    std::size_t ring = 0, corner = 0;
    for (std::uint32_t v : plan.walk)
        if (v >= plan.existing.size() && vertex[v].id == 0) {
            const Point3 p = plan.new_points[v - plan.existing.size()];
            vertex[v] = single.add_vertex(p.x, p.y, p.z);
        }
    for (std::uint32_t face_end : plan.face_end) {
        std::vector<WireHandle> wires;
        for (; ring < face_end; corner = plan.ring_end[ring++]) {
            std::vector<VertexHandle> walk;
            for (std::size_t i = corner; i < plan.ring_end[ring]; ++i) walk.push_back(vertex[plan.walk[i]]);
            wires.push_back(Wire::by_vertices(single, walk, true));
        }
        const WireHandle outer = wires.front();
        wires.erase(wires.begin());
        expected.push_back(single.add_face(outer, wires));
    }
    replace_dictionary(single, expected[1], plan.dictionaries[1].clone());

    EXPECT_EQ(records_of(batch), records_of(single));
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i].index, expected[i].index);
    EXPECT_EQ(get_dictionary(batch, made[1]).size(), 1u);
    EXPECT_TRUE(identifiers_increase<TopologyKind::Vertex>(batch) && identifiers_increase<TopologyKind::Edge>(batch) &&
                identifiers_increase<TopologyKind::Wire>(batch) && identifiers_increase<TopologyKind::Face>(batch));
    // The unused new point made no vertex; the face over box corners reused
    // the box's edges.
    EXPECT_EQ(record_count<TopologyKind::Vertex>(batch), 8u + 8u);
    EXPECT_EQ(record_at<TopologyKind::Edge>(batch, 0, [](const EdgeRecord& r) { return r.faces.size(); }), 3u);
}

TEST(FaceBatch, RefusalsAppendNothing) {
    TopologyStore s;
    FaceBatch::Plan good = plan_beside(s);
    const auto before = s.stats();
    auto refused = [&](FaceBatch::Plan p) {
        EXPECT_THROW(FaceBatch::write(s, std::move(p)), KernelError);
        EXPECT_EQ(s.stats(), before);
    };
    FaceBatch::Plan stale = good;
    stale.existing[2].id += 1000;
    refused(stale);
    FaceBatch::Plan lone = good;  // a ring of one corner
    lone.walk = {0};
    lone.ring_end = {1};
    lone.face_end = {1};
    refused(lone);
    FaceBatch::Plan nameless = good;  // a corner beyond every vertex
    nameless.walk[0] = 99;
    refused(nameless);
    FaceBatch::Plan ringless = good;  // a face without rings
    ringless.face_end = {1, 1, 2, 4, 5};
    refused(ringless);
}

// ---- faces with the shells and cell over them, in one write ----

// The corners of a unit cube's faces, wound outwards: bottom, top, sides.
const std::vector<std::vector<std::uint32_t>> kCubeRings = {
    {3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

std::vector<Point3> cube_points(double size, Point3 at = {}) {
    std::vector<Point3> out;
    for (double z : {0.0, size})
        for (auto [x, y] : rectangle(size, size)) out.push_back({at.x + x, at.y + y, at.z + z});
    return out;
}

// A unit cube whose edges are its own (never found for sharing), walked
// by wires of orientation flags: its vertices and faces.
std::pair<std::vector<VertexHandle>, std::vector<FaceHandle>> cube_of_own_edges(TopologyStore& s) {
    const std::vector<VertexHandle> v = vertices_at(s, cube_points(1.0));
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<EdgeHandle, std::uint32_t>> edges;
    std::vector<FaceHandle> faces;
    for (const auto& ring : kCubeRings) {
        std::vector<EdgeHandle> uses;
        std::vector<bool> forward;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::uint32_t a = ring[i], b = ring[(i + 1) % ring.size()];
            auto [it, made] = edges.try_emplace({std::min(a, b), std::max(a, b)});
            if (made) it->second = {s.add_edge_no_share(v[a], v[b]), a};
            uses.push_back(it->second.first);
            forward.push_back(it->second.second == a);
        }
        faces.push_back(s.add_face(s.add_wire(uses, forward, true), {}));
    }
    return {v, faces};
}

// A cube's rings into a batch, over corners numbered from `first`.
void add_cube_rings(FaceBatch::Plan& p, std::uint32_t first, std::size_t from = 0, std::size_t to = 6) {
    for (std::size_t f = from; f < to; ++f) {
        for (std::uint32_t c : kCubeRings[f]) p.walk.push_back(first + c);
        p.ring_end.push_back(static_cast<std::uint32_t>(p.walk.size()));
        p.face_end.push_back(static_cast<std::uint32_t>(p.ring_end.size()));
    }
}

// The store's vertices, in table order.
std::vector<VertexHandle> every_vertex(const TopologyStore& s) {
    std::vector<VertexHandle> out;
    for_each_record<TopologyKind::Vertex>(s, [&](const VertexRecord& r) {
        out.push_back(VertexHandle{r.id, static_cast<std::uint32_t>(out.size())});
    });
    return out;
}

struct CellCase {
    const char* name;
    // Builds what the cell is made next to, and the batch and its shells.
    std::function<void(TopologyStore&, FaceBatch::Plan&, FaceBatch::CellShells&)> build;
    std::vector<bool> closed;  // per shell, outer first
    std::size_t new_edges;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

void one_shell_of_all(FaceBatch::CellShells& c, std::size_t faces) {
    for (std::uint32_t f = 0; f < faces; ++f) c.faces.push_back(f);
    c.shell_end.push_back(static_cast<std::uint32_t>(faces));
}

class FaceBatchCell : public ::testing::TestWithParam<CellCase> {};

// The closed flags, decided before the write, are what the closed test
// finds in the store after it, and the batch's sides between existing
// corners reuse the edges made for sharing there.
TEST_P(FaceBatchCell, ShellsClosedAsTheirFacesAreWritten) {
    TopologyStore s;
    FaceBatch::Plan p;
    FaceBatch::CellShells shells;
    GetParam().build(s, p, shells);
    const std::size_t edges_before = record_count<TopologyKind::Edge>(s);
    const std::size_t faces_before = record_count<TopologyKind::Face>(s);
    const TopologyId first = NEXT_ID.load();
    const std::size_t new_faces = p.face_end.size();
    const CellHandle cell = FaceBatch::write_cell(s, p, shells);

    std::vector<ShellHandle> written{record_at<TopologyKind::Cell>(s, cell.index, [](const CellRecord& r) {
        return r.outer_shell;
    })};
    record_at<TopologyKind::Cell>(s, cell.index, [&](const CellRecord& r) {
        written.insert(written.end(), r.inner_shells.begin(), r.inner_shells.end());
        return 0;
    });
    ASSERT_EQ(written.size(), GetParam().closed.size());
    for (std::size_t k = 0; k < written.size(); ++k) {
        const auto [faces, flag] = record_at<TopologyKind::Shell>(s, written[k].index, [](const ShellRecord& r) {
            return std::pair(std::vector<FaceHandle>(r.faces.begin(), r.faces.end()), r.closed);
        });
        EXPECT_EQ(flag, GetParam().closed[k]) << "shell " << k;
        EXPECT_EQ(flag, ShellSides::closed(s, faces)) << "shell " << k;
    }
    // Every record of the write came from one draw of identifiers, the cell last.
    EXPECT_EQ(cell.id, NEXT_ID.load() - 1);
    EXPECT_EQ(record_count<TopologyKind::Face>(s), faces_before + new_faces);
    // The only edges made are those of sides between corners not yet joined
    // by an edge made for sharing.
    EXPECT_EQ(record_count<TopologyKind::Edge>(s), edges_before + GetParam().new_edges);
    std::size_t late = 0;
    for_each_record<TopologyKind::Edge>(s, [&](const EdgeRecord& r) { late += r.id < first; });
    EXPECT_EQ(late, edges_before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceBatchCell,
    ::testing::Values(
        CellCase{"NewCube",
                 [](TopologyStore&, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     p.new_points = cube_points(1.0);
                     add_cube_rings(p, 0);
                     one_shell_of_all(c, 6);
                 },
                 {true}, 12},
        CellCase{"NewCubeWithoutItsTop",
                 [](TopologyStore&, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     p.new_points = cube_points(1.0);
                     add_cube_rings(p, 0);
                     c.faces = {0, 2, 3, 4, 5};
                     c.shell_end = {5};
                 },
                 {false}, 12},
        // Half the box kept, half new over its corners: the new sides find
        // the box's edges.
        CellCase{"KeptFacesBesideNewOnesOverTheirCorners",
                 [](TopologyStore& s, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     const std::vector<FaceHandle> box_faces = prism_faces(s, rectangle(1, 1), 1);
                     p.existing = every_vertex(s);
                     add_cube_rings(p, 0, 3, 6);
                     c.kept = {box_faces[0], box_faces[1], box_faces[2]};
                     one_shell_of_all(c, 6);
                 },
                 {true}, 0},
        // The same over a cube whose edges are never shared: the new sides
        // get edges of their own, and each side closes by its vertex pair.
        CellCase{"KeptFacesOfOwnEdgesBesideNewOnes",
                 [](TopologyStore& s, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     auto [v, faces] = cube_of_own_edges(s);
                     p.existing = v;
                     add_cube_rings(p, 0, 3, 6);
                     c.kept = {faces[0], faces[1], faces[2]};
                     one_shell_of_all(c, 6);
                 },
                 {true}, 10},
        // A whole cube of its own edges and a new one over the same corners:
        // every edge is passed twice, so the shell is closed, though each
        // vertex pair is passed four times.
        CellCase{"TwoCubesOverOneSetOfCorners",
                 [](TopologyStore& s, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     auto [v, faces] = cube_of_own_edges(s);
                     p.existing = v;
                     add_cube_rings(p, 0);
                     c.kept = faces;
                     one_shell_of_all(c, 12);
                 },
                 {true}, 12},
        // The same over a box of shared edges: the new sides find them, so
        // every edge is passed four times and the shell is open.
        CellCase{"TwoCubesOverOneSetOfSharedEdges",
                 [](TopologyStore& s, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     c.kept = prism_faces(s, rectangle(1, 1), 1);
                     p.existing = every_vertex(s);
                     add_cube_rings(p, 0);
                     one_shell_of_all(c, 12);
                 },
                 {false}, 0},
        CellCase{"CubeWithACavity",
                 [](TopologyStore&, FaceBatch::Plan& p, FaceBatch::CellShells& c) {
                     p.new_points = cube_points(3.0);
                     const std::vector<Point3> inner = cube_points(1.0, {1, 1, 1});
                     p.new_points.insert(p.new_points.end(), inner.begin(), inner.end());
                     add_cube_rings(p, 0);
                     add_cube_rings(p, 8, 0, 5);  // open: its top is missing
                     one_shell_of_all(c, 6);
                     for (std::uint32_t f = 6; f < 11; ++f) c.faces.push_back(f);
                     c.shell_end.push_back(11);
                 },
                 {true, false}, 24}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(FaceBatch, CellRefusalsAppendNothing) {
    TopologyStore s;
    const std::vector<FaceHandle> box_faces = prism_faces(s, rectangle(1, 1), 1);
    FaceBatch::Plan p;
    p.new_points = cube_points(1.0, {5, 0, 0});
    add_cube_rings(p, 0, 0, 3);
    FaceBatch::CellShells good;
    good.kept = {box_faces[0]};
    good.faces = {0, 1, 2, 3};
    good.shell_end = {4};
    const auto before = s.stats();
    const TopologyId next = NEXT_ID.load();
    auto refused = [&](const FaceBatch::CellShells& c) {
        EXPECT_THROW(FaceBatch::write_cell(s, p, c), KernelError);
        EXPECT_EQ(s.stats(), before);
        EXPECT_EQ(NEXT_ID.load(), next);
    };
    FaceBatch::CellShells nameless = good;  // a face beyond the kept and new ones
    nameless.faces[3] = 4;
    refused(nameless);
    FaceBatch::CellShells disordered = good;
    disordered.shell_end = {3, 2};
    refused(disordered);
    FaceBatch::CellShells cellless = good;  // no outer shell
    cellless.faces.clear();
    cellless.shell_end.clear();
    refused(cellless);
    FaceBatch::CellShells stale = good;
    stale.kept[0].id += 1000;
    refused(stale);
    FaceBatch::write_cell(s, p, good);
    EXPECT_EQ(record_at<TopologyKind::Face>(s, box_faces[0].index, [](const FaceRecord& r) { return r.shells.size(); }),
              1u);
}

}  // namespace

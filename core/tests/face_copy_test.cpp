// Copies of many faces at once have their sources' topology, and give the very
// records that the one-record writers make one after another where those can
// rebuild it.
#include <gtest/gtest.h>

#include <functional>

#include "builders.h"
#include "topology/edge.h"
#include "geometry/matrix_build.h"
#include "topology/face_copy.h"
#include "topology/transform.h"
#include "topology/vertex.h"
#include "utilities/flat_hash.h"

using namespace vf;
using namespace vf::testing;

namespace {

// A shell of a box, a face with two holes sharing no edge, a triangle that
// walks a box edge the same way as its face, a keyhole-like ring that passes
// a vertex twice, and a ring of two vertices.
std::vector<FaceHandle> mixed_faces(TopologyStore& s) {
    std::vector<FaceHandle> faces = prism_faces(s, rectangle(2, 1), 1.5);
    faces.push_back(polygon(s, {{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}},
                            {{{1, 1, 5}, {2, 1, 5}, {2, 2, 5}, {1, 2, 5}}, {{3, 3, 5}, {3.5, 3, 5}, {3, 3.5, 5}}}));
    std::vector<VertexHandle> bottom = Face::vertices(s, faces[0]);
    VertexHandle apex = s.add_vertex(1, -1, 0);
    faces.push_back(s.add_face(Wire::by_vertices(s, {bottom[0], bottom[1], apex}, true), {}));
    std::vector<VertexHandle> v = vertices_at(s, {{0, 0, 9}, {2, 0, 9}, {1, 1, 9}, {2, 2, 9}, {0, 2, 9}});
    faces.push_back(s.add_face(Wire::by_vertices(s, {v[0], v[1], v[2], v[3], v[4], v[2]}, true), {}));
    faces.push_back(s.add_face(Wire::by_vertices(s, {v[0], v[3]}, true), {}));
    return faces;
}

// The copy made with the one-record writers: vertices in Face::vertices order,
// then face by face its rings through Wire::by_vertices, then the shell.
ShellHandle copy_one_by_one(TopologyStore& s, const std::vector<FaceHandle>& faces, const Matrix4& m) {
    FlatHashMap<VertexHandle, VertexHandle> map;
    for (FaceHandle f : faces)
        for (VertexHandle v : Face::vertices(s, f))
            if (!map.find(v)) map.insert_or_assign(v, TopologyTransform::transform_vertex(s, v, m));
    std::vector<FaceHandle> copies;
    for (FaceHandle f : faces) {
        std::vector<WireHandle> wires;
        for (WireHandle w : Face::wires(s, f)) {
            std::vector<VertexHandle> walk;
            for (VertexHandle v : Wire::vertices(s, w)) walk.push_back(*map.find(v));
            wires.push_back(Wire::by_vertices(s, walk, Wire::is_closed(s, w)));
        }
        WireHandle outer = wires.front();
        wires.erase(wires.begin());
        copies.push_back(s.add_face(outer, wires));
    }
    return Shell::by_faces(s, copies);
}

// Every record appended since `sizes`, with handles as (index, identifier
// less the first new identifier), so that two stores can be compared.
struct Snapshot {
    std::vector<std::vector<double>> rows;
};

template <TopologyKind K>
std::vector<double> rel(Handle<K> h, TopologyId base) {
    return {double(h.index), double(h.id) - double(base)};
}

Snapshot snapshot(const TopologyStore& s, std::array<std::size_t, kKindCount> sizes) {
    TopologyId base = ~TopologyId{0};
    auto lowest = [&](auto kind, std::size_t from) {
        for_each_record<decltype(kind)::value>(s, [&](const auto& r) { base = std::min(base, r.id); }, from);
    };
    lowest(std::integral_constant<TopologyKind, TopologyKind::Vertex>{}, sizes[0]);
    lowest(std::integral_constant<TopologyKind, TopologyKind::Edge>{}, sizes[1]);
    lowest(std::integral_constant<TopologyKind, TopologyKind::Wire>{}, sizes[2]);
    lowest(std::integral_constant<TopologyKind, TopologyKind::Face>{}, sizes[3]);
    lowest(std::integral_constant<TopologyKind, TopologyKind::Shell>{}, sizes[4]);
    Snapshot out;
    // One row per new record of a table: its kind, relative id, then what `fill` adds.
    auto rows = [&](auto kind, std::size_t from, auto fill) {
        for_each_record<decltype(kind)::value>(
            s,
            [&](const auto& r) {
                std::vector<double> row{double(static_cast<int>(decltype(kind)::value)), double(r.id - base)};
                auto put = [&](auto h) {
                    auto x = rel(h, base);
                    row.insert(row.end(), x.begin(), x.end());
                };
                fill(r, row, put);
                out.rows.push_back(std::move(row));
            },
            from);
    };
    auto all = [](const auto& list, auto& put) {
        for (auto h : list) put(h);
    };
    rows(std::integral_constant<TopologyKind, TopologyKind::Vertex>{}, sizes[0],
         [&](const VertexRecord& r, auto& row, auto& put) {
             row.insert(row.end(), {r.x, r.y, r.z});
             all(r.edges, put);
         });
    rows(std::integral_constant<TopologyKind, TopologyKind::Edge>{}, sizes[1],
         [&](const EdgeRecord& r, auto& row, auto& put) {
             put(r.start);
             put(r.end);
             all(r.wires, put);
             row.push_back(-1);
             all(r.faces, put);
         });
    rows(std::integral_constant<TopologyKind, TopologyKind::Wire>{}, sizes[2],
         [&](const WireRecord& r, auto& row, auto& put) {
             row.push_back(r.closed);
             all(r.edges, put);
             for (bool b : r.orientations) row.push_back(b);
             all(r.faces, put);
         });
    rows(std::integral_constant<TopologyKind, TopologyKind::Face>{}, sizes[3],
         [&](const FaceRecord& r, auto&, auto& put) {
             put(r.outer_wire);
             all(r.inner_wires, put);
             all(r.shells, put);
         });
    rows(std::integral_constant<TopologyKind, TopologyKind::Shell>{}, sizes[4],
         [&](const ShellRecord& r, auto& row, auto& put) {
             row.push_back(r.closed);
             all(r.faces, put);
         });
    return out;
}

struct Case {
    const char* name;
    std::function<std::vector<FaceHandle>(TopologyStore&)> faces;
};

class FaceCopyTest : public ::testing::TestWithParam<Case> {};

TEST_P(FaceCopyTest, SameRecordsAsTheOneByOneWriters) {
    Matrix4 m = MatrixUtil::identity();
    m[3] = 0.5;
    m[4] = 0.25;  // a shear, so positions differ from the sources
    m[11] = -2;
    TopologyStore one, bulk;
    const std::vector<FaceHandle> a = GetParam().faces(one), b = GetParam().faces(bulk);
    Shell::by_faces(one, a);
    const ShellHandle source = Shell::by_faces(bulk, b);
    const auto sizes_one = one.stats(), sizes_bulk = bulk.stats();
    ASSERT_EQ(sizes_one, sizes_bulk);
    copy_one_by_one(one, a, m);
    FaceCopy::Copies copies = FaceCopy::write(bulk, FaceCopy::read_shell(bulk, source), m);
    EXPECT_EQ(one.stats(), bulk.stats());
    EXPECT_EQ(snapshot(one, sizes_one).rows, snapshot(bulk, sizes_bulk).rows);
    ASSERT_TRUE(copies.shell.has_value());
    EXPECT_EQ(Shell::faces(bulk, *copies.shell), copies.faces);
    if (copies.faces.empty()) return;
    // Sharing with the records made later goes through edge sharing.
    const std::vector<VertexHandle> corners = Face::vertices(bulk, copies.faces.front());
    const std::size_t edges = record_count<TopologyKind::Edge>(bulk);
    bulk.add_edge(corners[1], corners[0]);
    EXPECT_EQ(record_count<TopologyKind::Edge>(bulk), edges);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FaceCopyTest,
                         ::testing::Values(Case{"box", [](TopologyStore& s) {
                                                   return Shell::faces(s, Cell::outer_shell(s, box(s, {1, 2, 3})));
                                               }},
                                           Case{"mixed", mixed_faces},
                                           // Corners far apart in the vertex table.
                                           Case{"spread", [](TopologyStore& s) {
                                                    VertexHandle a = s.add_vertex(0, 0, 0);
                                                    for (int i = 0; i < 5000; ++i) s.add_vertex(i, i, i);
                                                    VertexHandle b = s.add_vertex(1, 0, 0), c = s.add_vertex(0, 1, 0);
                                                    WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
                                                    return std::vector<FaceHandle>{s.add_face(w, {}),
                                                                                   s.add_face(w, {})};
                                                }},
                                           Case{"none", [](TopologyStore&) { return std::vector<FaceHandle>{}; }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ring over two vertices with two edges between them and an edge from each
// to itself (what cell complex assembly leaves of a face whose corners
// merged): no ring over its vertices rebuilds it, the copy keeps it.
TEST(FaceCopy, ACopyHasTheTopologyOfItsSource) {
    TopologyStore s;
    const VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0);
    const std::vector<EdgeHandle> edges{s.add_edge(a, b), s.add_edge_no_share(b, b), s.add_edge_no_share(a, b),
                                        s.add_edge_no_share(a, a)};
    const FaceHandle f = s.add_face(s.add_wire(edges, {true, true, false, true}, true), {});
    const ShellHandle source = Shell::by_faces(s, {f, f});
    const FaceCopy::Copies copy =
        FaceCopy::write(s, FaceCopy::read_shell(s, source), MatrixUtil::translation(0, 0, 1));
    ASSERT_TRUE(copy.shell.has_value());
    EXPECT_EQ(Shell::is_closed(s, *copy.shell), Shell::is_closed(s, source));
    const WireHandle w = Face::outer_wire(s, copy.faces[0]);
    EXPECT_TRUE(Wire::is_closed(s, w));
    // Each copy runs as the walk first takes it.
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{true, true, true, true}));
    const std::vector<EdgeHandle> copied = Wire::edges(s, w);
    ASSERT_EQ(copied.size(), 4u);
    const std::vector<VertexHandle> corners = Face::vertices(s, copy.faces[0]);
    ASSERT_EQ(corners.size(), 2u);
    const VertexHandle a2 = corners[0], b2 = corners[1];
    EXPECT_EQ(Vertex::point(s, b2).x, 1.0);
    const std::vector<std::pair<VertexHandle, VertexHandle>> ends{{a2, b2}, {b2, b2}, {b2, a2}, {a2, a2}};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Edge::vertices(s, copied[i]), ends[i]) << i;
    FlatHashSet<EdgeHandle> distinct;
    for (EdgeHandle e : copied) distinct.insert(e);
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(Face::edges(s, copy.faces[1]), copied);  // the second face is the same copy's
}

TEST(FaceCopy, RefusalsAppendNothing) {
    TopologyStore s;
    FaceHandle good = polygon(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    FaceHandle broken = s.add_face(Wire::by_edges(s, {}), {});
    const auto before = s.stats();
    EXPECT_THROW(FaceCopy::read(s, {good, broken}), KernelError);
    EXPECT_THROW(FaceCopy::read(s, {good, FaceHandle{good.id, 7}}), StaleHandleError);
    EXPECT_EQ(s.stats(), before);
}

}  // namespace

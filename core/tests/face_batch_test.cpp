// New faces written in one batch give the records that the one-record
// writers make one after another, over existing and new vertices alike.
#include <gtest/gtest.h>

#include "builders.h"
#include "topology/face_batch.h"
#include "topology/record_dictionary.h"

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

}  // namespace

// The one writer: plans of several kinds at once, identifiers in plan order,
// shared edges found under the writer's hold, refusals before any change, and
// running out of memory at any allocation of a writer call, which leaves the
// store as it was (or, for calls made of several writes, whole).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "builders.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/face_batch.h"
#include "topology/transform.h"
#include "topology/vertex.h"
#include "topology/walks.h"
#include "topology/write_plan.h"

// ---- allocation failure on demand ------------------------------------------
//
// Every allocation of this test binary goes through here; on a thread that
// arms it, the n-th allocation from then on throws std::bad_alloc.

namespace {

thread_local long t_fail_in = 0;

void* allocate(std::size_t n) {
    if (t_fail_in > 0 && --t_fail_in == 0) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* allocate_aligned(std::size_t n, std::align_val_t a) {
    if (t_fail_in > 0 && --t_fail_in == 0) throw std::bad_alloc();
    const std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate_aligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocate_aligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return allocate_aligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

using namespace vf;
using namespace vf::testing;

namespace {

// Every record's fields and parent lists, handles as identifiers: equal for
// two states of one store exactly when nothing was added or changed.
std::vector<std::vector<std::uint64_t>> records_of(const TopologyStore& s) {
    std::vector<std::vector<std::uint64_t>> out;
    auto row = [&](std::uint64_t kind, TopologyId id) { return std::vector<std::uint64_t>{kind, id}; };
    auto put = [](std::vector<std::uint64_t>& r, const auto& list) {
        for (const auto& h : list) r.push_back(h.id);
        r.push_back(~std::uint64_t{0});
    };
    for_each_record<TopologyKind::Vertex>(s, [&](const VertexRecord& r) {
        out.push_back(row(0, r.id));
        put(out.back(), r.edges);
    });
    for_each_record<TopologyKind::Edge>(s, [&](const EdgeRecord& r) {
        out.push_back(row(1, r.id));
        out.back().insert(out.back().end(), {r.start.id, r.end.id});
        put(out.back(), r.wires);
        put(out.back(), r.faces);
    });
    for_each_record<TopologyKind::Wire>(s, [&](const WireRecord& r) {
        out.push_back(row(2, r.id));
        put(out.back(), r.edges);
        put(out.back(), r.faces);
    });
    for_each_record<TopologyKind::Face>(s, [&](const FaceRecord& r) {
        out.push_back(row(3, r.id));
        out.back().push_back(r.outer_wire.id);
        put(out.back(), r.inner_wires);
        put(out.back(), r.shells);
        put(out.back(), r.cells);
    });
    for_each_record<TopologyKind::Shell>(s, [&](const ShellRecord& r) {
        out.push_back(row(4, r.id));
        put(out.back(), r.faces);
        put(out.back(), r.cells);
    });
    for_each_record<TopologyKind::Cell>(s, [&](const CellRecord& r) {
        out.push_back(row(5, r.id));
        out.back().push_back(r.outer_shell.id);
        put(out.back(), r.inner_shells);
        put(out.back(), r.cell_complexes);
    });
    for_each_record<TopologyKind::CellComplex>(s, [&](const CellComplexRecord& r) {
        out.push_back(row(6, r.id));
        put(out.back(), r.cells);
    });
    for_each_record<TopologyKind::Cluster>(s, [&](const ClusterRecord& r) {
        out.push_back(row(7, r.id));
        put(out.back(), r.members);
    });
    return out;
}

// Whole records: every child of a record lists it as often as the linking
// rule says, and no list holds an entry that names no record.
void expect_whole(const TopologyStore& s) {
    ViewBelow<TopologyKind::Cluster> v(s);
    auto count = [](const auto& list, auto h) {
        std::size_t n = 0;
        for (const auto& x : list) n += x == h;
        return n;
    };
    for (std::size_t i = 0; i < v.count<TopologyKind::Edge>(); ++i) {
        const EdgeRecord& e = v.by_index<TopologyKind::Edge>(i);
        const EdgeHandle h{e.id, static_cast<std::uint32_t>(i)};
        EXPECT_EQ(count(v.at(e.start).edges, h), 1u);
        EXPECT_EQ(count(v.at(e.end).edges, h), 1u);
        for (WireHandle w : e.wires) EXPECT_TRUE(v.holds(w));
        for (FaceHandle f : e.faces) EXPECT_TRUE(v.holds(f));
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Wire>(); ++i) {
        const WireRecord& w = v.by_index<TopologyKind::Wire>(i);
        const WireHandle h{w.id, static_cast<std::uint32_t>(i)};
        for (EdgeHandle e : w.edges) EXPECT_EQ(count(v.at(e).wires, h), count(w.edges, e));
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Face>(); ++i) {
        const FaceRecord& f = v.by_index<TopologyKind::Face>(i);
        const FaceHandle h{f.id, static_cast<std::uint32_t>(i)};
        Walk::face_wires(v, h, [&](WireHandle w) {
            EXPECT_GE(count(v.at(w).faces, h), 1u);
            for (EdgeHandle e : v.at(w).edges) EXPECT_EQ(count(v.at(e).faces, h), 1u);
        });
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Shell>(); ++i) {
        const ShellRecord& sh = v.by_index<TopologyKind::Shell>(i);
        const ShellHandle h{sh.id, static_cast<std::uint32_t>(i)};
        for (FaceHandle f : sh.faces) EXPECT_GE(count(v.at(f).shells, h), 1u);
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Cell>(); ++i) {
        const CellRecord& c = v.by_index<TopologyKind::Cell>(i);
        const CellHandle h{c.id, static_cast<std::uint32_t>(i)};
        Walk::cell_shells(v, h, [&](ShellHandle sh) {
            EXPECT_GE(count(v.at(sh).cells, h), 1u);
            for (FaceHandle f : v.at(sh).faces) EXPECT_EQ(count(v.at(f).cells, h), 1u);
        });
    }
}

struct Existing {
    std::vector<FaceHandle> box;
    std::vector<VertexHandle> corners;
    ShellHandle shell;
    CellHandle cell;
    std::vector<VertexHandle> grid;  // kGridSide + 1 rows of kGridSide + 1 corners, the box's first four among them
    ShellHandle grid_shell;          // over the grid's first quads
};

constexpr std::uint32_t kGridSide = 12;

// The side x side grid of quads over the grid's corners as one FaceBatch: a
// plan of several hundred records, so that the plan writer (not a direct
// write) makes them.
FaceBatch::Plan grid_plan(const Existing& m, std::uint32_t side = kGridSide) {
    FaceBatch::Plan p;
    p.existing = m.grid;
    const std::uint32_t row = kGridSide + 1;
    for (std::uint32_t i = 0; i < side; ++i)
        for (std::uint32_t j = 0; j < side; ++j) {
            const std::uint32_t a = i * row + j;
            p.walk.insert(p.walk.end(), {a, a + row, a + row + 1, a + 1});
            p.ring_end.push_back(static_cast<std::uint32_t>(p.walk.size()));
            p.face_end.push_back(static_cast<std::uint32_t>(p.ring_end.size()));
        }
    return p;
}

Existing existing(TopologyStore& s) {
    Existing out;
    out.cell = box(s, {1, 2, 3});  // at (1, 2, 3), side 1
    out.shell = Cell::outer_shell(s, out.cell);
    out.box = Shell::faces(s, out.shell);
    out.corners = Cell::vertices(s, out.cell);
    for (std::uint32_t i = 0; i <= kGridSide; ++i)
        for (std::uint32_t j = 0; j <= kGridSide; ++j)
            out.grid.push_back(i < 2 && j < 2 ? out.corners[i * 2 + j] : s.add_vertex(i, j, 9));
    out.grid_shell = Shell::by_faces(s, FaceBatch::write(s, grid_plan(out, 9)));
    return out;
}

struct Case {
    const char* name;
    std::function<void(TopologyStore&, const Existing&)> call;
};

class WriterOutOfMemory : public ::testing::TestWithParam<Case> {};

TEST_P(WriterOutOfMemory, LeavesTheStoreAsItWasOrWhole) {
    bool done = false;
    for (long n = 1; n < 100000 && !done; ++n) {
        TopologyStore s;
        const Existing made = existing(s);
        const auto before = records_of(s);
        t_fail_in = n;
        try {
            GetParam().call(s, made);
            done = true;
        } catch (const std::bad_alloc&) {
        }
        const bool failed = !done;
        t_fail_in = 0;
        expect_whole(s);
        if (failed && ::testing::Test::HasFailure()) FAIL() << "after failing allocation " << n;
        // A call of one write leaves nothing; the store works on.
        if (failed && std::string(GetParam().name).find("Composite") == std::string::npos) {
            ASSERT_EQ(records_of(s), before) << "after failing allocation " << n;
        }
        GetParam().call(s, made);
        expect_whole(s);
    }
    EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WriterOutOfMemory,
    ::testing::Values(
        Case{"WireOverExistingVertices",
             [](TopologyStore& s, const Existing& m) {
                 Wire::by_vertices(s, {m.corners[0], m.corners[1], m.corners[6], m.corners[7]}, true);
             }},
        Case{"FaceOverExistingWires",
             [](TopologyStore& s, const Existing& m) {
                 s.add_face(Face::outer_wire(s, m.box[0]), {Face::outer_wire(s, m.box[1])});
             }},
        Case{"CellOverAnExistingShell", [](TopologyStore& s, const Existing& m) { s.add_cell(m.shell, {m.shell}); }},
        Case{"ClusterOfEveryKind",
             [](TopologyStore& s, const Existing& m) {
                 s.add_cluster({AnyHandle(m.corners[0]), AnyHandle(m.box[0]), AnyHandle(m.cell)});
             }},
        Case{"FaceBatchBesideABox",
             [](TopologyStore& s, const Existing& m) {
                 FaceBatch::Plan p;
                 p.existing = {m.corners[0], m.corners[1], m.corners[2]};
                 p.new_points = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
                 p.walk = {0, 1, 3, /**/ 1, 0, 2, 4, /**/ 3, 4, 5};
                 p.ring_end = {3, 7, 10};
                 p.face_end = {1, 2, 3};
                 FaceBatch::write(s, std::move(p));
             }},
        Case{"LargeFaceBatchOverExistingCorners",
             [](TopologyStore& s, const Existing& m) { FaceBatch::write(s, grid_plan(m)); }},
        Case{"LargeClusterOfNewVerticesAndExistingRecords",
             [](TopologyStore& s, const Existing& m) {
                 WritePlan p;
                 std::vector<MemberRef> members{MemberRef::existing(AnyHandle(m.cell)), MemberRef::existing(AnyHandle(m.box[2]))};
                 for (int i = 0; i < 300; ++i)
                     members.push_back(MemberRef::planned(TopologyKind::Vertex, p.vertex({double(i), 0, 0}).handle.index));
                 p.cluster(members);
                 write(s, std::move(p));
             }},
        Case{"LargeShellCopy",
             [](TopologyStore& s, const Existing& m) {
                 TopologyTransform::transform_shell(s, m.grid_shell, MatrixUtil::identity());
             }},
        Case{"ShellCopy",
             [](TopologyStore& s, const Existing& m) {
                 TopologyTransform::transform_shell(s, m.shell, MatrixUtil::identity());
             }},
        Case{"CompositeFaceByVertices",
             [](TopologyStore& s, const Existing& m) { Face::by_vertices(s, {m.corners[0], m.corners[3], m.corners[5]}); }},
        Case{"CompositeCellComplex",
             [](TopologyStore& s, const Existing& m) {
                 CellComplex::by_cells(s, {m.cell, box(s, {2, 2, 3})});
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- plans --------------------------------------------------------------------

TEST(WritePlan, RecordsOfEveryKindInPlanOrder) {
    TopologyStore s;
    const VertexHandle old = s.add_vertex(9, 9, 9);
    WritePlan p;
    const VertexRef a = p.vertex({0, 0, 0}), b = p.vertex({1, 0, 0}), c = p.vertex({0, 1, 0});
    SharedEdges shared;
    const std::vector<EdgeUse> ring{shared.use(p, a, b), shared.use(p, b, c), shared.use(p, c, a)};
    const WireRef w = p.wire(ring, true);
    const FaceRef f = p.face(w, {});
    const ShellRef sh = p.shell(std::vector<FaceRef>{f, f}, true);
    const CellRef cell = p.cell(sh, {});
    p.cell_complex(std::vector<CellRef>{cell});
    p.cluster(std::vector<MemberRef>{MemberRef::planned(TopologyKind::Face, 0), MemberRef::existing(old)});
    const TopologyId first = NEXT_ID.load();
    const Written made = write(s, std::move(p));

    // Identifiers follow the plan: three vertices, three edges, wire, face,
    // shell, cell, complex, cluster.
    std::vector<TopologyId> ids;
    for (auto h : made.vertices) ids.push_back(h.id);
    for (auto h : made.edges) ids.push_back(h.id);
    ids.insert(ids.end(), {made.wires[0].id, made.faces[0].id, made.shells[0].id, made.cells[0].id,
                           made.cell_complexes[0].id, made.clusters[0].id});
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], first + i);
    EXPECT_EQ(Face::vertices(s, made.faces[0]),
              (std::vector<VertexHandle>{made.vertices[0], made.vertices[1], made.vertices[2]}));
    EXPECT_EQ(Face::shells(s, made.faces[0]), (std::vector<ShellHandle>{made.shells[0], made.shells[0]}));
    EXPECT_EQ(Face::cells(s, made.faces[0]), (std::vector<CellHandle>{made.cells[0]}));
    EXPECT_EQ(Cell::cell_complexes(s, made.cells[0]), (std::vector<CellComplexHandle>{made.cell_complexes[0]}));
    EXPECT_EQ(Cluster::members(s, made.clusters[0]),
              (std::vector<AnyHandle>{AnyHandle(made.faces[0]), AnyHandle(old)}));
    EXPECT_TRUE(Shell::is_closed(s, made.shells[0]));
    expect_whole(s);
}

TEST(WritePlan, ASharedEdgeThatExistsIsUsedInItsOwnDirection) {
    TopologyStore s;
    const VertexHandle a = s.add_vertex(0, 0, 0), b = s.add_vertex(1, 0, 0), c = s.add_vertex(0, 1, 0);
    const EdgeHandle ba = s.add_edge(b, a);
    const std::size_t edges = record_count<TopologyKind::Edge>(s);
    const TopologyId first = NEXT_ID.load();
    const WireHandle w = Wire::by_vertices(s, {a, b, c}, true);
    EXPECT_EQ(Wire::edges(s, w)[0], ba);
    EXPECT_EQ(Wire::orientations(s, w), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(record_count<TopologyKind::Edge>(s), edges + 2);
    // No identifier is drawn for the edge found: b-c, c-a, then the wire.
    EXPECT_EQ(Wire::edges(s, w)[1].id, first);
    EXPECT_EQ(w.id, first + 2);
}

// The identifiers of a store's records counted from its first, with its
// records: two stores written the same way compare equal.
std::vector<std::vector<std::uint64_t>> relative_records(const TopologyStore& s) {
    auto rows = records_of(s);
    TopologyId first = ~TopologyId{0};
    for (const auto& row : rows) first = std::min<TopologyId>(first, row[1]);
    for (auto& row : rows)
        for (std::size_t i = 1; i < row.size(); ++i)
            if (row[i] != ~std::uint64_t{0}) row[i] -= first;
    return rows;
}

TEST(WritePlan, ALargePlanMakesWhatDirectWritesMakeOneFaceAtATime) {
    // Each store made whole before the other, so that its identifiers run on.
    TopologyStore batched, one_by_one;
    const Existing a = existing(batched);
    const std::vector<FaceHandle> faces = FaceBatch::write(batched, grid_plan(a));
    ASSERT_EQ(faces.size(), kGridSide * kGridSide);
    const Existing b = existing(one_by_one);
    const FaceBatch::Plan plan = grid_plan(b);
    for (std::size_t f = 0, begin = 0; f < plan.ring_end.size(); begin = plan.ring_end[f++]) {
        std::vector<VertexHandle> ring;
        for (std::size_t i = begin; i < plan.ring_end[f]; ++i) ring.push_back(plan.existing[plan.walk[i]]);
        Face::by_vertices(one_by_one, ring);
    }
    EXPECT_EQ(relative_records(batched), relative_records(one_by_one));
    expect_whole(batched);
}

TEST(WritePlan, RefusalsComeBeforeAnyChange) {
    TopologyStore s;
    const Existing m = existing(s);
    const auto before = records_of(s);
    WritePlan p;
    const VertexRef v = p.vertex({0, 0, 0});
    p.edge(v, VertexRef::existing(m.corners[0]));
    p.face(WireRef::existing(Face::outer_wire(s, m.box[0])), {});
    p.shell(std::vector<FaceRef>{FaceRef::existing(FaceHandle{m.box[0].id + 1000, m.box[0].index})}, false);
    EXPECT_THROW(write(s, std::move(p)), StaleHandleError);
    EXPECT_EQ(records_of(s), before);
    // A record the plan does not make, and a handle that names none at all.
    WritePlan q;
    q.edge(VertexRef::planned(0), VertexRef::planned(1));
    EXPECT_THROW(write(s, std::move(q)), KernelError);
    EXPECT_THROW(VertexRef::existing(VertexHandle{}), StaleHandleError);
    EXPECT_EQ(records_of(s), before);
}

}  // namespace

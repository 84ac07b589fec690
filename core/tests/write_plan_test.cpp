// The one writer: plans of several kinds at once, identifiers in plan order,
// shared edges found under the writer's hold, refusals before any change; and
// every call that writes, run out of memory at each of its allocations and
// stopped at each of its polls, which leaves the store whole and, once the
// binding has rolled back what the call made, as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "boolean/boolean.h"
#include "builders.h"
#include "dictionary/dictionary_json.h"
#include "geometry/matrix_build.h"
#include "graph/derived_graphs.h"
#include "graph/graph_edit.h"
#include "shapes/wire_profiles.h"
#include "topology/cell_complex.h"
#include "topology/cluster.h"
#include "topology/edge_edits.h"
#include "topology/face_batch.h"
#include "topology/face_edits.h"
#include "topology/record_dictionary.h"
#include "topology/transform.h"
#include "topology/vertex.h"
#include "topology/views.h"
#include "topology/walks.h"
#include "topology/wire_edits.h"
#include "topology/write_plan.h"
#include "utilities/interrupt.h"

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

// Every record's fields, parent lists and dictionary, handles as
// identifiers: equal for two states of one store exactly when nothing was
// added or changed.
std::vector<std::vector<std::uint64_t>> records_of(const TopologyStore& s) {
    std::vector<std::vector<std::uint64_t>> out;
    auto row = [&](std::uint64_t kind, const auto& r) {
        out.push_back({kind, r.id, std::hash<std::string>{}(write_json(r.dictionary))});
        return &out.back();
    };
    auto put = [](std::vector<std::uint64_t>* r, const auto& list) {
        for (const auto& h : list) r->push_back(h.id);
        r->push_back(~std::uint64_t{0});
    };
    for_each_record<TopologyKind::Vertex>(s, [&](const VertexRecord& r) { put(row(0, r), r.edges); });
    for_each_record<TopologyKind::Edge>(s, [&](const EdgeRecord& r) {
        auto* o = row(1, r);
        o->insert(o->end(), {r.start.id, r.end.id});
        put(o, r.wires);
        put(o, r.faces);
    });
    for_each_record<TopologyKind::Wire>(s, [&](const WireRecord& r) {
        auto* o = row(2, r);
        put(o, r.edges);
        for (bool b : r.orientations) o->push_back(b);
        put(o, r.faces);
    });
    for_each_record<TopologyKind::Face>(s, [&](const FaceRecord& r) {
        auto* o = row(3, r);
        o->push_back(r.outer_wire.id);
        put(o, r.inner_wires);
        put(o, r.shells);
        put(o, r.cells);
    });
    for_each_record<TopologyKind::Shell>(s, [&](const ShellRecord& r) {
        auto* o = row(4, r);
        put(o, r.faces);
        put(o, r.cells);
    });
    for_each_record<TopologyKind::Cell>(s, [&](const CellRecord& r) {
        auto* o = row(5, r);
        o->push_back(r.outer_shell.id);
        put(o, r.inner_shells);
        put(o, r.cell_complexes);
    });
    for_each_record<TopologyKind::CellComplex>(s, [&](const CellComplexRecord& r) { put(row(6, r), r.cells); });
    for_each_record<TopologyKind::Cluster>(s, [&](const ClusterRecord& r) { put(row(7, r), r.members); });
    return out;
}

// Where two states differ: the first row of each that differs.
std::string difference(const std::vector<std::vector<std::uint64_t>>& a, const std::vector<std::vector<std::uint64_t>>& b) {
    std::ostringstream out;
    auto put = [&](const std::vector<std::vector<std::uint64_t>>& rows, std::size_t i) {
        if (i >= rows.size()) out << " none";
        else
            for (std::uint64_t x : rows[i]) out << ' ' << x;
    };
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    out << "record " << i << ":";
    put(a, i);
    out << " against";
    put(b, i);
    return out.str();
}

template <class List, class H>
std::size_t count_of(const List& list, H h) {
    std::size_t n = 0;
    for (const auto& x : list) n += x == h;
    return n;
}

// The sorted rounded positions of a face's vertices: faces that cell complex
// assembly takes for one another have the same.
std::vector<std::array<std::int64_t, 3>> face_place(Below<TopologyKind::Face> v, FaceHandle f) {
    std::vector<std::array<std::int64_t, 3>> out;
    Walk::face_wires(v, f, [&](WireHandle w) {
        Walk::wire_vertices(v, w, [&](VertexHandle x) {
            const Point3 p = v.point(x);
            out.push_back({std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)});
        });
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Whole records: every child of a record lists it as often as the linking
// rule says, every parent a record lists names it as a child (but for what
// cell complex assembly leaves by design: a merged-away vertex keeps the
// edges rewired off it, a replaced face the shells and cells it was taken out
// of, each then beside a record at the same place), no list names a record
// that is not there, and the counts are those of the tables.
void expect_whole(const TopologyStore& s) {
    const RecordCounts counts = s.stats();
    ViewBelow<TopologyKind::Cluster> v(s);
    EXPECT_EQ(counts, (RecordCounts{v.count<TopologyKind::Vertex>(), v.count<TopologyKind::Edge>(),
                                    v.count<TopologyKind::Wire>(), v.count<TopologyKind::Face>(),
                                    v.count<TopologyKind::Shell>(), v.count<TopologyKind::Cell>(),
                                    v.count<TopologyKind::CellComplex>(), v.count<TopologyKind::Cluster>()}));
    auto near = [&](VertexHandle a, VertexHandle b) {
        const Point3 p = v.point(a), q = v.point(b);
        return std::llround(p.x * 1e6) == std::llround(q.x * 1e6) && std::llround(p.y * 1e6) == std::llround(q.y * 1e6) &&
               std::llround(p.z * 1e6) == std::llround(q.z * 1e6);
    };
    // A shell that lists a face at the place of f, which lists the shell.
    auto beside = [&](FaceHandle f, ShellHandle sh) {
        const auto place = face_place(v, f);
        for (FaceHandle g : v.at(sh).faces)
            if (!(g == f) && count_of(v.at(g).shells, sh) > 0 && face_place(v, g) == place) return true;
        return false;
    };
    for (std::size_t i = 0; i < v.count<TopologyKind::Vertex>(); ++i) {
        const VertexRecord& r = v.by_index<TopologyKind::Vertex>(i);
        const VertexHandle h{r.id, static_cast<std::uint32_t>(i)};
        for (EdgeHandle e : r.edges) {
            EXPECT_EQ(count_of(r.edges, e), 1u);
            const EdgeRecord& er = v.at(e);
            if (!(er.start == h) && !(er.end == h)) {
                EXPECT_TRUE(near(er.start, h) || near(er.end, h));
            }
        }
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Edge>(); ++i) {
        const EdgeRecord& e = v.by_index<TopologyKind::Edge>(i);
        const EdgeHandle h{e.id, static_cast<std::uint32_t>(i)};
        EXPECT_EQ(count_of(v.at(e.start).edges, h), 1u);
        EXPECT_EQ(count_of(v.at(e.end).edges, h), 1u);
        for (WireHandle w : e.wires) EXPECT_EQ(count_of(e.wires, w), count_of(v.at(w).edges, h));
        for (FaceHandle f : e.faces) {
            EXPECT_EQ(count_of(e.faces, f), 1u);
            std::size_t uses = 0;
            Walk::face_wires(v, f, [&](WireHandle w) { uses += count_of(v.at(w).edges, h); });
            EXPECT_GE(uses, 1u);
        }
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Wire>(); ++i) {
        const WireRecord& w = v.by_index<TopologyKind::Wire>(i);
        const WireHandle h{w.id, static_cast<std::uint32_t>(i)};
        for (EdgeHandle e : w.edges) EXPECT_EQ(count_of(v.at(e).wires, h), count_of(w.edges, e));
        for (FaceHandle f : w.faces) {
            std::size_t uses = 0;
            Walk::face_wires(v, f, [&](WireHandle x) { uses += x == h; });
            EXPECT_EQ(count_of(w.faces, f), uses);
        }
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Face>(); ++i) {
        const FaceRecord& f = v.by_index<TopologyKind::Face>(i);
        const FaceHandle h{f.id, static_cast<std::uint32_t>(i)};
        Walk::face_wires(v, h, [&](WireHandle w) {
            EXPECT_GE(count_of(v.at(w).faces, h), 1u);
            for (EdgeHandle e : v.at(w).edges) EXPECT_EQ(count_of(v.at(e).faces, h), 1u);
        });
        for (ShellHandle sh : f.shells) {
            const std::size_t uses = count_of(v.at(sh).faces, h);
            if (uses > 0) EXPECT_EQ(count_of(f.shells, sh), uses);
            else EXPECT_TRUE(beside(h, sh));
        }
        for (CellHandle c : f.cells) {
            EXPECT_EQ(count_of(f.cells, c), 1u);
            bool listed = false, near_one = false;
            Walk::cell_shells(v, c, [&](ShellHandle sh) {
                listed = listed || count_of(v.at(sh).faces, h) > 0;
                near_one = near_one || beside(h, sh);
            });
            EXPECT_TRUE(listed || near_one);
        }
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Shell>(); ++i) {
        const ShellRecord& sh = v.by_index<TopologyKind::Shell>(i);
        const ShellHandle h{sh.id, static_cast<std::uint32_t>(i)};
        for (FaceHandle f : sh.faces) EXPECT_GE(count_of(v.at(f).shells, h), 1u);
        for (CellHandle c : sh.cells) {
            std::size_t uses = 0;
            Walk::cell_shells(v, c, [&](ShellHandle x) { uses += x == h; });
            EXPECT_EQ(count_of(sh.cells, c), uses);
        }
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Cell>(); ++i) {
        const CellRecord& c = v.by_index<TopologyKind::Cell>(i);
        const CellHandle h{c.id, static_cast<std::uint32_t>(i)};
        Walk::cell_shells(v, h, [&](ShellHandle sh) {
            EXPECT_GE(count_of(v.at(sh).cells, h), 1u);
            for (FaceHandle f : v.at(sh).faces) EXPECT_EQ(count_of(v.at(f).cells, h), 1u);
        });
        for (CellComplexHandle cc : c.cell_complexes)
            EXPECT_EQ(count_of(c.cell_complexes, cc), count_of(v.at(cc).cells, h));
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::CellComplex>(); ++i) {
        const CellComplexRecord& cc = v.by_index<TopologyKind::CellComplex>(i);
        const CellComplexHandle h{cc.id, static_cast<std::uint32_t>(i)};
        for (CellHandle c : cc.cells) EXPECT_EQ(count_of(v.at(c).cell_complexes, h), count_of(cc.cells, c));
    }
    for (std::size_t i = 0; i < v.count<TopologyKind::Cluster>(); ++i)
        for (const AnyHandle& m : v.by_index<TopologyKind::Cluster>(i).members)
            with_typed(m, [&](auto typed) { EXPECT_TRUE(v.holds(typed)); });
}

struct Existing {
    std::vector<FaceHandle> box;
    std::vector<VertexHandle> corners;
    ShellHandle shell;
    CellHandle cell;
    // Three boxes in a row beside the first, not assembled.
    std::vector<CellHandle> row;
    // Two boxes assembled, sharing a face, and a box where each of them is,
    // not assembled.
    CellComplexHandle pair;
    std::vector<CellHandle> paired;
    CellHandle twin, twin_of_second;
    std::vector<VertexHandle> more_corners;
    GraphClusters graph;
    std::vector<VertexHandle> grid;  // kGridSide + 1 rows of kGridSide + 1 corners, the box's first four among them
    ShellHandle grid_shell;          // over the grid's first quads
};

constexpr std::uint32_t kGridSide = 8;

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
    for (double x : {3.0, 4.0, 5.0}) out.row.push_back(box(s, {x, 2, 3}));
    out.paired = {box(s, {7, 2, 3}), box(s, {8, 2, 3})};
    out.pair = CellComplex::by_cells(s, out.paired);
    out.twin = box(s, {7, 2, 3});
    out.twin_of_second = box(s, {8, 2, 3});
    out.more_corners = Cell::vertices(s, out.row[0]);
    out.graph = GraphUtil::by_vertices_edges(s, out.corners, Cell::edges(s, out.cell));
    for (const char* key : {"a", "b", "c", "d", "e", "f"}) set_dictionary_value(s, out.corners[0], key, DictionaryValue(key));
    for (std::uint32_t i = 0; i <= kGridSide; ++i)
        for (std::uint32_t j = 0; j <= kGridSide; ++j)
            out.grid.push_back(i < 2 && j < 2 ? out.corners[i * 2 + j] : s.add_vertex(i, j, 9));
    out.grid_shell = Shell::by_faces(s, FaceBatch::write(s, grid_plan(out, 7)));
    return out;
}

struct Case {
    const char* name;
    std::function<void(TopologyStore&, const Existing&)> call;
};

class WriterCall : public ::testing::TestWithParam<Case> {
protected:
    // Runs the case with `arm` set before the call as the binding runs a
    // method (with_store): a call that runs out of memory or is stopped has
    // the records it made rolled back, and roll back allocates nothing. Then
    // the store is whole and, unless the call ended, as it was; and it works
    // on. True once the call ends.
    bool run_once(const std::function<void()>& arm, long k) {
        TopologyStore s;
        const Existing made = existing(s);
        const auto before = records_of(s);
        const TopologyId first = NEXT_ID.load();
        bool done = false, stopped = false;
        {
            interrupt::Watch watch;
            arm();
            try {
                GetParam().call(s, made);
                done = true;
            } catch (const std::bad_alloc&) {
            } catch (const interrupt::Interrupted&) {
                stopped = true;
            }
            t_fail_in = 0;
            interrupt::stop_at_poll(0);
        }
        if (!done) {
            t_fail_in = 1;  // roll back must not need memory
            s.roll_back(first, !stopped);
            t_fail_in = 0;
        }
        expect_whole(s);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after failing at " << k;
            return true;
        }
        if (!done) {
            const auto after = records_of(s);
            EXPECT_TRUE(after == before) << "after failing at " << k << ", " << difference(after, before);
            GetParam().call(s, made);
            expect_whole(s);
        }
        return done || ::testing::Test::HasFailure();
    }
};

TEST_P(WriterCall, RunningOutOfMemoryAtAnyAllocationLeavesTheStoreAsItWas) {
    long k = 1;
    while (k < 100000 && !run_once([k] { t_fail_in = k; }, k)) ++k;
    EXPECT_LT(k, 100000);
}

TEST_P(WriterCall, AStopAtAnyPollLeavesTheStoreAsItWas) {
    long k = 1;
    while (k < 100000 && !run_once([k] { interrupt::stop_at_poll(static_cast<std::uint32_t>(k)); }, k)) ++k;
    EXPECT_LT(k, 100000);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WriterCall,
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
        Case{"PlanOfManyBlocksLinkedIntoExistingVertices",
             // Records enough that the change makes them in several blocks,
             // each edge linked into an existing corner's list (crowded there).
             [](TopologyStore& s, const Existing& m) {
                 WritePlan p;
                 for (int i = 0; i < 3000; ++i)
                     p.new_shared_edge(VertexRef::existing(m.corners[i % 2]), p.vertex({double(i), 7, 7}));
                 write(s, std::move(p));
             }},
        Case{"LargeShellCopy",
             [](TopologyStore& s, const Existing& m) {
                 TopologyTransform::transform_shell(s, m.grid_shell, MatrixUtil::identity());
             }},
        // Large writes and their intermediates, which a stop hands to the
        // releasing thread: the store must be as it was all the same.
        Case{"CircleOfManyVertices",
             [](TopologyStore& s, const Existing&) { Wire::circle(s, {0, 0, 0}, 1000, 1.0); }},
        Case{"CellCopy",
             [](TopologyStore& s, const Existing& m) {
                 TopologyTransform::transform_cell(s, m.cell, MatrixUtil::translation(1, 2, 3));
             }},
        Case{"LineGraph", [](TopologyStore& s, const Existing& m) { GraphUtil::line_graph(s, m.graph, 1e-9); }},
        Case{"ShellCopy",
             [](TopologyStore& s, const Existing& m) {
                 TopologyTransform::transform_shell(s, m.shell, MatrixUtil::identity());
             }},
        Case{"FaceByVertices",
             [](TopologyStore& s, const Existing& m) { Face::by_vertices(s, {m.corners[0], m.corners[3], m.corners[5]}); }},
        Case{"FaceFlip", [](TopologyStore& s, const Existing& m) { Face::flip(s, m.box[2]); }},
        Case{"FaceScaledToArea", [](TopologyStore& s, const Existing& m) { Face::scale_to_area(s, m.box[3], 0.5); }},
        Case{"FaceProjected",
             [](TopologyStore& s, const Existing& m) { Face::project(s, m.box[1], m.box[0], {0.2, 0.1, -1}); }},
        Case{"EdgeSplit", [](TopologyStore& s, const Existing& m) { Edge::split_at(s, Cell::edges(s, m.cell)[0], 0.3); }},
        Case{"WireSplit",
             [](TopologyStore& s, const Existing& m) { Wire::split(s, Face::outer_wire(s, m.box[4])); }},
        Case{"DictionaryValueThatGrowsTheMap",
             [](TopologyStore& s, const Existing& m) {
                 set_dictionary_value(s, m.corners[0], "grows", DictionaryValue(std::string(40, 'x')));
             }},
        Case{"DictionaryReplaced",
             [](TopologyStore& s, const Existing& m) {
                 Dictionary d;
                 d.set("a", DictionaryValue(1.5));
                 replace_dictionary(s, AnyHandle(m.box[0]), d.clone());
             }},
        Case{"GraphGainsAVertex",
             [](TopologyStore& s, const Existing& m) { GraphUtil::add_vertex(s, m.graph, m.more_corners[0]); }},
        Case{"GraphByAdjacencyMatrix",
             [](TopologyStore& s, const Existing&) {
                 GraphUtil::by_adjacency_matrix(s, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, std::nullopt);
             }},
        Case{"BooleanKeepsInputFaces",
             [](TopologyStore& s, const Existing& m) {
                 const BooleanResult r =
                     Boolean::perform_operation(s, m.cell, box(s, {1.5, 2.25, 3.25}, 0.5), BooleanOperation::Union);
                 ASSERT_TRUE(r.success) << r.message;
             }},
        Case{"CellComplexOfANewBox",
             [](TopologyStore& s, const Existing& m) { CellComplex::by_cells(s, {m.cell, box(s, {2, 2, 3})}); }},
        Case{"CellComplexOfThreeBoxesInARow",
             [](TopologyStore& s, const Existing& m) { CellComplex::by_cells(s, m.row); }},
        Case{"CellComplexOntoASharedFace",
             [](TopologyStore& s, const Existing& m) { CellComplex::by_cells(s, {m.paired[1], m.twin}); }},
        // A twin listed first takes the corners the pair shares: the edges of
        // the partner left out of the list, which end there, move too.
        Case{"CellComplexOfATwinBeforeTheFirstOfAPair",
             [](TopologyStore& s, const Existing& m) { CellComplex::by_cells(s, {m.twin_of_second, m.paired[0]}); }},
        Case{"CellComplexOfATwinBeforeTheSecondOfAPair",
             [](TopologyStore& s, const Existing& m) { CellComplex::by_cells(s, {m.twin, m.paired[1]}); }},
        Case{"CellComplexNamingACellTwice",
             [](TopologyStore& s, const Existing& m) {
                 CellComplex::by_cells(s, {m.row[1], m.row[0], m.row[1], m.row[2]});
             }},
        Case{"CellComplexCopied",
             [](TopologyStore& s, const Existing& m) {
                 TopologyTransform::transform_cell_complex(s, m.pair, MatrixUtil::translation(0, 0, 1));
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A dictionary that runs out of memory while a key is set or another map is
// merged in keeps its entries and their order.
TEST(DictionaryOutOfMemory, SetAndMergeLeaveTheMapAsItWas) {
    Dictionary other;
    for (const char* key : {"b", "x", "y", "z", "w", "v", "u"}) other.set(key, DictionaryValue(std::string(30, *key)));
    const std::function<void(Dictionary&)> calls[] = {
        [](Dictionary& d) { d.set("grows", DictionaryValue(std::string(40, 'g'))); },
        [&](Dictionary& d) { d.merge(other); },
    };
    for (const auto& call : calls) {
        bool done = false;
        for (long k = 1; !done && k < 1000; ++k) {
            Dictionary d;
            for (const char* key : {"a", "b", "c", "d", "e", "f"}) d.set(key, DictionaryValue(std::string(30, *key)));
            const std::string before = write_json(d);
            t_fail_in = k;
            try {
                call(d);
                done = true;
            } catch (const std::bad_alloc&) {
                EXPECT_EQ(write_json(d), before) << "after failing at " << k;
            }
            t_fail_in = 0;
        }
        EXPECT_TRUE(done);
    }
}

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

// records_of with every identifier counted from the store's first: two
// stores written the same way compare equal.
std::vector<std::vector<std::uint64_t>> relative_records(const TopologyStore& s) {
    auto rows = records_of(s);
    std::vector<std::uint64_t> ids;
    for (const auto& row : rows) ids.push_back(row[1]);
    std::sort(ids.begin(), ids.end());
    for (auto& row : rows)
        for (std::uint64_t& v : row)
            if (std::binary_search(ids.begin(), ids.end(), v)) v -= ids.front();
    return rows;
}

TEST(WritePlan, ALargePlanMakesWhatDirectWritesMakeOneFaceAtATime) {
    // Each store made whole before the other, so that its identifiers run on,
    // and from far above any small number the rows also hold (kinds, flags).
    TopologyStore batched, one_by_one;
    NEXT_ID.fetch_add(TopologyId{1} << 40);
    const Existing a = existing(batched);
    const std::vector<FaceHandle> faces = FaceBatch::write(batched, grid_plan(a));
    ASSERT_EQ(faces.size(), kGridSide * kGridSide);
    NEXT_ID.fetch_add(TopologyId{1} << 40);
    const Existing b = existing(one_by_one);
    const FaceBatch::Plan plan = grid_plan(b);
    for (std::size_t f = 0, begin = 0; f < plan.ring_end.size(); begin = plan.ring_end[f++]) {
        std::vector<VertexHandle> ring;
        for (std::size_t i = begin; i < plan.ring_end[f]; ++i) ring.push_back(plan.existing[plan.walk[i]]);
        Face::by_vertices(one_by_one, ring);
    }
    const auto a_rows = relative_records(batched), b_rows = relative_records(one_by_one);
    EXPECT_TRUE(a_rows == b_rows) << difference(a_rows, b_rows);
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

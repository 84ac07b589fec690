// Eight threads on one store at once: writers appending wires and faces over
// shared vertices, readers walking and measuring them, dictionary writers and
// readers on the same records, and Booleans whose clipping runs on the pool.
// Run under ThreadSanitizer by the test command. Every thread keeps going
// until all have done their minimum number of rounds, or until a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "boolean/boolean.h"
#include "builders.h"
#include "topology/cell.h"
#include "topology/edge.h"
#include "topology/face.h"
#include "topology/navigation.h"
#include "topology/record_dictionary.h"
#include "topology/vertex.h"
#include "topology/wire.h"

namespace vf {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 3, kReaders = 2, kDictionaryThreads = 2;  // plus one running Booleans
constexpr int kThreads = kWriters + kReaders + kDictionaryThreads + 1;
constexpr int kGrid = 12;  // shared vertices per side
constexpr int kMinRounds = 1000, kMinBooleans = 30;

struct Shared {
    TopologyStore store;
    std::vector<VertexHandle> grid;  // kGrid x kGrid, made before the threads start
    std::vector<FaceHandle> seed_faces;
    Clock::time_point deadline;
    std::atomic<int> done{0};  // threads past their minimum
    std::atomic<int> failures{0};

    VertexHandle at(int i, int j) const { return grid[static_cast<std::size_t>(i * kGrid + j)]; }
    bool running(int round, int minimum = kMinRounds) {
        if (round == minimum) done.fetch_add(1);
        return done.load() < kThreads && Clock::now() < deadline;
    }
    std::atomic<int> first_failed_line{0};
    void check(bool ok, int line = __builtin_LINE()) {
        if (ok) return;
        failures.fetch_add(1);
        int none = 0;
        first_failed_line.compare_exchange_strong(none, line);
    }
};

// Quads over the shared grid, so that writers race on the same vertex pairs.
void append_quads(Shared& sh, int thread) {
    for (int round = 0; sh.running(round); ++round) {
        const int i = (round * 7 + thread) % (kGrid - 1), j = (round * 3 + thread * 5) % (kGrid - 1);
        const bool forward = (round + thread) % 2 == 0;
        std::vector<VertexHandle> ring{sh.at(i, j), sh.at(i + 1, j), sh.at(i + 1, j + 1), sh.at(i, j + 1)};
        if (!forward) std::reverse(ring.begin(), ring.end());
        const FaceHandle f = sh.store.add_face(Wire::by_vertices(sh.store, ring, true), {});
        sh.check(Face::vertices(sh.store, f).size() == 4);
        sh.store.add_vertex(thread, round, 0.0);  // interleave appends to the vertex table
    }
}

void read_records(Shared& sh, int thread) {
    for (int round = 0; sh.running(round); ++round) {
        const FaceHandle f = sh.seed_faces[static_cast<std::size_t>(round + thread) % sh.seed_faces.size()];
        sh.check(Face::vertices(sh.store, f).size() == 4);
        sh.check(std::fabs(Face::area(sh.store, f) - 1.0) < 1e-12);
        sh.check(Face::normal(sh.store, f).has_value());  // fills the cache on first use
        for (EdgeHandle e : Face::edges(sh.store, f)) sh.check(Edge::length(sh.store, e) == 1.0);
        const VertexHandle v = sh.at((round + thread) % kGrid, round % kGrid);
        for (EdgeHandle e : Vertex::edges(sh.store, v)) {
            const auto [a, b] = Edge::vertices(sh.store, e);
            sh.check(a == v || b == v);
        }
        for (FaceHandle g : Navigate::faces(sh.store, AnyHandle(v))) {
            const std::vector<VertexHandle> corners = Face::vertices(sh.store, g);
            sh.check(std::find(corners.begin(), corners.end(), v) != corners.end());
        }
        sh.check(sh.store.stats()[0] >= sh.grid.size());
    }
}

// Each thread owns one key on the faces both touch, and every other grid
// column of vertices (which it also empties now and then): its last write must
// be what it reads back, whatever the other thread does meanwhile.
void use_dictionaries(Shared& sh, int thread) {
    const std::string key = std::string("k").append(std::to_string(thread));  // not "k" + ...: GCC 12 -Wrestrict
    for (int round = 0; sh.running(round); ++round) {
        const VertexHandle v = sh.at(round % kGrid, 2 * ((round / kGrid) % (kGrid / 2)) + thread % 2);
        const FaceHandle f = sh.seed_faces[static_cast<std::size_t>(round) % sh.seed_faces.size()];
        DictionaryValue::List list{DictionaryValue(round), DictionaryValue(std::to_string(round))};
        set_dictionary_value(sh.store, v, key, DictionaryValue(round));
        set_dictionary_value(sh.store, f, key, DictionaryValue(list));
        const auto got = get_dictionary_value(sh.store, v, key);
        sh.check(got && got->is(DictionaryValue::Tag::Int) && got->as_int() == round);
        const Dictionary copy = get_dictionary(sh.store, f);
        const DictionaryValue* mine = copy.find(key);
        sh.check(mine && *mine == DictionaryValue(list));
        if (round % 16 == 0) replace_dictionary(sh.store, AnyHandle(v), Dictionary{});
    }
}

// A box against a triangular prism: no shortcut applies, so the faces are
// clipped on the pool while the other threads append and read.
void run_booleans(Shared& sh) {
    for (int round = 0; sh.running(round, kMinBooleans); ++round) {
        const CellHandle box = testing::box(sh.store, {0, 0, 0}, 2.0);
        const CellHandle wedge = testing::prism(sh.store, {{1, 1}, {3, 1}, {1, 3}}, 2.0, {0, 0, 1});
        const auto op = static_cast<BooleanOperation>(round % 3);
        const BooleanResult r = Boolean::perform_operation(sh.store, box, wedge, op);
        sh.check(r.success && r.result && r.result->kind == TopologyKind::Cell);
        if (!r.success || !r.result) continue;
        const double expected[] = {11.0, 1.0, 7.0};  // union, intersection, difference
        const double v = Cell::volume(sh.store, r.result->as<TopologyKind::Cell>());
        sh.check(std::fabs(v - expected[round % 3]) < 1e-9);
    }
}

TEST(StoreStress, AppendsReadsDictionariesAndBooleansSideBySide) {
    Shared sh;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) sh.grid.push_back(sh.store.add_vertex(i, j, 0.0));
    for (int i = 0; i + 1 < kGrid; i += 2)
        sh.seed_faces.push_back(sh.store.add_face(
            Wire::by_vertices(sh.store, {sh.at(i, 0), sh.at(i + 1, 0), sh.at(i + 1, 1), sh.at(i, 1)}, true), {}));
    sh.deadline = Clock::now() + std::chrono::seconds(4);

    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t) threads.emplace_back(append_quads, std::ref(sh), t);
    for (int t = 0; t < kReaders; ++t) threads.emplace_back(read_records, std::ref(sh), t);
    for (int t = 0; t < kDictionaryThreads; ++t) threads.emplace_back(use_dictionaries, std::ref(sh), t);
    threads.emplace_back(run_booleans, std::ref(sh));
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(sh.failures.load(), 0) << "first at line " << sh.first_failed_line.load();

    // One edge per grid neighbour pair, however many threads asked for it.
    for (int i = 0; i + 1 < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const VertexHandle a = sh.at(i, j), b = sh.at(i + 1, j);
            int between = 0;
            for (EdgeHandle e : Vertex::edges(sh.store, a)) {
                const auto [s, t] = Edge::vertices(sh.store, e);
                between += (s == a && t == b) || (s == b && t == a);
            }
            EXPECT_LE(between, 1) << i << "," << j;
        }
}

}  // namespace
}  // namespace vf

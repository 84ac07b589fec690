// Costs of the kernel's heavier geometry: volume of a large closed shell,
// point containment on a large face, cell complex assembly of box grids and
// the transform of a large shell. Each reports its cost per element.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "topology/cell.h"
#include "topology/cell_complex.h"
#include "topology/face.h"
#include "topology/shell.h"
#include "topology/transform.h"
#include "topology/wire.h"

using namespace vf;

namespace {

// Time per element as a counter (shown in seconds per element).
void per_element(benchmark::State& state, const char* name, double elements) {
    // The rate is elements times iterations over the elapsed time, and the inversion turns it into
    // time per element: 10 ms an iteration over 10,000 elements shows as 1 microsecond.
    state.counters[name] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The surface of a cube of side k split into k x k unit squares per side,
// sharing vertices and edges, every face wound outwards: 6 k^2 faces.
std::vector<FaceHandle> cube_surface(TopologyStore& s, int k) {
    std::map<std::array<int, 3>, VertexHandle> lattice;
    auto at = [&](std::array<int, 3> p) {
        // Only a position met for the first time gets a new vertex; later squares at that corner
        // get the same handle back, which is what makes neighbouring squares share vertices.
        auto [it, fresh] = lattice.try_emplace(p);
        if (fresh) it->second = s.add_vertex(p[0], p[1], p[2]);
        return it->second;
    };
    std::vector<FaceHandle> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // Taking the axes cyclically keeps (u, v, axis) right-handed for each axis: axis 1
            // gives u = 2 and v = 0.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    std::array<std::array<int, 3>, 4> c{};
                    const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
                    for (int n = 0; n < 4; ++n) {
                        c[n][axis] = side * k;
                        c[n][u] = i + du[n];
                        c[n][v] = j + dv[n];
                    }
                    // (u, v, axis) is right-handed: this order faces +axis.
                    if (side == 0) std::swap(c[1], c[3]);
                    WireHandle w = Wire::by_vertices(s, {at(c[0]), at(c[1]), at(c[2]), at(c[3])}, true);
                    faces.push_back(s.add_face(w, {}));
                }
        }
    return faces;
}

constexpr int kSurfaceSide = 41;  // 6 * 41^2 = 10,086 faces

void BM_ShellVolume(benchmark::State& state) {
    TopologyStore s;
    std::vector<FaceHandle> faces = cube_surface(s, kSurfaceSide);
    ShellHandle sh = Shell::by_faces(s, faces);
    // The comparison is exact: the expected 41^3 = 68,921 is a whole number that a double holds
    // without rounding, so a volume sum that picks up any rounding error fails here and the timed
    // loop is not run.
    if (Shell::volume(s, sh) != kSurfaceSide * kSurfaceSide * double(kSurfaceSide)) state.SkipWithError("wrong volume");
    for (auto _ : state) benchmark::DoNotOptimize(Shell::volume(s, sh));
    per_element(state, "per_face", double(faces.size()));
}
BENCHMARK(BM_ShellVolume)->Unit(benchmark::kMillisecond);

void BM_FaceContainsPoint(benchmark::State& state) {
    TopologyStore s;
    const int n = 1000;
    std::vector<VertexHandle> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        ring.push_back(s.add_vertex(std::cos(a), std::sin(a), 0.0));
    }
    FaceHandle f = s.add_face(Wire::by_vertices(s, ring, true), {});
    // The point lies about 0.22 from the centre of a polygon inscribed in the unit circle, so the
    // answer must be true; the check runs before the timed loop.
    if (!Face::contains_point(s, f, {0.1, 0.2, 0.0})) state.SkipWithError("point should be inside");
    for (auto _ : state) benchmark::DoNotOptimize(Face::contains_point(s, f, {0.1, 0.2, 0.0}));
    per_element(state, "per_vertex", n);
}
BENCHMARK(BM_FaceContainsPoint)->Unit(benchmark::kMicrosecond);

// Each box makes its own eight vertices and six faces, so neighbours coincide in space but share
// nothing yet: n = 2 gives 64 vertices at 27 positions.
std::vector<CellHandle> box_grid(TopologyStore& s, int n) {
    std::vector<CellHandle> cells;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            for (int z = 0; z < n; ++z) {
                std::array<VertexHandle, 8> p;
                // Bits 0, 1 and 2 of i pick the far side in x, y and z: corner 5 is (x + 1, y, z +
                // 1).
                for (int i = 0; i < 8; ++i) p[i] = s.add_vertex(x + (i & 1), y + ((i >> 1) & 1), z + ((i >> 2) & 1));
                // Each quad is wound so that its normal points out of the box: 0, 2, 3, 1 goes
                // along +y and then +x, which faces -z.
                const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
                std::vector<FaceHandle> faces;
                for (const auto& q : quads)
                    faces.push_back(
                        s.add_face(Wire::by_vertices(s, {p[q[0]], p[q[1]], p[q[2]], p[q[3]]}, true), {}));
                cells.push_back(s.add_cell(Shell::by_faces(s, faces), {}));
            }
    return cells;
}

// The cells are glued in place, so every iteration assembles a fresh grid.
void BM_CellComplexByCells(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<TopologyStore>();
        std::vector<CellHandle> cells = box_grid(*s, n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CellComplex::by_cells(*s, std::move(cells)));
        state.PauseTiming();
        // The store is destroyed while the clock is stopped, so freeing the grid does not count
        // towards the assembly.
        s.reset();
        state.ResumeTiming();
    }
    per_element(state, "per_cell", double(n) * n * n);
}
// These are 1,000 and 8,000 cells: a per_cell time that rises between them shows a cost growing
// faster than the grid.
BENCHMARK(BM_CellComplexByCells)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_TransformShell(benchmark::State& state) {
    Matrix4 m = MatrixUtil::identity();
    m[3] = 1.5;
    m[7] = -2.0;
    double faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<TopologyStore>();
        std::vector<FaceHandle> list = cube_surface(*s, kSurfaceSide);
        // Read before the list is moved into the shell, and kept outside the loop for the counter
        // set after it.
        faces = double(list.size());
        ShellHandle sh = Shell::by_faces(*s, std::move(list));
        state.ResumeTiming();
        benchmark::DoNotOptimize(TopologyTransform::transform_shell(*s, sh, m));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    per_element(state, "per_face", faces);
}
BENCHMARK(BM_TransformShell)->Unit(benchmark::kMillisecond);

}  // namespace

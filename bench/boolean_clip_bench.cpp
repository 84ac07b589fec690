// Parallel speedup of the face clipping of a Boolean operation: two
// overlapping UV spheres, each cell's faces sent through the other's tree (the
// two cells side by side, as the operation does it) with the pool capped at 1
// worker and then left at all cores. Also times the other phases of the
// operation, to show where the time goes.
//
//   boolean_clip_bench [segments rings [repeats]]   (default 128 64 5: 8192 faces)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "boolean/boolean.h"
#include "boolean/clipping.h"
#include "boolean/face_polygons.h"
#include "boolean/result_assembly.h"
#include "boolean/welding.h"
#include "boolean_solids.h"
#include "topology/cell.h"
#include "utilities/parallel.h"

using namespace vf;

namespace {

// Best of the runs; a result f returns is freed after its run is timed.
template <class F>
double best_ms(int repeats, F&& f) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto elapsed = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); };
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            best = std::min(best, elapsed());
        } else {
            const auto result = f();
            best = std::min(best, elapsed());
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int segments = argc > 1 ? std::atoi(argv[1]) : 128;
    const int rings = argc > 2 ? std::atoi(argv[2]) : 64;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    TopologyStore s;
    const CellHandle a = testing::uv_sphere(s, {0, 0, 0}, 1.0, segments, rings);
    const CellHandle b = testing::uv_sphere(s, {0.5, 0.3, 0.2}, 1.0, segments, rings);
    const auto pa = Boolean::face_polygons(s, Cell::faces(s, a)).polygons;
    const auto pb = Boolean::face_polygons(s, Cell::faces(s, b)).polygons;
    const BspTree ta = Bsp::build(pa), tb = Bsp::build(pb);
    // Both cells' faces side by side, as the operation clips them.
    auto clip = [&] {
        std::pair<std::vector<ClipPolygon>, std::vector<ClipPolygon>> kept;
        parallel::both([&] { kept.first = Boolean::clip_faces_to_bsp(pa, tb, true, {true, false}); },
                       [&] { kept.second = Boolean::clip_faces_to_bsp(pb, ta, true, {false, false}); });
        return kept;
    };
    double one = 0.0;
    {
        parallel::WorkerLimit limit(1);
        one = best_ms(repeats, clip);
    }
    const std::size_t cores = parallel::worker_count();
    const double all = best_ms(repeats, clip);
    const double polygons = best_ms(repeats, [&] { Boolean::face_polygons(s, Cell::faces(s, a)); });
    const double build = best_ms(repeats, [&] { Bsp::build(pa); });
    auto kept = Boolean::clip_faces_to_bsp(pa, tb, true, {true, false});
    auto kb = Boolean::clip_faces_to_bsp(pb, ta, true, {false, false});
    kept.insert(kept.end(), kb.begin(), kb.end());
    const double weld = best_ms(repeats, [&] { Boolean::weld_polygons(kept); });
    const double whole = best_ms(1, [&] { Boolean::perform_operation(s, a, b, BooleanOperation::Union); });

    std::printf("spheres of %d faces each, union\n", segments * rings);
    std::printf("clipping, 1 worker:   %8.1f ms\n", one);
    std::printf("clipping, %2zu workers: %8.1f ms   speedup %.2f = %.2f x cores (target >= 0.7 x cores)\n", cores,
                all, one / all, one / all / double(cores));
    std::printf("phases: face polygons %.1f ms per cell, one tree %.1f ms, weld %.1f ms, whole union %.1f ms\n",
                polygons, build, weld, whole);
    return 0;
}

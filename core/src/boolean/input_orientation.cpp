#include "boolean/input_orientation.h"

#include <algorithm>
#include <span>

#include "geometry/ring_geometry.h"
#include "topology/cell.h"
#include "topology/shell.h"
#include "topology/shell_sides.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

// The corners of ring k of face i of the list read into `rings`.
std::span<const Point3> ring_of(const FaceRings& rings, std::size_t i, std::uint32_t k) {
    const FaceRings::Run& run = rings.runs[i / FaceRings::kFacesPerRun];
    const std::size_t f = i % FaceRings::kFacesPerRun;
    const std::uint32_t r = (f == 0 ? 0 : run.face_end[f - 1]) + k;
    const std::uint32_t begin = r == 0 ? 0 : run.ring_end[r - 1];
    return {run.points.data() + begin, run.points.data() + run.ring_end[r]};
}

std::uint32_t ring_count(const FaceRings& rings, std::size_t i) {
    const FaceRings::Run& run = rings.runs[i / FaceRings::kFacesPerRun];
    const std::size_t f = i % FaceRings::kFacesPerRun;
    return run.face_end[f] - (f == 0 ? 0 : run.face_end[f - 1]);
}

// Six times the signed volume the face as walked adds about `o` (its holes
// against its outline).
double face_volume(const FaceRings& rings, std::size_t i, Point3 o) {
    double sum = 0.0;
    for (std::uint32_t k = 0, n = ring_count(rings, i); k < n; ++k) {
        const std::span<const Point3> ring = ring_of(rings, i, k);
        if (ring.size() < 3) continue;
        const double term = vec::dot(Ring::newell_vector(ring), vec::sub(ring[0], o));
        // A hole wound as its outline is read backwards, as the passes read it.
        sum += k > 0 && Ring::same_way_round(ring_of(rings, i, 0), ring) ? -term : term;
    }
    return sum;
}

// For closed shells whose faces agree: every face of a shell that encloses
// its volume the wrong way (negative for the outer shell, positive for a
// cavity) is read reversed; empty when none does.
std::vector<std::uint8_t> shells_turned_round(const FaceRings& rings, const std::vector<std::size_t>& shell_end,
                                              std::size_t faces) {
    std::vector<std::uint8_t> reversed;
    std::vector<double> terms;
    for (std::size_t k = 0, begin = 0; k < shell_end.size() && shell_end[k] <= faces; begin = shell_end[k++]) {
        if (begin == shell_end[k]) continue;
        const std::span<const Point3> outline = ring_of(rings, begin, 0);
        const Point3 origin = outline.empty() ? Point3{} : outline[0];
        // The faces' terms on the pool, added up in list order.
        const std::size_t count = shell_end[k] - begin;
        terms.resize(count);
        constexpr std::size_t kFacesPerTask = 2048;
        parallel::for_each_in_pieces(count, kFacesPerTask,
                                     [&](std::size_t i) { terms[i] = face_volume(rings, begin + i, origin); });
        double volume = 0.0;
        for (const double term : terms) volume += term;
        if (!(k == 0 ? volume < 0.0 : volume > 0.0)) continue;
        reversed.resize(faces, 0);
        std::fill(reversed.begin() + static_cast<std::ptrdiff_t>(begin),
                  reversed.begin() + static_cast<std::ptrdiff_t>(shell_end[k]), 1);
    }
    return reversed;
}

}  // namespace

std::vector<std::uint8_t> faces_to_reverse(const TopologyStore& s, CellHandle c, const std::vector<FaceHandle>& faces,
                                           const FaceRings& rings) {
    // Where each shell's faces end in the list.
    std::vector<std::size_t> shell_end;
    for (ShellHandle sh : Cell::shells(s, c))
        shell_end.push_back((shell_end.empty() ? 0 : shell_end.back()) + Shell::faces(s, sh).size());
    // Almost always the faces agree already: no orientation to work out. A
    // shell whose faces agree may still all face in (a cavity's shell made a
    // cell of its own): it is read turned round.
    if (ShellSides::closed_and_agreeing(rings.passes)) return shells_turned_round(rings, shell_end, faces.size());
    const std::optional<ShellSides::Orientation> o = ShellSides::orient(rings.passes, faces.size());
    if (!o || std::all_of(o->sign.begin(), o->sign.end(), [](std::int8_t x) { return x > 0; })) return {};
    // The parts whose faces disagree, each measured about its first corner.
    constexpr std::uint32_t kNone = 0xffffffffu;
    std::vector<std::uint8_t> mixed(o->parts, 0);
    for (std::size_t i = 0; i < faces.size(); ++i) mixed[o->part[i]] |= o->sign[i] < 0;
    std::vector<std::uint32_t> first(o->parts, kNone);
    std::vector<double> volume(o->parts, 0.0);
    std::vector<Point3> origin(o->parts);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::uint32_t p = o->part[i];
        if (!mixed[p]) continue;
        if (first[p] == kNone) {
            first[p] = static_cast<std::uint32_t>(i);
            const std::span<const Point3> outline = ring_of(rings, i, 0);
            if (!outline.empty()) origin[p] = outline[0];
        }
        volume[p] += o->sign[i] * face_volume(rings, i, origin[p]);
    }
    // Outward is positive volume in the outer shell, negative in a cavity.
    std::vector<std::uint8_t> turn(o->parts, 0);
    for (std::uint32_t p = 0; p < o->parts; ++p) {
        if (!mixed[p]) continue;
        const bool cavity = !shell_end.empty() && first[p] >= shell_end[0];
        turn[p] = cavity ? volume[p] > 0.0 : volume[p] < 0.0;
    }
    std::vector<std::uint8_t> reversed(faces.size(), 0);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::uint32_t p = o->part[i];
        if (mixed[p]) reversed[i] = (o->sign[i] < 0) != (turn[p] != 0);
    }
    return reversed;
}

}  // namespace vf::Boolean

#include "boolean/result_assembly.h"

#include <algorithm>

#include "boolean/face_links.h"
#include "boolean/piece_joining.h"
#include "boolean/settled_faces.h"
#include "boolean/slit_rings.h"
#include "boolean/welding.h"
#include "topology/face_batch.h"
#include "topology/walks.h"
#include "utilities/hash.h"
#include "utilities/hash_sort.h"
#include "utilities/parallel.h"

namespace vf::Boolean {
namespace {

constexpr std::uint32_t kNone = 0xffffffffu;

template <class T>
void keep_only(std::vector<T>& list, const std::vector<std::uint32_t>& kept) {
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] != i) list[i] = std::move(list[kept[i]]);
    list.resize(kept.size());
}

// Copies of the faces' dictionaries, under one view.
std::vector<Dictionary> dictionaries_of(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    std::vector<Dictionary> out(faces.size());
    ReadView<TopologyKind::Face> view(s);
    for (std::size_t i = 0; i < faces.size(); ++i) out[i] = view.at(faces[i]).dictionary.clone();
    return out;
}

// Shell::by_faces's test: every edge of the faces used by exactly two of
// them. The edges are read on the pool, each task under one view of the
// faces and wires, and counted from their list sorted by a hash of
// their index (one to one, so equal hashes are one index).
bool closes(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    using Use = std::pair<std::uint64_t, TopologyId>;
    constexpr std::size_t kFacesPerTask = 1024;
    const std::size_t runs = (faces.size() + kFacesPerTask - 1) / kFacesPerTask;
    std::vector<Use> uses = parallel::gather<Use>(runs, 1, [&](std::size_t run, std::vector<Use>& out) {
        ReadView<TopologyKind::Face, TopologyKind::Wire> view(s);
        for (std::size_t i = run * kFacesPerTask, end = std::min(faces.size(), i + kFacesPerTask); i < end; ++i)
            Walk::below<TopologyKind::Edge>(view, faces[i],
                                            [&](EdgeHandle e) { out.push_back({mix_hash(e.index), e.id}); });
    });
    sort_hashed(uses);
    for (std::size_t i = 0; i < uses.size();) {
        std::size_t end = i + 1;
        while (end < uses.size() && uses[end] == uses[i]) ++end;
        if (end - i != 2) return false;
        i = end;
    }
    return true;
}

}  // namespace

std::optional<CellHandle> assemble_cell(TopologyStore& s, const std::vector<ClipPolygon>& polygons,
                                        const InputFaces& inputs, const LocalFrame& frame) {
    const std::size_t sources = inputs.faces.size();
    // A face none of whose polygons was cut is kept whole; when the welding
    // also leaves its corners as they were, it is given back as itself.
    std::vector<std::uint32_t> whole_count(sources, 0), unchanged_count(sources, 0);
    for (const ClipPolygon& p : polygons)
        if (p.original != kNoPolygon) ++whole_count[p.source];
    std::vector<std::uint8_t> whole(sources, 0), reusable(sources, 0);
    for (std::size_t k = 0; k < sources; ++k) {
        whole[k] = inputs.per_face[k] > 0 && whole_count[k] == inputs.per_face[k];
        reusable[k] = whole[k] && k < inputs.reversed_from;
    }
    // Polygons settled away from the cut skip the welding; the others are
    // welded, each remembering its place in the list.
    const Settled settled = settle(polygons, inputs, reusable);
    std::vector<ClipPolygon> near_cut;
    std::vector<std::uint32_t> place;  // of each welded polygon in the list
    std::vector<std::uint8_t> paired;
    if (settled.count > 0) {
        for (std::uint32_t p = 0, c = 0; p < polygons.size(); c += polygons[p].points.size(), ++p) {
            if (settled.away[p]) continue;
            near_cut.push_back(polygons[p]);
            place.push_back(p);
            paired.insert(paired.end(), settled.paired.begin() + c, settled.paired.begin() + c + polygons[p].points.size());
        }
    }
    const std::vector<ClipPolygon>& welded_list = settled.count > 0 ? near_cut : polygons;
    WeldedFaces w = weld_polygons(welded_list, &(settled.count > 0 ? paired : settled.paired));
    if (w.faces.empty() && settled.count == 0) return std::nullopt;
    for (std::uint32_t& p : w.polygon) p = settled.count > 0 ? place[p] : p;
    // Sources all of whose polygons the welding left as they were.
    std::vector<std::uint8_t> reuse(sources, 0), join(sources, 0);
    auto decide_reuse = [&] {
        std::fill(unchanged_count.begin(), unchanged_count.end(), 0u);
        for (std::size_t f = 0; f < w.faces.size(); ++f)
            if (w.original[f] != kNoPolygon && w.unchanged[f]) ++unchanged_count[w.source[f]];
        for (std::size_t p = 0; p < polygons.size(); ++p) unchanged_count[polygons[p].source] += settled.away[p];
        for (std::size_t k = 0; k < sources; ++k) reuse[k] = reusable[k] && unchanged_count[k] == inputs.per_face[k];
    };
    decide_reuse();
    for (std::size_t k = 0; k < sources; ++k) join[k] = !reuse[k];
    {
        const std::vector<std::uint32_t> kept = join_pieces(w.faces, w.source, join);
        keep_only(w.source, kept);
        keep_only(w.original, kept);
        keep_only(w.unchanged, kept);
        keep_only(w.all_kept, kept);
        keep_only(w.normal, kept);
        keep_only(w.polygon, kept);
    }
    // Corners the cuts left on joined outlines go, and with them the ones
    // put into a neighbour kept whole: such a face is given back as itself.
    drop_straight_corners(w);
    for (std::size_t f = 0; f < w.faces.size(); ++f)
        if (!w.unchanged[f] && w.all_kept[f] && w.original[f] != kNoPolygon &&
            w.faces[f].size() == polygons[w.polygon[f]].points.size())
            w.unchanged[f] = 1;
    decide_reuse();
    Links links = link_faces(w);
    const std::size_t n = w.faces.size();

    // One vertex per group of joined corners: the input vertex of a face
    // given back, else a new one. A face given back whose corner finds
    // another input vertex there is made anew.
    struct Vertex {
        VertexHandle input;
        std::uint32_t point;
        bool is_input;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> vertex_of(links.corner_start[n], kNone);
    std::vector<std::uint8_t> remade(sources, 0);
    for (std::size_t f = 0; f < n; ++f) {
        const std::uint32_t k = w.source[f];
        if (!reuse[k]) continue;
        const std::uint32_t o = w.original[f];
        for (std::size_t i = 0; i < w.faces[f].size(); ++i) {
            const VertexHandle h = inputs.corners[inputs.corner_start[o] + i];
            std::uint32_t& v = vertex_of[links.corners.find(links.corner_start[f] + static_cast<std::uint32_t>(i))];
            if (v == kNone) {
                v = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({h, w.faces[f][i], true});
            } else if (vertices[v].input != h) {
                remade[k] = 1;
            }
        }
    }
    std::vector<std::vector<std::uint32_t>> rings(n);
    for (std::size_t f = 0; f < n; ++f) {
        rings[f].reserve(w.faces[f].size());
        for (std::size_t i = 0; i < w.faces[f].size(); ++i) {
            std::uint32_t& v = vertex_of[links.corners.find(links.corner_start[f] + static_cast<std::uint32_t>(i))];
            if (v == kNone) {
                v = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back({VertexHandle{}, w.faces[f][i], false});
            }
            rings[f].push_back(v);
        }
    }
    // Parts and their signed volumes (a fan from each face's first corner),
    // the welded faces and the settled polygons away from them taken in
    // list order. Faces hang together by the links of the welding and, away
    // from it, across the settled polygons' edges.
    std::vector<std::uint32_t> part_of(n);
    std::vector<std::uint32_t> away_part(polygons.size(), kNone);
    std::vector<double> part_volume;
    {
        auto fan_volume = [](auto&& point, std::size_t size) {
            const Point3 p0 = point(0);
            double v = 0.0;
            for (std::size_t i = 1; i + 1 < size; ++i) v += vec::dot(p0, vec::cross(point(i), point(i + 1)));
            return v / 6.0;
        };
        std::vector<double> volume(n);
        constexpr std::size_t kFacesPerTask = 512;
        parallel::for_each_in_pieces(n, kFacesPerTask, [&](std::size_t f) {
            const auto& ring = w.faces[f];
            volume[f] = fan_volume([&](std::size_t i) { return w.points[ring[i]]; }, ring.size());
        });
        UnionFind parts(polygons.size());
        for (std::uint32_t f = 0; f < n; ++f) parts.unite(w.polygon[f], w.polygon[links.faces.find(f)]);
        for (const auto& [p, q] : settled.across) parts.unite(p, q);
        std::vector<std::uint32_t> number(polygons.size(), kNone);
        auto part = [&](std::uint32_t p, double v) {
            std::uint32_t& k = number[parts.find(p)];
            if (k == kNone) {
                k = static_cast<std::uint32_t>(part_volume.size());
                part_volume.push_back(0.0);
            }
            part_volume[k] += v;
            return k;
        };
        // Welded faces stand at their first polygon's place, in order.
        for (std::uint32_t p = 0, f = 0; p < polygons.size(); ++p) {
            if (f < n && w.polygon[f] == p) {
                part_of[f] = part(p, volume[f]);
                ++f;
            } else if (settled.away[p]) {
                const PointList& ring = polygons[p].points;
                away_part[p] = part(p, fan_volume([&](std::size_t i) { return ring[static_cast<std::uint32_t>(i)]; }, ring.size()));
            }
        }
    }
    // Faces made anew from several pieces are joined as the others were.
    std::vector<std::uint32_t> source = std::move(w.source);
    std::vector<Point3> normal = std::move(w.normal);
    std::vector<std::uint32_t> position = std::move(w.polygon);
    {
        const std::vector<std::uint32_t> kept = join_pieces(rings, source, remade);
        keep_only(source, kept);
        keep_only(normal, kept);
        keep_only(part_of, kept);
        keep_only(position, kept);
    }

    // The faces in order: the input face of each source given back (once),
    // and the new faces, planned here and written in one batch.
    std::vector<Point3> vertex_points(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) vertex_points[v] = w.points[vertices[v].point];
    std::vector<std::vector<Loops>> made(rings.size());
    constexpr std::size_t kRingsPerTask = 64;
    parallel::for_each_in_pieces(rings.size(), kRingsPerTask, [&](std::size_t f) {
        const std::uint32_t k = source[f];
        if (!(reuse[k] && !remade[k])) made[f] = faces_of_ring(std::move(rings[f]), vertex_points, normal[f]);
    });
    FaceBatch::Plan plan;
    std::vector<std::uint32_t> number(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (!vertices[v].is_input) continue;
        number[v] = static_cast<std::uint32_t>(plan.existing.size());
        plan.existing.push_back(vertices[v].input);
    }
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (vertices[v].is_input) continue;
        number[v] = static_cast<std::uint32_t>(plan.existing.size() + plan.new_points.size());
        plan.new_points.push_back(frame.to_global(vertex_points[v]));
    }
    constexpr FaceHandle kNewFace{};  // a place of the list the batch fills
    std::vector<FaceHandle> faces;
    std::vector<std::uint32_t> face_part;
    std::vector<FaceHandle> tagged;  // the uncut source of each new face, or none
    std::vector<std::uint8_t> given(sources, 0);
    auto give = [&](std::uint32_t k, std::uint32_t part) {
        if (!given[k]) {
            faces.push_back(inputs.faces[k]);
            face_part.push_back(part);
        }
        given[k] = 1;
    };
    for (std::uint32_t p = 0, f = 0; p < polygons.size(); ++p) {
        if (settled.away[p]) give(polygons[p].source, away_part[p]);
        if (f == rings.size() || position[f] != p) continue;
        const std::uint32_t k = source[f];
        if (reuse[k] && !remade[k]) {
            give(k, part_of[f++]);
            continue;
        }
        for (const Loops& loops : made[f]) {
            for (const auto& loop : loops) {
                for (std::uint32_t v : loop) plan.walk.push_back(number[v]);
                plan.ring_end.push_back(static_cast<std::uint32_t>(plan.walk.size()));
            }
            plan.face_end.push_back(static_cast<std::uint32_t>(plan.ring_end.size()));
            // To the caller a face kept whole is the same face, new corners aside.
            tagged.push_back(whole[k] ? inputs.faces[k] : FaceHandle{});
            faces.push_back(kNewFace);
            face_part.push_back(part_of[f]);
        }
        ++f;
    }
    {
        std::vector<FaceHandle> from;
        std::vector<std::uint32_t> at;
        for (std::size_t i = 0; i < tagged.size(); ++i)
            if (tagged[i].id != 0) from.push_back(tagged[i]), at.push_back(static_cast<std::uint32_t>(i));
        std::vector<Dictionary> copies = dictionaries_of(s, from);
        if (!from.empty()) plan.dictionaries.resize(tagged.size());
        for (std::size_t i = 0; i < at.size(); ++i) plan.dictionaries[at[i]].swap(copies[i]);
    }
    const std::vector<FaceHandle> written = FaceBatch::write(s, std::move(plan));
    for (std::size_t i = 0, j = 0; i < faces.size(); ++i)
        if (faces[i] == kNewFace) faces[i] = written[j++];

    const bool any_outward = std::any_of(part_volume.begin(), part_volume.end(), [](double v) { return v > 0.0; });
    std::vector<FaceHandle> outer;
    std::vector<std::vector<FaceHandle>> cavities(part_volume.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const std::uint32_t part = face_part[f];
        if (any_outward && part_volume[part] < 0.0) cavities[part].push_back(faces[f]);
        else outer.push_back(faces[f]);
    }
    const bool outer_closed = closes(s, outer);
    const ShellHandle outer_shell = s.add_shell(std::move(outer), outer_closed);
    std::vector<ShellHandle> inner;
    for (auto& cavity : cavities) {
        if (cavity.empty()) continue;
        const bool closed = closes(s, cavity);
        inner.push_back(s.add_shell(std::move(cavity), closed));
    }
    return s.add_cell(outer_shell, std::move(inner));
}

}  // namespace vf::Boolean

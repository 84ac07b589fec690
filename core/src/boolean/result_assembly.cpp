#include "boolean/result_assembly.h"

#include <algorithm>
#include <map>

#include "boolean/back_to_back.h"
#include "boolean/face_links.h"
#include "boolean/piece_joining.h"
#include "boolean/settled_faces.h"
#include "boolean/slit_rings.h"
#include "boolean/welding.h"
#include "topology/face.h"
#include "topology/face_batch.h"
#include "topology/views.h"
#include "utilities/flat_hash.h"
#include "utilities/interrupt.h"
#include "utilities/late_release.h"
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

// The phases of assemble_cell, in the order they run, over what they share.
class Assembly {
public:
    Assembly(TopologyStore& s, const std::vector<ClipPolygon>& polygons, const InputFaces& inputs,
             const LocalFrame& frame)
        : s_(s), polygons_(polygons), inputs_(inputs), frame_(frame), sources_(inputs.faces.size()) {}

    std::optional<CellHandle> run() {
        find_whole_sources();
        if (!weld_near_the_cut()) return std::nullopt;
        join_the_pieces_of_cut_faces();
        number_the_vertices();
        measure_the_parts();
        join_the_pieces_of_remade_faces();
        plan_the_faces();
        if (faces_.empty()) return std::nullopt;  // all of it back to back
        return write_faces_shells_and_cell();
    }

private:
    static constexpr FaceHandle kNewFace{};  // a place of the face list the batch fills

    // A face none of whose polygons was cut is kept whole; when the welding
    // also leaves its corners as they were, it is given back as itself.
    void find_whole_sources() {
        std::vector<std::uint32_t> whole_count(sources_, 0);
        for (const ClipPolygon& p : polygons_)
            if (p.original != kNoPolygon) ++whole_count[p.source];
        whole_.assign(sources_, 0);
        reusable_.assign(sources_, 0);
        for (std::size_t k = 0; k < sources_; ++k) {
            whole_[k] = inputs_.per_face[k] > 0 && whole_count[k] == inputs_.per_face[k];
            reusable_[k] = whole_[k] && k < inputs_.reversed_from && (inputs_.chained.empty() || inputs_.chained[k]);
        }
    }

    // Polygons settled away from the cut skip the welding; the others are
    // welded, each remembering its place in the list. False when nothing is left.
    bool weld_near_the_cut() {
        settled_ = settle(polygons_, inputs_, reusable_);
        std::vector<ClipPolygon> near_cut;
        std::vector<std::uint32_t> place;  // of each welded polygon in the list
        std::vector<std::uint8_t> paired;
        if (settled_.count > 0) {
            for (std::uint32_t p = 0, c = 0; p < polygons_.size(); c += polygons_[p].points.size(), ++p) {
                if (settled_.away[p]) continue;
                near_cut.push_back(polygons_[p]);
                place.push_back(p);
                paired.insert(paired.end(), settled_.paired.begin() + c,
                              settled_.paired.begin() + c + polygons_[p].points.size());
            }
        }
        const std::vector<ClipPolygon>& welded_list = settled_.count > 0 ? near_cut : polygons_;
        w_ = weld_polygons(welded_list, &(settled_.count > 0 ? paired : settled_.paired));
        if (w_.faces.empty() && settled_.count == 0) return false;
        for (std::uint32_t& p : w_.polygon) p = settled_.count > 0 ? place[p] : p;
        return true;
    }

    // Sources all of whose polygons the welding left as they were.
    void decide_reuse() {
        std::vector<std::uint32_t> unchanged_count(sources_, 0);
        for (std::size_t f = 0; f < w_.faces.size(); ++f)
            if (w_.original[f] != kNoPolygon && w_.unchanged[f]) ++unchanged_count[w_.source[f]];
        for (std::size_t p = 0; p < polygons_.size(); ++p) unchanged_count[polygons_[p].source] += settled_.away[p];
        for (const auto& [k, corners] : given_corners_) unchanged_count[k] = inputs_.per_face[k];
        reuse_.assign(sources_, 0);
        for (std::size_t k = 0; k < sources_; ++k)
            reuse_[k] = reusable_[k] && unchanged_count[k] == inputs_.per_face[k];
    }

    // The pieces of every face not given back are joined again; then the
    // corners the cuts left on joined outlines go, and with them the ones
    // put into a neighbour kept whole: such a face is given back as itself.
    // The polygons of a face that came through whole are joined only once
    // that is settled, so that each can be held against its original.
    void join_the_pieces_of_cut_faces() {
        decide_reuse();
        std::vector<std::uint8_t> join(sources_, 0);
        for (std::size_t k = 0; k < sources_; ++k) join[k] = !reuse_[k] && !whole_[k];
        join_pieces_of(join);
        drop_straight_corners(w_);
        for (std::size_t f = 0; f < w_.faces.size(); ++f)
            if (!w_.unchanged[f] && w_.all_kept[f] && w_.original[f] != kNoPolygon &&
                w_.faces[f].size() == polygons_[w_.polygon[f]].points.size())
                w_.unchanged[f] = 1;
        find_faces_whole_again();
        decide_reuse();
        bool more = false;
        for (std::size_t k = 0; k < sources_; ++k) more = more || (join[k] = whole_[k] && !reuse_[k]);
        if (more) join_pieces_of(join);
        links_.emplace(link_faces(w_));
    }

    // A cut that only grazes a face (through a corner, along an edge) leaves
    // it one piece and slivers the welding drops; and where the two cells
    // share a face, the copy the operation keeps may be the other cell's
    // pieces. Either way one joined ring walks, within the welding's reach,
    // the outline of an input face (without holes) that no other polygon
    // kept: that face is in the result whole, and is given back as itself,
    // its corners its own vertices.
    void find_faces_whole_again() {
        constexpr std::uint32_t kNone = 0xffffffffu, kMany = kNone - 1;
        std::vector<std::uint32_t> only(sources_, kNone);  // the source's one welded face
        for (std::uint32_t f = 0; f < w_.faces.size(); ++f) {
            std::uint32_t& at = only[w_.source[f]];
            at = at == kNone ? f : kMany;
        }
        for (std::size_t p = 0; p < polygons_.size(); ++p)
            if (settled_.away[p]) only[polygons_[p].source] = kMany;
        std::vector<std::uint32_t> rings;  // the faces to try
        for (std::uint32_t k = 0; k < sources_; ++k)
            if (!whole_[k] && only[k] < kMany) rings.push_back(only[k]);
        if (rings.empty()) return;
        constexpr double kReach = 2.0 * kWeldDistance;
        // An outline is only ever tried from a ring corner within reach of
        // its first corner: the many faces far from every ring are never
        // read whole. Twice the reach, so rounding keeps no candidate out.
        std::vector<double> ring_x;
        for (const std::uint32_t f : rings)
            for (const std::uint32_t c : w_.faces[f]) ring_x.push_back(w_.points[c].x);
        std::sort(ring_x.begin(), ring_x.end());
        auto near_a_ring = [&](double x) {
            const auto it = std::lower_bound(ring_x.begin(), ring_x.end(), x - 2.0 * kReach);
            return it != ring_x.end() && *it <= x + 2.0 * kReach;
        };
        // The input faces that may stand there: not turned round, read as
        // they are, and nothing of them kept but that ring. A face of one
        // polygon has its corners in the input list; another is read
        // whole, its outline its one ring.
        struct Outline {
            std::uint32_t source;
            std::vector<Point3> at;
            std::vector<VertexHandle> vertices;  // of a face of several polygons
        };
        std::vector<Outline> outlines;
        std::vector<std::uint32_t> first_polygon(sources_);
        std::vector<std::uint32_t> single;  // sources of one polygon
        for (std::uint32_t k = 0, o = 0; k < sources_; o += inputs_.per_face[k++]) {
            interrupt::poll_every(k);
            first_polygon[k] = o;
            if (whole_[k] || inputs_.per_face[k] == 0 || k >= inputs_.reversed_from || only[k] == kMany ||
                !(inputs_.chained.empty() || inputs_.chained[k]))
                continue;
            if (inputs_.per_face[k] == 1) {
                single.push_back(k);
                continue;
            }
            const Face::Rings input = Face::rings(s_, inputs_.faces[k]);
            if (input.size() != 1 || input.ring(0).empty() || !near_a_ring(frame_.to_local(input.ring(0)[0]).x))
                continue;
            Outline& out = outlines.emplace_back(Outline{k, {}, {}});
            for (const Point3& p : input.ring(0)) out.at.push_back(frame_.to_local(p));
            out.vertices.assign(input.ring_vertices(0).begin(), input.ring_vertices(0).end());
        }
        // Most faces of one polygon are far from every ring: their first
        // corners are looked at on the pool.
        std::vector<std::uint8_t> near(single.size(), 0);
        constexpr std::size_t kFacesPerTask = 4096;
        const std::size_t tasks = (single.size() + kFacesPerTask - 1) / kFacesPerTask;
        parallel::for_each_in_pieces(tasks, 1, [&](std::size_t t) {
            const ReadView<TopologyKind::Vertex> view(s_);
            for (std::size_t i = t * kFacesPerTask, end = std::min(single.size(), i + kFacesPerTask); i < end; ++i) {
                const std::uint32_t o = first_polygon[single[i]];
                const std::uint32_t first = inputs_.corner_start[o];
                near[i] = first < inputs_.corner_start[o + 1] &&
                          near_a_ring(frame_.to_local(view.point(inputs_.corners[first])).x);
            }
        });
        {
            const ReadView<TopologyKind::Vertex> view(s_);
            for (std::size_t i = 0; i < single.size(); ++i) {
                if (!near[i]) continue;
                interrupt::poll();
                const std::uint32_t k = single[i], o = first_polygon[k];
                Outline& out = outlines.emplace_back(Outline{k, {}, {}});
                for (std::uint32_t c = inputs_.corner_start[o]; c < inputs_.corner_start[o + 1]; ++c)
                    out.at.push_back(frame_.to_local(view.point(inputs_.corners[c])));
            }
        }
        std::vector<std::pair<double, std::uint32_t>> by_x;  // (x of the first corner, outline)
        for (std::uint32_t i = 0; i < outlines.size(); ++i)
            if (!outlines[i].at.empty()) by_x.emplace_back(outlines[i].at[0].x, i);
        std::sort(by_x.begin(), by_x.end());
        for (const std::uint32_t f : rings) {
            interrupt::poll();
            std::vector<std::uint32_t>& ring = w_.faces[f];
            const std::size_t m = ring.size();
            for (std::size_t r = 0; r < m && !whole_[w_.source[f]]; ++r) {
                const double x = w_.points[ring[r]].x;
                auto it = std::lower_bound(by_x.begin(), by_x.end(), std::make_pair(x - kReach, std::uint32_t{0}));
                for (; it != by_x.end() && it->first <= x + kReach; ++it) {
                    Outline& outline = outlines[it->second];
                    const std::uint32_t k = outline.source;
                    // Another face only where nothing of it is left.
                    if (whole_[k] || (k != w_.source[f] && only[k] != kNone) || outline.at.size() != m) continue;
                    std::size_t i = 0;
                    while (i < m && vec::distance(w_.points[ring[(r + i) % m]], outline.at[i]) <= kReach) ++i;
                    if (i < m) continue;
                    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(r), ring.end());
                    only[w_.source[f]] = kNone;
                    only[k] = f;
                    w_.source[f] = k;
                    w_.original[f] = first_polygon[k];
                    w_.unchanged[f] = w_.all_kept[f] = 1;
                    whole_[k] = reusable_[k] = 1;
                    if (!outline.vertices.empty()) given_corners_.emplace(k, std::move(outline.vertices));
                    break;
                }
            }
        }
    }

    void join_pieces_of(const std::vector<std::uint8_t>& join) {
        const std::vector<std::uint32_t> kept = join_pieces(w_.faces, w_.source, join);
        keep_only(w_.source, kept);
        keep_only(w_.original, kept);
        keep_only(w_.unchanged, kept);
        keep_only(w_.all_kept, kept);
        keep_only(w_.normal, kept);
        keep_only(w_.polygon, kept);
    }

    // One vertex per group of joined corners: the input vertex of a face
    // given back, else a new one. A face given back whose corner finds
    // another input vertex there, or, at the end of an edge where the result
    // meets itself, whose input vertex another group holds, is made anew.
    void number_the_vertices() {
        const std::size_t n = w_.faces.size();
        std::vector<std::uint32_t> vertex_of(links_->corner_start[n], kNone);
        FlatHashMap<VertexHandle, std::uint8_t> held;
        remade_.assign(sources_, 0);
        for (std::size_t f = 0; f < n; ++f) {
            const std::uint32_t k = w_.source[f];
            if (!reuse_[k]) continue;
            const std::uint32_t o = w_.original[f];
            const auto given = given_corners_.find(k);
            for (std::size_t i = 0; i < w_.faces[f].size(); ++i) {
                const VertexHandle h =
                    given != given_corners_.end() ? given->second[i] : inputs_.corners[inputs_.corner_start[o] + i];
                std::uint32_t& v = vertex_of[links_->corners.find(links_->corner_start[f] + static_cast<std::uint32_t>(i))];
                if (v == kNone && links_->touching[w_.faces[f][i]] && held.find(h)) {
                    remade_[k] = 1;
                } else if (v == kNone) {
                    v = static_cast<std::uint32_t>(vertices_.size());
                    vertices_.push_back({h, w_.faces[f][i], true});
                    held.insert_or_assign(h, 1);
                } else if (vertices_[v].input != h) {
                    remade_[k] = 1;
                }
            }
        }
        rings_.resize(n);
        for (std::size_t f = 0; f < n; ++f) {
            rings_[f].reserve(w_.faces[f].size());
            for (std::size_t i = 0; i < w_.faces[f].size(); ++i) {
                std::uint32_t& v = vertex_of[links_->corners.find(links_->corner_start[f] + static_cast<std::uint32_t>(i))];
                if (v == kNone) {
                    v = static_cast<std::uint32_t>(vertices_.size());
                    vertices_.push_back({VertexHandle{}, w_.faces[f][i], false});
                }
                rings_[f].push_back(v);
            }
        }
    }

    // Parts and their signed volumes (a fan from each face's first corner),
    // the welded faces and the settled polygons away from them taken in
    // list order. Faces hang together by the links of the welding and, away
    // from it, across the settled polygons' edges.
    void measure_the_parts() {
        const std::size_t n = w_.faces.size();
        part_of_.resize(n);
        away_part_.assign(polygons_.size(), kNone);
        auto fan_volume = [](auto&& point, std::size_t size) {
            const Point3 p0 = point(0);
            double v = 0.0;
            for (std::size_t i = 1; i + 1 < size; ++i) v += vec::dot(p0, vec::cross(point(i), point(i + 1)));
            return v / 6.0;
        };
        std::vector<double> volume(n);
        constexpr std::size_t kFacesPerTask = 512;
        parallel::for_each_in_pieces(n, kFacesPerTask, [&](std::size_t f) {
            const auto& ring = w_.faces[f];
            volume[f] = fan_volume([&](std::size_t i) { return w_.points[ring[i]]; }, ring.size());
        });
        UnionFind parts(polygons_.size());
        for (std::uint32_t f = 0; f < n; ++f) parts.unite(w_.polygon[f], w_.polygon[links_->faces.find(f)]);
        for (const auto& [p, q] : settled_.across) parts.unite(p, q);
        std::vector<std::uint32_t> number(polygons_.size(), kNone);
        auto part = [&](std::uint32_t p, double v) {
            std::uint32_t& k = number[parts.find(p)];
            if (k == kNone) {
                k = static_cast<std::uint32_t>(part_volume_.size());
                part_volume_.push_back(0.0);
            }
            part_volume_[k] += v;
            return k;
        };
        // Welded faces stand at their first polygon's place, in order.
        for (std::uint32_t p = 0, f = 0; p < polygons_.size(); ++p) {
            if (f < n && w_.polygon[f] == p) {
                part_of_[f] = part(p, volume[f]);
                ++f;
            } else if (settled_.away[p]) {
                const PointList& ring = polygons_[p].points;
                away_part_[p] = part(
                    p, fan_volume([&](std::size_t i) { return ring[static_cast<std::uint32_t>(i)]; }, ring.size()));
            }
        }
    }

    // Faces made anew from several pieces are joined as the others were.
    void join_the_pieces_of_remade_faces() {
        source_ = std::move(w_.source);
        normal_ = std::move(w_.normal);
        position_ = std::move(w_.polygon);
        const std::vector<std::uint32_t> kept = join_pieces(rings_, source_, remade_);
        keep_only(source_, kept);
        keep_only(normal_, kept);
        keep_only(part_of_, kept);
        keep_only(position_, kept);
    }

    // New faces without holes that walk the same vertices the other way
    // round lie back to back, and go.
    static void drop_faces_back_to_back(std::vector<std::vector<Loops>>& made) {
        std::vector<std::vector<std::uint32_t>> rings;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> at;  // (ring, face of it)
        for (std::uint32_t f = 0; f < made.size(); ++f)
            for (std::uint32_t j = 0; j < made[f].size(); ++j)
                if (made[f][j].size() == 1) rings.push_back(std::move(made[f][j][0])), at.emplace_back(f, j);
        const std::vector<std::uint32_t> kept = without_back_to_back(rings);
        for (std::size_t r = 0; r < rings.size(); ++r) made[at[r].first][at[r].second][0] = std::move(rings[r]);
        if (kept.size() == rings.size()) return;
        std::vector<std::uint8_t> keep(rings.size(), 0);
        for (std::uint32_t r : kept) keep[r] = 1;
        for (std::size_t r = rings.size(); r-- > 0;)
            if (!keep[r]) made[at[r].first].erase(made[at[r].first].begin() + at[r].second);
    }

    // The faces in order: the input face of each source given back (once),
    // and the new faces, planned here to be written in one batch; a new face
    // made from an uncut face carries a copy of its dictionary.
    void plan_the_faces() {
        std::vector<Point3> vertex_points(vertices_.size());
        for (std::size_t v = 0; v < vertices_.size(); ++v) vertex_points[v] = w_.points[vertices_[v].point];
        std::vector<std::vector<Loops>> made(rings_.size());
        constexpr std::size_t kRingsPerTask = 64;
        parallel::for_each_in_pieces(rings_.size(), kRingsPerTask, [&](std::size_t f) {
            const std::uint32_t k = source_[f];
            if (!(reuse_[k] && !remade_[k])) made[f] = faces_of_ring(std::move(rings_[f]), vertex_points, normal_[f]);
        });
        drop_faces_back_to_back(made);
        std::vector<std::uint32_t> number(vertices_.size());
        for (std::size_t v = 0; v < vertices_.size(); ++v) {
            if (!vertices_[v].is_input) continue;
            number[v] = static_cast<std::uint32_t>(plan_.existing.size());
            plan_.existing.push_back(vertices_[v].input);
        }
        for (std::size_t v = 0; v < vertices_.size(); ++v) {
            if (vertices_[v].is_input) continue;
            number[v] = static_cast<std::uint32_t>(plan_.existing.size() + plan_.new_points.size());
            plan_.new_points.push_back(frame_.to_global(vertex_points[v]));
        }
        std::vector<FaceHandle> tagged;  // the uncut source of each new face, or none
        std::vector<std::uint8_t> given(sources_, 0);
        auto give = [&](std::uint32_t k, std::uint32_t part) {
            if (!given[k]) {
                faces_.push_back(inputs_.faces[k]);
                face_part_.push_back(part);
            }
            given[k] = 1;
        };
        for (std::uint32_t p = 0, f = 0; p < polygons_.size(); ++p) {
            if (settled_.away[p]) give(polygons_[p].source, away_part_[p]);
            if (f == rings_.size() || position_[f] != p) continue;
            const std::uint32_t k = source_[f];
            if (reuse_[k] && !remade_[k]) {
                give(k, part_of_[f++]);
                continue;
            }
            for (const Loops& loops : made[f]) {
                for (const auto& loop : loops) {
                    for (std::uint32_t v : loop) plan_.walk.push_back(number[v]);
                    plan_.ring_end.push_back(static_cast<std::uint32_t>(plan_.walk.size()));
                }
                plan_.face_end.push_back(static_cast<std::uint32_t>(plan_.ring_end.size()));
                // To the caller a face kept whole is the same face, new corners aside.
                tagged.push_back(whole_[k] ? inputs_.faces[k] : FaceHandle{});
                faces_.push_back(kNewFace);
                face_part_.push_back(part_of_[f]);
            }
            ++f;
        }
        std::vector<FaceHandle> from;
        std::vector<std::uint32_t> at;
        for (std::size_t i = 0; i < tagged.size(); ++i)
            if (tagged[i].id != 0) from.push_back(tagged[i]), at.push_back(static_cast<std::uint32_t>(i));
        std::vector<Dictionary> copies = dictionaries_of(s_, from);
        if (!from.empty()) plan_.dictionaries.resize(tagged.size());
        for (std::size_t i = 0; i < at.size(); ++i) plan_.dictionaries[at[i]].swap(copies[i]);
    }

    // The new faces, the shells and the cell in one write: the outward
    // parts form the outer shell in face order, each cavity part an inner
    // shell.
    CellHandle write_faces_shells_and_cell() {
        const bool any_outward =
            std::any_of(part_volume_.begin(), part_volume_.end(), [](double v) { return v > 0.0; });
        FaceBatch::CellShells cell;
        std::vector<std::uint32_t> place(faces_.size());  // in the batch's numbering
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            if (faces_[f] == kNewFace) continue;
            place[f] = static_cast<std::uint32_t>(cell.kept.size());
            cell.kept.push_back(faces_[f]);
        }
        for (std::size_t f = 0, made = cell.kept.size(); f < faces_.size(); ++f)
            if (faces_[f] == kNewFace) place[f] = static_cast<std::uint32_t>(made++);
        std::vector<std::vector<std::uint32_t>> cavities(part_volume_.size());
        for (std::size_t f = 0; f < faces_.size(); ++f) {
            const std::uint32_t part = face_part_[f];
            if (any_outward && part_volume_[part] < 0.0) cavities[part].push_back(place[f]);
            else cell.faces.push_back(place[f]);
        }
        cell.shell_end.push_back(static_cast<std::uint32_t>(cell.faces.size()));
        for (const auto& cavity : cavities) {
            if (cavity.empty()) continue;
            cell.faces.insert(cell.faces.end(), cavity.begin(), cavity.end());
            cell.shell_end.push_back(static_cast<std::uint32_t>(cell.faces.size()));
        }
        return FaceBatch::write_cell(s_, std::move(plan_), cell);
    }

    struct Vertex {
        VertexHandle input;
        std::uint32_t point;
        bool is_input;
    };

    TopologyStore& s_;
    const std::vector<ClipPolygon>& polygons_;
    const InputFaces& inputs_;
    const LocalFrame& frame_;
    const std::size_t sources_;

    std::vector<std::uint8_t> whole_, reusable_, reuse_, remade_;  // by source
    // By source: the input vertices of a face given back from its joined ring.
    std::map<std::uint32_t, std::vector<VertexHandle>> given_corners_;
    Settled settled_;
    WeldedFaces w_;
    std::optional<Links> links_;  // of the welded faces
    std::vector<Vertex> vertices_;
    std::vector<std::vector<std::uint32_t>> rings_;  // per welded face, its vertices
    std::vector<std::uint32_t> part_of_;             // per welded face
    std::vector<std::uint32_t> away_part_;           // per settled polygon
    std::vector<double> part_volume_;
    std::vector<std::uint32_t> source_, position_;  // per face after the last joining
    std::vector<Point3> normal_;
    FaceBatch::Plan plan_;
    std::vector<FaceHandle> faces_;  // the result's faces in order
    std::vector<std::uint32_t> face_part_;
};

}  // namespace

std::optional<CellHandle> assemble_cell(TopologyStore& s, const std::vector<ClipPolygon>& polygons,
                                        const InputFaces& inputs, const LocalFrame& frame) {
    // Its welding, rings and plan are many small allocations: a stop leaves
    // their freeing to the releasing thread.
    ReleasedAfterStop<Assembly> assembly(s, polygons, inputs, frame);
    return assembly->run();
}

}  // namespace vf::Boolean

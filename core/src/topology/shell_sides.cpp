#include "topology/shell_sides.h"

#include "topology/views.h"
#include "utilities/flat_hash.h"
#include "utilities/hash.h"
#include "utilities/interrupt.h"

namespace vf::ShellSides {
namespace {

using Pass = Passes::Pass;
constexpr std::uint32_t kNone = 0xffffffffu;

struct EdgeHash {
    std::size_t operator()(std::uint32_t e) const noexcept { return static_cast<std::size_t>(mix_hash(e)); }
};

std::uint64_t pair_of(const Pass* p) { return vertex_pair_key(p->a, p->b); }

// The passes along edges not passed exactly twice, at their vertex pairs:
// each face's passes in opposite directions cancel, and the two left meet.
template <class Meet>
bool meet_at_vertex_pairs(std::vector<const Pass*>& rest, Meet&& meet) {
    std::sort(rest.begin(), rest.end(), [](const Pass* p, const Pass* q) {
        const std::uint64_t kp = pair_of(p), kq = pair_of(q);
        return kp != kq ? kp < kq : p->face_and_way < q->face_and_way;
    });
    std::vector<const Pass*> left;
    for (std::size_t i = 0; i < rest.size();) {
        const std::uint64_t key = pair_of(rest[i]);
        left.clear();
        std::size_t end = i;
        while (end < rest.size() && pair_of(rest[end]) == key) {
            // One face's passes at this pair, its back passes first: the
            // surplus of one direction stays.
            std::size_t stop = end, ahead = 0, back = 0;
            for (; stop < rest.size() && pair_of(rest[stop]) == key && rest[stop]->face() == rest[end]->face(); ++stop)
                ++(rest[stop]->ahead() ? ahead : back);
            const std::size_t from = ahead > back ? end + back : end;
            for (std::size_t k = 0; k < std::max(ahead, back) - std::min(ahead, back); ++k) left.push_back(rest[from + k]);
            end = stop;
        }
        if (left.size() == 1 || left.size() > 2) return false;
        if (left.size() == 2 && !meet(*left[0], *left[1])) return false;
        i = end;
    }
    return true;
}

// The passes along one edge: the first two, and how many there are.
struct EdgeSlot {
    const Pass* first = nullptr;
    const Pass* second = nullptr;
    std::uint32_t uses = 0;

    void note(const Pass& p) noexcept {
        if (uses == 0) first = &p;
        else if (uses == 1) second = &p;
        ++uses;
    }
};

// Calls meet(p, q) for the two passes of each slot's edge passed exactly
// twice and gathers the passes of the others into `rest` (at(p) is the slot
// of pass p, or none when another call looks after it). False as soon as
// meet says no.
template <class At, class Meet>
bool meet_in_slots(std::span<const Passes> lists, std::span<const EdgeSlot> slots, const At& at, Meet& meet,
                   std::vector<const Pass*>& rest) {
    bool crowded = false;
    for (std::size_t e = 0; e < slots.size(); ++e) {
        interrupt::poll_every<16>(e);
        const EdgeSlot& slot = slots[e];
        if (slot.uses == 2) {
            if (!meet(*slot.first, *slot.second)) return false;
        } else if (slot.uses == 1) {
            rest.push_back(slot.first);
        } else if (slot.uses > 2) {
            crowded = true;
        }
    }
    if (!crowded) return true;
    for (const Passes& list : lists) {
        interrupt::poll();
        for (const Pass& p : list.list())
            if (const EdgeSlot* slot = at(p); slot && slot->uses > 2) rest.push_back(&p);
    }
    return true;
}

// The dense case for the edges numbered [begin, end) above `lo`: each pass
// is noted in its edge's slot, then the slots are read in order.
template <class Meet>
bool meet_in_range(std::span<const Passes> lists, std::vector<EdgeSlot>& slots, std::uint32_t lo, std::uint32_t begin,
                   std::uint32_t end, Meet& meet, std::vector<const Pass*>& rest) {
    for (const Passes& list : lists) {
        interrupt::poll();  // a list holds the passes of a piece of faces
        for (const Pass& p : list.list())
            if (const std::uint32_t e = p.edge - lo; e - begin < end - begin) slots[e].note(p);
    }
    auto at = [&](const Pass& p) -> const EdgeSlot* {
        const std::uint32_t e = p.edge - lo;
        return e - begin < end - begin ? &slots[e] : nullptr;
    };
    return meet_in_slots(lists, std::span<const EdgeSlot>(slots).subspan(begin, end - begin), at, meet, rest);
}

// Calls meet(p, q) for the two passes that meet at each side: the two passes
// of an edge passed exactly twice, then the rest by vertex pair. False as
// soon as a side is not closed or meet says no. Each pass is looked up once,
// in its edge's slot. A meet that only judges (`judge_only`: no state, so it
// may run on several threads at once) takes many passes in ranges of edges
// side by side on the pool.
template <class Meet>
bool meet_at_sides(std::span<const Passes> lists, Meet&& meet, bool judge_only = false) {
    std::uint32_t lo = kNone, hi = 0;
    std::size_t count = 0;
    for (const Passes& list : lists) {
        count += list.size();
        if (list.size() == 0) continue;
        lo = std::min(lo, list.lowest_edge());
        hi = std::max(hi, list.highest_edge());
    }
    if (count == 0) return true;
    const std::uint64_t span = std::uint64_t{hi} - lo + 1;
    std::vector<const Pass*> rest;
    if (span <= 4 * std::uint64_t{count} + 64) {
        // The edges of one solid mostly lie close together in their table:
        // a slot per number between.
        std::vector<EdgeSlot> slots(span);
        constexpr std::size_t kPassesToShare = std::size_t{1} << 16;
        const std::size_t ranges =
            judge_only && count >= kPassesToShare ? std::min<std::size_t>(parallel::worker_count(), 16) : 1;
        if (ranges == 1) {
            if (!meet_in_range(lists, slots, lo, 0, static_cast<std::uint32_t>(span), meet, rest)) return false;
        } else {
            std::vector<std::vector<const Pass*>> rests(ranges);
            std::vector<std::uint8_t> met(ranges, 0);
            parallel::for_each_in_pieces(ranges, 1, [&](std::size_t t) {
                const auto begin = static_cast<std::uint32_t>(span * t / ranges);
                const auto end = static_cast<std::uint32_t>(span * (t + 1) / ranges);
                met[t] = meet_in_range(lists, slots, lo, begin, end, meet, rests[t]);
            });
            for (std::size_t t = 0; t < ranges; ++t) {
                if (!met[t]) return false;
                rest.insert(rest.end(), rests[t].begin(), rests[t].end());
            }
        }
    } else {
        std::vector<EdgeSlot> slots;
        FlatHashMap<std::uint32_t, std::uint32_t, EdgeHash> slot_of(count);
        for (const Passes& list : lists) {
            interrupt::poll();
            for (const Pass& p : list.list()) {
                if (const std::uint32_t* at = slot_of.find(p.edge)) {
                    slots[*at].note(p);
                    continue;
                }
                slot_of.insert_or_assign(p.edge, static_cast<std::uint32_t>(slots.size()));
                slots.emplace_back().note(p);
            }
        }
        auto at = [&](const Pass& p) -> const EdgeSlot* { return &slots[*slot_of.find(p.edge)]; };
        if (!meet_in_slots(lists, std::span<const EdgeSlot>(slots), at, meet, rest)) return false;
    }
    return rest.empty() || meet_at_vertex_pairs(rest, meet);
}

// A union-find forest that keeps, per element, whether it is read reversed
// relative to its root.
class ParityForest {
public:
    explicit ParityForest(std::size_t n) : parent_(n), odd_(n, 0), rank_(n, 0) {
        for (std::uint32_t i = 0; i < n; ++i) parent_[i] = i;
    }

    // The root and whether x is reversed relative to it; the path is made flat.
    std::pair<std::uint32_t, bool> find(std::uint32_t x) {
        std::uint32_t root = x;
        bool odd = false;
        while (parent_[root] != root) {
            odd ^= odd_[root] != 0;
            root = parent_[root];
        }
        for (bool at = odd; parent_[x] != root && parent_[x] != x;) {
            const std::uint32_t next = parent_[x];
            const bool after = at ^ (odd_[x] != 0);
            parent_[x] = root;
            odd_[x] = at;
            x = next;
            at = after;
        }
        return {root, odd};
    }

    // a and b read alike (or reversed to each other when `differ`); false on
    // a contradiction with what is known.
    bool unite(std::uint32_t a, std::uint32_t b, bool differ) {
        const auto [ra, pa] = find(a);
        const auto [rb, pb] = find(b);
        if (ra == rb) return (pa != pb) == differ;
        const std::uint8_t odd = (pa != pb) != differ;
        if (rank_[ra] < rank_[rb]) {
            parent_[ra] = rb;
            odd_[ra] = odd;
        } else {
            parent_[rb] = ra;
            odd_[rb] = odd;
            if (rank_[ra] == rank_[rb]) ++rank_[ra];
        }
        return true;
    }

private:
    std::vector<std::uint32_t> parent_;
    std::vector<std::uint8_t> odd_, rank_;
};

}  // namespace

bool closed(std::span<const Passes> passes) {
    return meet_at_sides(passes, [](const Pass&, const Pass&) { return true; }, true);
}

bool closed_and_agreeing(std::span<const Passes> passes) {
    // Two faces agree at a side when they walk it in opposite directions; a
    // side that one face passes twice the same way says nothing of it.
    return meet_at_sides(
        passes, [](const Pass& p, const Pass& q) { return p.face() == q.face() || p.ahead() != q.ahead(); }, true);
}

std::optional<Orientation> orient(std::span<const Passes> passes, std::size_t faces) {
    ParityForest forest(faces);
    const bool sound = meet_at_sides(passes, [&](const Pass& p, const Pass& q) {
        return p.face() == q.face() || forest.unite(p.face(), q.face(), p.ahead() == q.ahead());
    });
    if (!sound) return std::nullopt;
    Orientation out;
    out.sign.resize(faces);
    out.part.resize(faces);
    std::vector<std::uint32_t> part_of_root(faces, kNone);
    std::vector<std::uint8_t> first_odd(faces, 0);
    for (std::uint32_t i = 0; i < faces; ++i) {
        const auto [root, odd] = forest.find(i);
        if (part_of_root[root] == kNone) {
            part_of_root[root] = out.parts++;
            first_odd[root] = odd;
        }
        out.part[i] = part_of_root[root];
        out.sign[i] = odd == (first_odd[root] != 0) ? 1 : -1;
    }
    return out;
}

std::vector<Passes> read(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    constexpr std::size_t kFacesPerPiece = 1024;
    const std::size_t pieces = (faces.size() + kFacesPerPiece - 1) / kFacesPerPiece;
    std::vector<Passes> out(pieces);
    parallel::for_each_in_pieces(pieces, 1, [&](std::size_t k) {
        const std::size_t from = k * kFacesPerPiece, to = std::min(faces.size(), from + kFacesPerPiece);
        ReadView<TopologyKind::Face, TopologyKind::Wire, TopologyKind::Edge> view(s);
        out[k].reserve(4 * (to - from));
        for (std::size_t i = from; i < to; ++i)
            Walk::face_wires(view, faces[i],
                             [&](WireHandle w) { add_wire(view, w, static_cast<std::uint32_t>(i), out[k]); });
    });
    return out;
}

bool closed(const TopologyStore& s, const std::vector<FaceHandle>& faces) {
    return closed(read(s, faces));
}

}  // namespace vf::ShellSides

// The eight record kinds of the store. Records are created whole by their writer
// and afterwards change only in their dictionary, caches, parent lists and (cell
// complex assembly only) edge ends and shell face lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dictionary/dictionary.h"
#include "utilities/small_vector.h"
#include "topology/types.h"

namespace vf {

class FaceGeometry;  // topology/face_geometry.h

// A cached measure that readers fill while others read the record under a
// shared view: the first value published stays for good; a reader that finds
// another one publishing uses the value it computed itself (an equal one).
template <class T>
class PublishedOnce {
public:
    std::optional<T> get() const noexcept {
        if (state_.load(std::memory_order_acquire) != kReady) return std::nullopt;
        return value_;
    }
    bool has_value() const noexcept { return state_.load(std::memory_order_acquire) == kReady; }
    void publish(const T& value) const noexcept {
        std::uint8_t expected = kEmpty;
        if (!state_.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) return;
        value_ = value;
        state_.store(kReady, std::memory_order_release);
    }

private:
    static constexpr std::uint8_t kEmpty = 0, kWriting = 1, kReady = 2;
    mutable std::atomic<std::uint8_t> state_{kEmpty};
    mutable T value_{};
};

// A large face's kept geometry (face_geometry.h): filled by readers under a
// shared view, replaced when it was read before edges were rewired. Guarded
// by a small lock of its own, taken only around the pointer's copy.
class GeometrySlot {
public:
    std::shared_ptr<const FaceGeometry> load() const;
    void store(std::shared_ptr<const FaceGeometry> g) const;

private:
    mutable std::shared_ptr<const FaceGeometry> geometry_;
};

struct VertexRecord {
    Dictionary dictionary;
    TopologyId id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    SmallVector<EdgeHandle, 4> edges;  // edges that start or end here, no repeats
};

// share_key of an edge made without sharing (add_edge_no_share); no vertex
// pair has this key, as index UINT32_MAX is never given out.
inline constexpr std::uint64_t kNotShared = ~std::uint64_t{0};

struct EdgeRecord {
    Dictionary dictionary;
    TopologyId id = 0;
    VertexHandle start;
    VertexHandle end;
    // The unordered vertex pair (vertex_pair_key) this edge was made for by the
    // sharing writers. Kept when cell complex assembly rewires the edge, so a
    // lookup finds exactly what a map from pairs to edges would hold.
    std::uint64_t share_key = kNotShared;
    SmallVector<WireHandle, 2> wires;  // once per use in a wire's edge list
    SmallVector<FaceHandle, 2> faces;  // no repeats
};

struct WireRecord {
    std::vector<EdgeHandle> edges;
    std::vector<bool> orientations;  // true: edge walked from its start to its end
    Dictionary dictionary;
    TopologyId id = 0;
    SmallVector<FaceHandle, 2> faces;  // once per use as outer or inner wire
    bool closed = false;
};

struct FaceRecord {
    PublishedOnce<Point3> normal_cache;
    GeometrySlot geometry_cache;  // large faces only
    std::vector<WireHandle> inner_wires;
    Dictionary dictionary;
    TopologyId id = 0;
    WireHandle outer_wire;
    SmallVector<ShellHandle, 2> shells;  // once per use in a shell's face list
    SmallVector<CellHandle, 2> cells;    // no repeats
};

struct ShellRecord {
    std::vector<FaceHandle> faces;
    Dictionary dictionary;
    TopologyId id = 0;
    SmallVector<CellHandle, 2> cells;  // once per use as outer or inner shell
    bool closed = false;
};

struct CellRecord {
    PublishedOnce<double> volume_cache;
    std::vector<ShellHandle> inner_shells;
    Dictionary dictionary;
    TopologyId id = 0;
    ShellHandle outer_shell;
    SmallVector<CellComplexHandle, 2> cell_complexes;  // once per use
};

struct CellComplexRecord {
    std::vector<CellHandle> cells;
    Dictionary dictionary;
    TopologyId id = 0;
};

struct ClusterRecord {
    std::vector<AnyHandle> members;
    Dictionary dictionary;
    TopologyId id = 0;
};

// A face's wires or a cell's shells: the outer one, then the inner ones.
template <class H>
std::vector<H> outer_and_inner(H outer, const std::vector<H>& inner) {
    std::vector<H> out;
    out.reserve(inner.size() + 1);
    out.push_back(outer);
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

}  // namespace vf

// Identifiers, handles, kind tags and small value types shared by the whole kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "utilities/errors.h"
#include "utilities/hash.h"
#include "utilities/point3.h"

namespace vf {

using TopologyId = std::uint64_t;

enum class TopologyKind : std::uint8_t {
    Vertex = 0,
    Edge = 1,
    Wire = 2,
    Face = 3,
    Shell = 4,
    Cell = 5,
    CellComplex = 6,
    Cluster = 7,
};

inline constexpr int kKindCount = 8;

const char* kind_name(TopologyKind kind) noexcept;

// A typed handle: the record's identifier and its slot in the kind's table.
template <TopologyKind K>
struct Handle {
    static constexpr TopologyKind kind = K;
    TopologyId id = 0;
    std::uint32_t index = 0;

    friend bool operator==(const Handle& a, const Handle& b) noexcept {
        return a.id == b.id && a.index == b.index;
    }
};

using VertexHandle = Handle<TopologyKind::Vertex>;
using EdgeHandle = Handle<TopologyKind::Edge>;
using WireHandle = Handle<TopologyKind::Wire>;
using FaceHandle = Handle<TopologyKind::Face>;
using ShellHandle = Handle<TopologyKind::Shell>;
using CellHandle = Handle<TopologyKind::Cell>;
using CellComplexHandle = Handle<TopologyKind::CellComplex>;
using ClusterHandle = Handle<TopologyKind::Cluster>;

struct AnyHandle {
    TopologyKind kind = TopologyKind::Vertex;
    TopologyId id = 0;
    std::uint32_t index = 0;

    AnyHandle() = default;
    AnyHandle(TopologyKind k, TopologyId i, std::uint32_t idx) : kind(k), id(i), index(idx) {}
    template <TopologyKind K>
    AnyHandle(Handle<K> h) : kind(K), id(h.id), index(h.index) {}  // NOLINT: widening is intended

    template <TopologyKind K>
    Handle<K> as() const noexcept { return Handle<K>{id, index}; }

    friend bool operator==(const AnyHandle& a, const AnyHandle& b) noexcept {
        return a.kind == b.kind && a.id == b.id && a.index == b.index;
    }
};

// Calls f with the handle as its typed handle, for code generic over kinds.
template <class F>
decltype(auto) with_typed(AnyHandle h, F&& f) {
    switch (h.kind) {
        case TopologyKind::Vertex: return f(h.as<TopologyKind::Vertex>());
        case TopologyKind::Edge: return f(h.as<TopologyKind::Edge>());
        case TopologyKind::Wire: return f(h.as<TopologyKind::Wire>());
        case TopologyKind::Face: return f(h.as<TopologyKind::Face>());
        case TopologyKind::Shell: return f(h.as<TopologyKind::Shell>());
        case TopologyKind::Cell: return f(h.as<TopologyKind::Cell>());
        case TopologyKind::CellComplex: return f(h.as<TopologyKind::CellComplex>());
        case TopologyKind::Cluster: break;
    }
    return f(h.as<TopologyKind::Cluster>());
}

// Hash of a handle, found by the hash containers through argument-dependent lookup.
template <TopologyKind K>
std::size_t hash_value(const Handle<K>& h) noexcept {
    return static_cast<std::size_t>(mix_hash(h.id * 0x100000001b3ULL ^ h.index));
}
inline std::size_t hash_value(const AnyHandle& h) noexcept {
    return static_cast<std::size_t>(mix_hash((h.id * 0x100000001b3ULL ^ h.index) + static_cast<std::uint64_t>(h.kind)));
}


// A handle whose index lies outside its table, or whose identifier differs from
// the record at its index (an object kept across clear_store).
class StaleHandleError : public KernelError {
public:
    StaleHandleError(TopologyKind kind, TopologyId id, std::uint32_t index);
};

}  // namespace vf

// Which entities of one kind belong to, or use, an entity of any kind. Upward
// answers go one parent step only; a cluster answers through its members.
#pragma once

#include <vector>

#include "topology/store.h"

namespace vf::Navigate {

std::vector<VertexHandle> vertices(const TopologyStore& s, AnyHandle h);
std::vector<EdgeHandle> edges(const TopologyStore& s, AnyHandle h);
std::vector<WireHandle> wires(const TopologyStore& s, AnyHandle h);
std::vector<FaceHandle> faces(const TopologyStore& s, AnyHandle h);
std::vector<ShellHandle> shells(const TopologyStore& s, AnyHandle h);
std::vector<CellHandle> cells(const TopologyStore& s, AnyHandle h);
std::vector<CellComplexHandle> cell_complexes(const TopologyStore& s, AnyHandle h);

// The query above that answers with kind To, for code generic over kinds.
template <TopologyKind To>
std::vector<Handle<To>> to(const TopologyStore& s, AnyHandle h) {
    using K = TopologyKind;
    if constexpr (To == K::Vertex) return vertices(s, h);
    else if constexpr (To == K::Edge) return edges(s, h);
    else if constexpr (To == K::Wire) return wires(s, h);
    else if constexpr (To == K::Face) return faces(s, h);
    else if constexpr (To == K::Shell) return shells(s, h);
    else if constexpr (To == K::Cell) return cells(s, h);
    else {
        static_assert(To == K::CellComplex, "no navigation answers with clusters");
        return cell_complexes(s, h);
    }
}

}  // namespace vf::Navigate

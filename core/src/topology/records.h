// The eight record kinds of the store. Records are created whole by their writer
// and afterwards change only in their dictionary, caches, parent lists and (cell
// complex assembly only) edge ends and shell face lists.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dictionary/dictionary.h"
#include "utilities/small_vector.h"
#include "topology/types.h"

namespace vf {

class FaceGeometry;  // topology/face_geometry.h

struct VertexRecord {
    Dictionary dictionary;
    TopologyId id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    SmallVector<EdgeHandle, 4> edges;  // edges that start or end here, no repeats
};

struct EdgeRecord {
    Dictionary dictionary;
    TopologyId id = 0;
    VertexHandle start;
    VertexHandle end;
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
    std::optional<Point3> normal_cache;
    std::shared_ptr<const FaceGeometry> geometry_cache;  // large faces only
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
    std::optional<double> volume_cache;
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

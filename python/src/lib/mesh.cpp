// The Mesh class: a triangle mesh of its own, copied out of the store when the
// object is made and never changed afterwards.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "binding/method.h"
#include "binding/store_access.h"
#include "lib/class_registry.h"
#include "mesh/mesh_generator.h"
#include "utilities/interrupt.h"

namespace vf::py {
namespace {

struct MeshObject {
    PyObject_HEAD
    TriangleMesh* mesh;  // owned
};

// A method's own Mesh object.
struct MeshRef {
    const TriangleMesh* mesh;
};

}  // namespace

template <>
struct From<MeshRef> {
    static MeshRef convert(PyObject* o, bool) {
        if (!is_instance(o, ClassId::Mesh)) cannot_convert(o, "Mesh");
        return MeshRef{reinterpret_cast<MeshObject*>(o)->mesh};
    }
};

namespace {

// Results: a new Mesh object owning the mesh, and a writer's ASCII text (a str).
struct NewMesh {
    TriangleMesh mesh;
};
struct AsciiText {
    std::string text;
};

}  // namespace

template <> struct ResultType<NewMesh> {
    static std::string text() { return "Mesh"; }
};
template <> struct ResultType<AsciiText> : StrType {};

namespace {

using py::to_py;  // the binding's conversions beside this file's own

PyObject* to_py(NewMesh&& made) {
    auto owned = std::make_unique<TriangleMesh>(std::move(made.mesh));
    PyTypeObject* type = type_of(ClassId::Mesh);
    auto* o = static_cast<MeshObject*>(PyObject_Malloc(sizeof(MeshObject)));
    if (!o) throw std::bad_alloc();
    PyObject_Init(reinterpret_cast<PyObject*>(o), type);  // takes a reference to the heap type
    o->mesh = owned.release();
    return reinterpret_cast<PyObject*>(o);
}

void mesh_dealloc(PyObject* self) {
    delete reinterpret_cast<MeshObject*>(self)->mesh;
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// The writers' texts are ASCII: copied into the str without decoding, in
// blocks with a poll between (a text may be gigabytes).
PyObject* to_py(const AsciiText& t) {
    constexpr std::size_t kBlock = std::size_t{1} << 24;
    Ref s = check(PyUnicode_New(static_cast<Py_ssize_t>(t.text.size()), 127));
    auto* out = static_cast<char*>(PyUnicode_DATA(s.get()));
    for (std::size_t at = 0; at < t.text.size(); at += kBlock) {
        interrupt::poll();
        std::memcpy(out + at, t.text.data() + at, std::min(kBlock, t.text.size() - at));
    }
    return s.release();
}

NewMesh by_face(FaceHandle face) {
    return NewMesh{with_store([&](TopologyStore& s) { return MeshGenerator::from_face(s, face); })};
}

NewMesh by_cell(CellHandle cell) {
    return NewMesh{with_store([&](TopologyStore& s) { return MeshGenerator::from_cell(s, cell); })};
}

std::uint64_t num_vertices(MeshRef self) { return self.mesh->vertices.size(); }
std::uint64_t num_triangles(MeshRef self) { return self.mesh->triangles.size(); }
double area(MeshRef self) { return self.mesh->area(); }
AsciiText to_obj(MeshRef self) { return AsciiText{self.mesh->to_obj()}; }
AsciiText to_stl(MeshRef self) { return AsciiText{self.mesh->to_stl()}; }

PyObject* repr(PyObject* self) {
    return guarded([&] {
        const TriangleMesh& m = *From<MeshRef>::convert(self, true).mesh;
        return to_py("Mesh(vertices=" + std::to_string(m.vertices.size()) +
                     ", triangles=" + std::to_string(m.triangles.size()) + ")");
    });
}

}  // namespace

const ClassSpec& mesh_class() {
    static const ClassSpec spec{
        .name = "Mesh",
        .doc = "Mesh generation",
        .basicsize = sizeof(MeshObject),
        .repr = repr,
        .dealloc = mesh_dealloc,
        .methods = {
            static_method<by_face>("ByFace(face)", "Create mesh from a face"),
            static_method<by_cell>("ByCell(cell)", "Create mesh from a cell"),
            method<num_vertices>("NumVertices($self)", "Get the number of vertices"),
            method<num_triangles>("NumTriangles($self)", "Get the number of triangles"),
            method<area>("Area($self)",
                         "Get the area\n\n"
                         "The sum of the triangle areas, added up on the worker pool (the last bits\n"
                         "may differ between machines). A face whose outline crosses itself\n"
                         "contributes only the triangles cut before the crossing stopped the\n"
                         "triangulation, so its area is then less than the face's."),
            method<to_obj>("ToOBJ($self)", "Export to OBJ format"),
            method<to_stl>("ToSTL($self)", "Export to STL format"),
        },
    };
    return spec;
}

}  // namespace vf::py

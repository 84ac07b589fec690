// Topology.Show: the entity's points, edges and face triangles copied out of
// the store, then drawn through plotly with no store lock held. plotly is
// imported only here, when Show runs, so the module works without it.
#include <cstdint>
#include <string>
#include <vector>

#include "binding/store_access.h"
#include "lib/topology_methods.h"
#include "mesh/plot_geometry.h"

namespace vf::py {
namespace {

// Show's result: the plotly Figure it drew.
struct PlotlyFigure {
    Ref figure;
};
using py::to_py;  // the binding's conversions beside this file's own
PyObject* to_py(PlotlyFigure&& f) { return f.figure.release(); }

}  // namespace

// plotly's own Figure, for type checkers; the stub names it whether or not
// plotly is installed.
template <> struct ResultType<PlotlyFigure> {
    static std::string text() { return stub_import("plotly.graph_objects", "Figure"); }
};

namespace {

// Keyword arguments in the order they are set; each value a new reference.
class Kwargs {
public:
    Kwargs() : dict_(check(PyDict_New())) {}
    Kwargs& set(const char* key, PyObject* value) {
        Ref hold = check(value);
        if (PyDict_SetItemString(dict_.get(), key, hold.get()) < 0) throw ErrorAlreadySet{};
        return *this;
    }
    // The dict itself, as a new reference.
    PyObject* release() { return dict_.release(); }
    // callable(**self)
    Ref call(PyObject* callable) const {
        Ref no_args = check(PyTuple_New(0));
        return check(PyObject_Call(callable, no_args.get(), dict_.get()));
    }

private:
    Ref dict_;
};

Ref attribute(PyObject* o, const char* name) { return check(PyObject_GetAttrString(o, name)); }

void call_method(PyObject* o, const char* name, PyObject* arg) {
    Ref method = attribute(o, name);
    check(PyObject_CallOneArg(method.get(), arg));
}

// The coordinates of a list of points as three lists of floats.
struct Columns {
    std::vector<double> x, y, z;
    void add(const Point3& p) {
        x.push_back(p.x);
        y.push_back(p.y);
        z.push_back(p.z);
    }
};

// Corners are never shared between triangles: triangle t is corners 3t, 3t+1, 3t+2.
Ref mesh_trace(PyObject* go, const PlotGeometry& g, const std::string& color, double opacity) {
    Columns c;
    std::vector<std::int64_t> i, j, k;
    for (std::size_t t = 0; t < g.triangles.size(); ++t) {
        for (const Point3& p : g.triangles[t]) c.add(p);
        i.push_back(static_cast<std::int64_t>(3 * t));
        j.push_back(static_cast<std::int64_t>(3 * t + 1));
        k.push_back(static_cast<std::int64_t>(3 * t + 2));
    }
    Ref mesh3d = attribute(go, "Mesh3d");
    return Kwargs()
        .set("x", to_py(c.x))
        .set("y", to_py(c.y))
        .set("z", to_py(c.z))
        .set("i", to_py(i))
        .set("j", to_py(j))
        .set("k", to_py(k))
        .set("color", to_py(color))
        .set("opacity", to_py(opacity))
        .set("flatshading", to_py(true))
        .call(mesh3d.get());
}

void add_segment_traces(PyObject* go, PyObject* figure, const PlotGeometry& g, const std::string& color) {
    Ref scatter3d = attribute(go, "Scatter3d");
    for (const auto& [a, b] : g.segments) {
        Ref line(Kwargs().set("color", to_py(color)).set("width", to_py(std::int32_t{2})).release());
        Ref trace = Kwargs()
                        .set("x", to_py(std::vector<double>{a.x, b.x}))
                        .set("y", to_py(std::vector<double>{a.y, b.y}))
                        .set("z", to_py(std::vector<double>{a.z, b.z}))
                        .set("mode", to_py("lines"))
                        .set("showlegend", to_py(false))
                        .set("line", line.release())
                        .call(scatter3d.get());
        call_method(figure, "add_trace", trace.get());
    }
}

Ref marker_trace(PyObject* go, const std::vector<Point3>& points, const std::string& color) {
    Columns c;
    for (const Point3& p : points) c.add(p);
    Ref marker(Kwargs().set("color", to_py(color)).set("size", to_py(std::int32_t{4})).release());
    Ref scatter3d = attribute(go, "Scatter3d");
    return Kwargs()
        .set("x", to_py(c.x))
        .set("y", to_py(c.y))
        .set("z", to_py(c.z))
        .set("mode", to_py("markers"))
        .set("showlegend", to_py(false))
        .set("marker", marker.release())
        .call(scatter3d.get());
}

// The kinds Show draws; it refuses any other object with its own text.
constexpr KindSet kDrawn = [] {
    KindSet kinds = 0;
    for (int k = 0; k < kKindCount; ++k)
        if (PlotGather::drawable(static_cast<TopologyKind>(k))) kinds |= kind_bit(static_cast<TopologyKind>(k));
    return kinds;
}();

PlotlyFigure show(EntityOf<kDrawn> topology, std::string renderer, std::string face_color, std::string edge_color,
               std::string vertex_color, double face_opacity, bool show_edges, bool show_vertices, std::int32_t width,
               std::int32_t height) {
    const std::optional<AnyHandle> h = entity_handle(topology.obj);
    if (!h || !PlotGather::drawable(h->kind)) value_error("Unsupported topology type for Show");
    const PlotGeometry g = with_store([&](TopologyStore& s) { return PlotGather::gather(s, *h); });
    // From here on the store is not touched; plotly's code runs with no lock held.
    std::vector<Point3> markers;
    if (show_vertices) markers = PlotGather::distinct_points(g.points);

    Ref go = check(PyImport_ImportModule("plotly.graph_objects"));
    Ref figure_type = attribute(go.get(), "Figure");
    Ref figure = check(PyObject_CallNoArgs(figure_type.get()));
    if (!g.triangles.empty()) {
        Ref mesh = mesh_trace(go.get(), g, face_color, face_opacity);
        call_method(figure.get(), "add_trace", mesh.get());
    }
    if (show_edges && !g.segments.empty()) add_segment_traces(go.get(), figure.get(), g, edge_color);
    if (show_vertices && !g.points.empty()) {
        Ref trace = marker_trace(go.get(), markers, vertex_color);
        call_method(figure.get(), "add_trace", trace.get());
    }
    Ref scene(Kwargs().set("aspectmode", to_py("data")).release());
    Ref update_layout = attribute(figure.get(), "update_layout");
    Kwargs().set("width", to_py(width)).set("height", to_py(height)).set("scene", scene.release()).call(
        update_layout.get());
    Ref show_method = attribute(figure.get(), "show");
    Kwargs().set("renderer", to_py(renderer)).call(show_method.get());
    return PlotlyFigure{std::move(figure)};
}

}  // namespace

std::vector<MethodDef> topology_show_methods() {
    return {
        static_method<show>("Show(topology, renderer=\"browser\", face_color=\"lightblue\", edge_color=\"black\", "
                            "vertex_color=\"red\", face_opacity=0.5, show_edges=True, show_vertices=True, width=800, "
                            "height=600)",
                            "Show a topology using Plotly visualization\n"
                            "Requires plotly to be installed: pip install plotly"),
    };
}

}  // namespace vf::py

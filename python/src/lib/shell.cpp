// The Shell class: shells from faces, their closure, measures and faces.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/shell.h"

namespace vf::py {
namespace {

// The flag and the area are read in two holds of the outer lock.
std::string repr(ShellHandle self) {
    const bool closed = kernel<&Shell::is_closed>(self);
    const double area = kernel<&Shell::area>(self);
    return std::string("Shell(closed=") + flag_text(closed) + ", area=" + fixed4(area) + ")";
}

}  // namespace

const ClassSpec& shell_class() {
    static const ClassSpec spec{
        .name = "Shell",
        .doc = "Python wrapper for Shell",
        .basicsize = sizeof(EntityObject),
        .repr = repr_slot<repr>,
        .methods = {
            static_method<kernel<&Shell::by_faces>>("ByFaces(faces)", "Create a shell from faces"),
            method<kernel<&Shell::is_closed>>("IsClosed($self)", "Check if closed"),
            method<kernel<&Shell::area>>("Area($self)", "Get the area"),
            method<kernel<&Shell::volume>>("Volume($self)", "Get the volume (if closed)"),
            method<kernel<&Shell::faces>>("Faces($self)", "Get faces"),
            dictionary_family<TopologyKind::Shell>(),
        },
    };
    return spec;
}

}  // namespace vf::py

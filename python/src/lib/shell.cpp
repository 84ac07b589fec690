// The Shell class: shells from faces, their closure, measures and faces.
#include "binding/dictionary_family.h"
#include "binding/format.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "topology/shell.h"

namespace vf::py {

const ClassSpec& shell_class() {
    static const ClassSpec spec{
        "Shell",
        "Python wrapper for Shell",
        sizeof(EntityObject),
        nullptr,
        nullptr,
        nullptr,
        {
            static_method<kernel<&Shell::by_faces>>("ByFaces(faces)", "Create a shell from faces"),
            method<kernel<&Shell::is_closed>>("IsClosed($self)", "Check if closed"),
            method<kernel<&Shell::faces>>("Faces($self)", "Get faces"),
            dictionary_family<TopologyKind::Shell>(),
        },
    };
    return spec;
}

}  // namespace vf::py

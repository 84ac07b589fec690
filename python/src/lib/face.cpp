// The Face class.
#include "binding/dictionary_family.h"
#include "binding/method.h"
#include "lib/profiles.h"

namespace vf::py {

const ClassSpec& face_class() {
    static const ClassSpec spec{"Face", "Python wrapper for Face", sizeof(EntityObject), nullptr, nullptr, nullptr,
                                {dictionary_family<TopologyKind::Face>(), face_profile_methods()}};
    return spec;
}

}  // namespace vf::py

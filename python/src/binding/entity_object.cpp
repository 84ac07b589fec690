/*
 * Wraps store handles in Python objects and recovers handles from them, going through one table
 * that holds a type for each kind. The table must be filled before either direction is used.
 */
#include "entity_object.h"

#include <new>

namespace vf::py {

PyTypeObject* g_entity_types[kKindCount] = {};

void register_entity_type(TopologyKind kind, PyTypeObject* type) noexcept {
    g_entity_types[static_cast<int>(kind)] = type;
}

PyObject* make_entity(TopologyKind kind, TopologyId id, std::uint32_t index) {
    PyTypeObject* type = entity_type(kind);
    auto* o = static_cast<EntityObject*>(PyObject_Malloc(sizeof(EntityObject)));
    if (!o) throw std::bad_alloc();
    // Only the object header is set up here; the handle fields hold garbage until the two
    // assignments below.
    PyObject_Init(reinterpret_cast<PyObject*>(o), type);  // takes a reference to the heap type
    o->id = id;
    o->index = index;
    return reinterpret_cast<PyObject*>(o);
}

std::optional<AnyHandle> entity_handle(PyObject* o) noexcept {
    // Kinds are tried in numeric order and subclasses match too, so the first matching kind is the
    // one reported.
    for (int k = 0; k < kKindCount; ++k) {
        const auto kind = static_cast<TopologyKind>(k);
        if (is_entity_of(o, kind)) {
            auto* e = reinterpret_cast<EntityObject*>(o);
            return AnyHandle(kind, e->id, e->index);
        }
    }
    return std::nullopt;
}

AnyHandle any_to_handle(PyObject* o) {
    if (std::optional<AnyHandle> h = entity_handle(o)) return *h;
    value_error("Topology - Error: the input is not a topology object.");
}

}  // namespace vf::py

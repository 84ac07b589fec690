// Entity objects (a handle into the store and nothing else) and the class of
// each entity kind. The library registers its classes at start-up; the binding
// itself names none of them.
#pragma once

#include <cstdint>
#include <optional>

#include "py.h"
#include "topology/types.h"

namespace vf::py {

struct EntityObject {
    PyObject_HEAD
    TopologyId id;
    std::uint32_t index;
};

// The type object of each kind, in kind order; set once at import.
extern PyTypeObject* g_entity_types[kKindCount];
void register_entity_type(TopologyKind kind, PyTypeObject* type) noexcept;
inline PyTypeObject* entity_type(TopologyKind kind) noexcept { return g_entity_types[static_cast<int>(kind)]; }

// True when `o` is an object of the kind's class (or a subclass).
inline bool is_entity_of(PyObject* o, TopologyKind kind) noexcept { return is_instance(o, entity_type(kind)); }

// A new object of the kind's class holding the handle (no store access).
PyObject* make_entity(TopologyKind kind, TopologyId id, std::uint32_t index);
inline PyObject* handle_to_object(const AnyHandle& h) { return make_entity(h.kind, h.id, h.index); }

// The handle of any entity object; ValueError for anything else.
AnyHandle any_to_handle(PyObject* o);
// The handle of an entity object, or nothing for any other object.
std::optional<AnyHandle> entity_handle(PyObject* o) noexcept;

}  // namespace vf::py

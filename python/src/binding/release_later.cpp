#include "release_later.h"

#include <algorithm>
#include <vector>

namespace vf::py {

namespace {

// Up to this many items are freed at once; a slice takes well under a
// millisecond even when each item is a small list of its own.
constexpr Py_ssize_t kSlice = 2048;

struct Parked {
    PyObject* container;
    Py_ssize_t next = 0;  // a dict's position for PyDict_Next
};

// Touched only with the GIL held. Never destroyed: a container still here when
// the process exits is not freed after the interpreter has gone.
std::vector<Parked>& parked() {
    static auto* list = new std::vector<Parked>;
    return *list;
}

bool scheduled = false;

Py_ssize_t size_of(PyObject* o) noexcept { return PyList_CheckExact(o) ? PyList_GET_SIZE(o) : PyDict_GET_SIZE(o); }

void release_all_now() noexcept {
    std::vector<Parked>& list = parked();
    while (!list.empty()) {
        PyObject* o = list.back().container;
        list.pop_back();
        Py_DECREF(o);
    }
}

int release_slice(void*);

void schedule() noexcept {
    if (scheduled) return;
    if (Py_AddPendingCall(release_slice, nullptr) == 0) scheduled = true;
    else release_all_now();
}

// An item about to be dropped: a large list or dict that only its container
// holds is parked to be freed in slices of its own. Returns false when it is
// left to be freed with its container.
bool park_item(PyObject* item, std::vector<PyObject*>& nested) noexcept {
    if (!item || Py_REFCNT(item) != 1 || !(PyList_CheckExact(item) || PyDict_CheckExact(item))) return false;
    if (size_of(item) <= kSlice) return false;
    try {
        nested.push_back(Py_NewRef(item));
    } catch (...) {
        Py_DECREF(item);
        return false;
    }
    return true;
}

// Drops up to `budget` items from the end of a list; true when it is empty.
bool drop_list_items(PyObject* list, Py_ssize_t budget, std::vector<PyObject*>& nested) noexcept {
    Py_ssize_t n = PyList_GET_SIZE(list);
    const Py_ssize_t end = std::max<Py_ssize_t>(0, n - budget);
    while (n > end) {
        --n;
        PyObject* item = PyList_GET_ITEM(list, n);
        park_item(item, nested);
        PyList_SET_ITEM(list, n, nullptr);
        Py_SET_SIZE(list, n);  // the list stays whole before the item goes
        Py_XDECREF(item);
    }
    return n == 0;
}

// Drops up to `budget` entries of a dict from position `next` on; true when
// none is left.
bool drop_dict_entries(PyObject* dict, Py_ssize_t& next, Py_ssize_t budget, std::vector<PyObject*>& nested) noexcept {
    PyObject* keys[kSlice];
    Py_ssize_t count = 0;
    PyObject *key, *value;
    while (count < budget && PyDict_Next(dict, &next, &key, &value)) {
        park_item(value, nested);
        keys[count++] = Py_NewRef(key);
    }
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (PyDict_DelItem(dict, keys[i]) < 0) PyErr_Clear();
        Py_DECREF(keys[i]);
    }
    return PyDict_GET_SIZE(dict) == 0;
}

int release_slice(void*) {
    scheduled = false;
    std::vector<Parked>& list = parked();
    std::vector<PyObject*> nested;
    if (!list.empty()) {
        Parked& p = list.back();
        const bool empty = PyList_CheckExact(p.container) ? drop_list_items(p.container, kSlice, nested)
                                                          : drop_dict_entries(p.container, p.next, kSlice, nested);
        if (empty) {
            PyObject* o = p.container;
            list.pop_back();
            Py_DECREF(o);
        }
    }
    for (PyObject* o : nested) release_later(o);
    if (!list.empty()) schedule();
    return 0;
}

}  // namespace

void release_later(PyObject* container) noexcept {
    if (size_of(container) <= kSlice) {
        Py_DECREF(container);
        return;
    }
    try {
        parked().push_back(Parked{container});
    } catch (...) {
        Py_DECREF(container);
        return;
    }
    // The collection due after a stop would walk all its items.
    PyObject_GC_UnTrack(container);
    schedule();
}

}  // namespace vf::py

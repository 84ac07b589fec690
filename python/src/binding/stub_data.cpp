#include "stub_data.h"

#include <utility>

#include "convert.h"
#include "method_registry.h"

namespace vf::py {
namespace {

Ref text(const std::string& s) { return check(to_py(s)); }

// A new tuple of the items, each made before any is handed over.
template <class... R>
Ref tuple_of(R&&... items) {
    Ref tuple = check(PyTuple_New(sizeof...(R)));
    Py_ssize_t i = 0;
    (PyTuple_SET_ITEM(tuple.get(), i++, items.release()), ...);
    return tuple;
}

void append(const Ref& list, Ref item) {
    if (PyList_Append(list.get(), item.get()) < 0) throw ErrorAlreadySet{};
}

// (name, type, has_default, default, shown) per parameter: the default None
// where there is none; shown, the default's text where the signature line
// has "..." and the parameter's type says what an absent value means, else None.
Ref parameters(const MethodInfo& info, const TypeTexts& types) {
    Ref list = check(PyList_New(0));
    for (std::size_t i = 0; i < info.names.size(); ++i) {
        const Ref& given = info.defaults[i];
        const bool shown = given && given.get() == Py_Ellipsis && !types.absent[i].empty();
        append(list, tuple_of(Ref(Py_NewRef(info.names[i].get())), text(types.params[i]),
                              Ref(Py_NewRef(given ? Py_True : Py_False)),
                              Ref(Py_NewRef(given ? given.get() : Py_None)),
                              shown ? text(types.absent[i]) : Ref(Py_NewRef(Py_None))));
    }
    return list;
}

const char* kind(const MethodRecord& r) {
    if (r.owner.empty()) return "function";
    return r.instance ? "instance" : "static";
}

}  // namespace

PyObject* stub_data() {
    Ref methods = check(PyList_New(0));
    for (std::size_t i = 0; i < registered_count(); ++i) {
        const MethodRecord& r = registered(i);
        const TypeTexts types = r.types();
        append(methods, tuple_of(text(r.owner), text(r.name), text(kind(r)), parameters(r.info, types),
                                 text(types.result), text(r.summary)));
    }
    // After the types: they ask for some of the declarations.
    Ref declarations = check(PyList_New(0));
    for (const StubDeclaration& d : stub_declarations())
        append(declarations,
               tuple_of(text(d.name), text(d.lines), Ref(Py_NewRef(d.is_import ? Py_True : Py_False))));
    return tuple_of(std::move(declarations), std::move(methods)).release();
}

}  // namespace vf::py

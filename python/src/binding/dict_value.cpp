#include "dict_value.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "dictionary/dictionary_json.h"
#include "release_later.h"
#include "utilities/interrupt.h"
#include "utilities/small_vector.h"

namespace vf::py {

namespace {

// The failures a conversion step may absorb before it tries the next step.
bool is_conversion_failure() noexcept {
    return PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_ValueError) ||
           PyErr_ExceptionMatches(PyExc_OverflowError);
}

// After a failed try: drop a conversion failure, propagate anything else.
void absorb_or_throw() {
    if (!is_conversion_failure()) throw ErrorAlreadySet{};
    PyErr_Clear();
}

bool is_numpy_bool(PyObject* o) noexcept {
    const char* name = Py_TYPE(o)->tp_name;
    return std::strcmp(name, "numpy.bool_") == 0 || std::strcmp(name, "numpy.bool") == 0;
}

// The UTF-8 text of a str; each lone surrogate becomes one U+FFFD per byte of
// its three-byte form.
std::string text_replacing_surrogates(PyObject* s) {
    Py_ssize_t n = 0;
    if (const char* t = PyUnicode_AsUTF8AndSize(s, &n)) return std::string(t, static_cast<std::size_t>(n));
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw ErrorAlreadySet{};
    PyErr_Clear();
    const int kind = PyUnicode_KIND(s);
    const void* data = PyUnicode_DATA(s);
    std::string out;
    for (Py_ssize_t i = 0, len = PyUnicode_GET_LENGTH(s); i < len; ++i) {
        Py_UCS4 c = PyUnicode_READ(kind, data, i);
        if (c >= 0xD800 && c <= 0xDFFF) out += "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
        else Json::append_utf8(out, c);
    }
    return out;
}

// The last step: the object's str() text, or a placeholder when str() fails.
std::string str_text(PyObject* o) {
    PyObject* s = PyObject_Str(o);
    if (!s) {
        if (!is_conversion_failure()) throw ErrorAlreadySet{};
        PyErr_WriteUnraisable(o);  // reported the way an ignored error in a hook is
        PyObject* name = PyType_GetName(Py_TYPE(o));
        if (!name) {
            PyErr_Clear();
            return "<unprintable object>";
        }
        Ref hold(name);
        Py_ssize_t n = 0;
        const char* t = PyUnicode_AsUTF8AndSize(name, &n);
        if (!t) {
            PyErr_Clear();
            return "<unprintable object>";
        }
        return "<unprintable " + std::string(t, static_cast<std::size_t>(n)) + " object>";
    }
    Ref hold(s);
    return text_replacing_surrogates(s);
}

DictionaryValue convert(PyObject* o, int depth);

// Fills `out` with the converted items; false when iterating failed part way
// (the object then becomes its text).
bool convert_sequence(PyObject* o, int depth, DictionaryValue& out) {
    if (depth >= kMaxValueDepth)
        value_error("Dictionary value nested deeper than " + std::to_string(kMaxValueDepth) +
                    " levels (a list that contains itself?)");
    DictionaryValue::List items;
    if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
        // A list may change while an item's conversion runs Python code, so its
        // length is read at every step and each item is held while converted.
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(o); ++i) {
            interrupt::poll_every<4>(static_cast<std::size_t>(i));
            Ref item(Py_NewRef(PySequence_Fast_GET_ITEM(o, i)));
            items.push_back(convert(item.get(), depth + 1));
        }
    } else {
        Ref it(PyObject_GetIter(o));
        if (!it) {
            absorb_or_throw();
            return false;
        }
        while (PyObject* raw = PyIter_Next(it.get())) {
            Ref item(raw);
            interrupt::poll_every<4>(items.size());
            items.push_back(convert(item.get(), depth + 1));
        }
        if (PyErr_Occurred()) {
            absorb_or_throw();
            return false;
        }
    }
    out = DictionaryValue(std::move(items));
    return true;
}

DictionaryValue convert(PyObject* o, int depth) {
    // The common exact types first; the general path below gives the same results.
    if (o == Py_None) return DictionaryValue();
    if (o == Py_True) return DictionaryValue(true);
    if (o == Py_False) return DictionaryValue(false);
    if (PyFloat_CheckExact(o)) return DictionaryValue(PyFloat_AS_DOUBLE(o));
    if (PyLong_CheckExact(o)) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
        if (!overflow) return DictionaryValue(static_cast<std::int64_t>(v));
        double d = PyLong_AsDouble(o);
        if (!(d == -1.0 && PyErr_Occurred())) return DictionaryValue(d);
        absorb_or_throw();
        return DictionaryValue(str_text(o));
    }
    if (PyUnicode_CheckExact(o)) return DictionaryValue(text_replacing_surrogates(o));

    if (is_numpy_bool(o)) {
        int truth = PyObject_IsTrue(o);
        if (truth >= 0) return DictionaryValue(truth != 0);
        absorb_or_throw();
    }
    if (PyIndex_Check(o)) {
        Ref index(PyNumber_Index(o));
        if (!index) {
            absorb_or_throw();
        } else {
            int overflow = 0;
            long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
            if (!overflow) return DictionaryValue(static_cast<std::int64_t>(v));
        }
    }
    PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    if (PyFloat_Check(o) || (nb && (nb->nb_float || nb->nb_index))) {
        double d = PyFloat_AsDouble(o);
        if (!(d == -1.0 && PyErr_Occurred())) return DictionaryValue(d);
        absorb_or_throw();
    }
    if (PyUnicode_Check(o)) {
        Py_ssize_t n = 0;
        if (const char* t = PyUnicode_AsUTF8AndSize(o, &n))
            return DictionaryValue(std::string(t, static_cast<std::size_t>(n)));
        absorb_or_throw();
    } else if (PySequence_Check(o)) {
        DictionaryValue list;
        if (convert_sequence(o, depth, list)) return list;
    }
    return DictionaryValue(str_text(o));
}

}  // namespace

DictionaryValue python_to_dict_value(PyObject* o) { return convert(o, 0); }

namespace {

// Makes the Python objects of values, and the lists and dicts of a map's
// entries. Equal short strings among the values (a tag repeated in every
// entry) become one shared str: fewer objects to make, and fewer to free.
//
// A stop leaves a partial result of up to millions of objects. Freeing them
// takes tenths of a second, and so would the cyclic GC's walk of the new
// lists, due at the first bytecode after the stop. So the maker
// notes the lists and dicts it makes; on a stop it takes them out of the GC
// (one pass in the order they were made, which touches no leaf) and hands the
// partial result to `release_later`. Made by one conversion, they form no
// cycle.
class ValueMaker {
public:
    // Runs `make`, a call of the makers below, with the stop handled as above.
    template <class Make>
    PyObject* run(Make&& make);

    PyObject* value(const DictionaryValue& v);
    PyObject* dict(const Dictionary& d, bool shared_keys);
    template <class Item>
    PyObject* entries(const Dictionary& map, Item&& item);
    PyObject* text(const std::string& s, bool shared);

private:
    static constexpr std::size_t kSlots = 256;
    static constexpr std::size_t kLongest = 32;

    template <class Fill>
    PyObject* fill(Ref container, Fill&& fill);

    // Made at the second shareable text: a single value needs none.
    std::unique_ptr<std::array<Ref, kSlots>> slots_;
    bool had_text_ = false;
    // Inline room: a small value allocates nothing for these.
    SmallVector<PyObject*, 8> made_;    // the containers made so far, all alive while unwinding a stop
    SmallVector<PyObject*, 4> parked_;  // the unfinished ones, which no other holds
};

// The cyclic GC kept out while a result is made (it runs no Python code): on
// Python 3.11 a collection inside an allocation walks every object made so
// far, where no poll can come. Its state is put back on every path.
class GcPaused {
public:
    GcPaused() noexcept : was_enabled_(PyGC_Disable()) {}
    GcPaused(const GcPaused&) = delete;
    GcPaused& operator=(const GcPaused&) = delete;
    ~GcPaused() {
        if (was_enabled_) PyGC_Enable();
    }

private:
    int was_enabled_;
};

template <class Make>
PyObject* ValueMaker::run(Make&& make) {
    GcPaused paused;
    try {
        return make();
    } catch (const interrupt::Interrupted&) {
        for (PyObject* o : made_)
            if (PyObject_GC_IsTracked(o)) PyObject_GC_UnTrack(o);
        for (PyObject* o : parked_) release_later(o);
        throw;
    }
}

template <class Fill>
PyObject* ValueMaker::fill(Ref container, Fill&& fill) {
    made_.push_back(container.get());
    try {
        fill(container.get());
    } catch (const interrupt::Interrupted&) {
        try {
            parked_.push_back(container.get());
            container.release();
        } catch (...) {
            // No room to keep it: it is freed now, and what was made in it
            // with it, so none of the notes may be followed.
            made_.clear();
        }
        throw;
    }
    return container.release();
}

PyObject* ValueMaker::text(const std::string& s, bool shared) {
    const auto size = static_cast<Py_ssize_t>(s.size());
    if (!shared || s.size() > kLongest) return check(PyUnicode_FromStringAndSize(s.data(), size)).release();
    std::uint32_t h = 2166136261u;  // FNV-1a
    unsigned char high = 0;
    for (const char c : s) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        high |= static_cast<unsigned char>(c);
    }
    // ASCII only: a str of it holds its bytes as they are, to compare with.
    if ((high & 0x80) || !std::exchange(had_text_, true))
        return check(PyUnicode_FromStringAndSize(s.data(), size)).release();
    if (!slots_) slots_ = std::make_unique<std::array<Ref, kSlots>>();
    Ref& slot = (*slots_)[h % kSlots];
    if (slot && PyUnicode_GET_LENGTH(slot.get()) == size &&
        std::memcmp(PyUnicode_DATA(slot.get()), s.data(), s.size()) == 0)
        return Py_NewRef(slot.get());
    slot = check(PyUnicode_FromStringAndSize(s.data(), size));
    return Py_NewRef(slot.get());
}

PyObject* ValueMaker::value(const DictionaryValue& v) {
    using Tag = DictionaryValue::Tag;
    PyObject* out = nullptr;
    switch (v.tag()) {
        case Tag::Int: out = PyLong_FromLongLong(v.as_int()); break;
        case Tag::Float: out = PyFloat_FromDouble(v.as_float()); break;
        case Tag::String: return text(v.as_string(), true);
        case Tag::Bool: out = Py_NewRef(v.as_bool() ? Py_True : Py_False); break;
        case Tag::List: {
            const DictionaryValue::List& items = v.as_list();
            return fill(check(PyList_New(static_cast<Py_ssize_t>(items.size()))), [&](PyObject* list) {
                for (std::size_t i = 0; i < items.size(); ++i) {
                    interrupt::poll_every<4>(i);
                    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), value(items[i]));
                }
            });
        }
        case Tag::Dict: return dict(v.as_dict(), true);
        case Tag::Null: out = Py_NewRef(Py_None); break;
    }
    if (!out) throw ErrorAlreadySet{};
    return out;
}

PyObject* ValueMaker::dict(const Dictionary& d, bool shared_keys) {
    // Made at its full size: growing a dict of millions moves all its entries
    // at once, where no poll can come.
    return fill(check(_PyDict_NewPresized(static_cast<Py_ssize_t>(d.size()))), [&](PyObject* dict) {
        std::size_t i = 0;
        for (const Dictionary::Entry& e : d) {
            interrupt::poll_every<4>(i++);
            Ref key(text(e.key, shared_keys));
            Ref v(value(e.value));
            const Py_ssize_t size = PyDict_GET_SIZE(dict);
            if (PyDict_SetItem(dict, key.get(), v.get()) < 0) throw ErrorAlreadySet{};
            // A key met twice would free the value it had, which the notes may
            // hold: they are then given up (a map's keys are all different).
            if (PyDict_GET_SIZE(dict) == size) made_.clear();
        }
    });
}

// A new list of one Python object per entry, in iteration order.
template <class Item>
PyObject* ValueMaker::entries(const Dictionary& map, Item&& item) {
    return fill(check(PyList_New(static_cast<Py_ssize_t>(map.size()))), [&](PyObject* list) {
        Py_ssize_t i = 0;
        for (const Dictionary::Entry& e : map) {
            interrupt::poll_every<4>(static_cast<std::size_t>(i));
            PyList_SET_ITEM(list, i++, item(e));
        }
    });
}

}  // namespace

PyObject* dict_value_to_python(const DictionaryValue& v) {
    ValueMaker maker;
    return maker.run([&] { return maker.value(v); });
}

PyObject* to_py(const DictionaryValue& v) { return dict_value_to_python(v); }

PyObject* to_py(const DictKeys& keys) {
    ValueMaker maker;
    // The keys of one map are all different: sharing them would only cost.
    return maker.run([&] { return maker.entries(keys.map, [&](const Dictionary::Entry& e) { return maker.text(e.key, false); }); });
}

PyObject* to_py(const DictValues& values) {
    ValueMaker maker;
    return maker.run([&] { return maker.entries(values.map, [&](const Dictionary::Entry& e) { return maker.value(e.value); }); });
}

PyObject* to_py(const PythonDict& d) { return dictionary_to_python(d.map); }

PyObject* dictionary_to_python(const Dictionary& d) {
    ValueMaker maker;
    return maker.run([&] { return maker.dict(d, false); });
}

}  // namespace vf::py

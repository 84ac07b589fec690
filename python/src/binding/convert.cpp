/*
 * Converts between Python objects and the C++ values that methods work with. The From converters
 * report a bad object by throwing with a Python error set, except that a wrongly shaped matrix is
 * returned with its error text. The to_py functions build a new object and hand its reference to
 * the caller; a container stays in a Ref until it is complete, so a throw part-way releases what
 * was built.
 */
#include "convert.h"

#include <cstring>

namespace vf::py {

void cannot_convert(PyObject* o, const char* what) {
    // Not "'" + type_qualname(o): GCC 12 warns falsely (-Wrestrict) on a
    // literal prepended to a temporary string.
    type_error(std::string("'").append(type_qualname(o)) + "' object cannot be converted to '" + what + "'");
}

std::string list_name(const std::string& item) {
    // "float" becomes "list of float", and that in turn "list of lists of float".
    const std::string list = "list of ";
    if (item.starts_with(list)) return "list of lists of " + item.substr(list.size());
    return list + item;
}

void str_for_list(const std::string& item) { type_error("a str cannot be taken as a " + list_name(item)); }

std::int64_t index_value(PyObject* o, std::int64_t lo, std::int64_t hi) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(o, &overflow);  // uses __index__, refuses floats
    // -1 is also a valid value, and an overflow sets no Python error of its own, so both are told
    // apart before the inclusive range test.
    if (v == -1 && !overflow && PyErr_Occurred()) throw ErrorAlreadySet{};
    if (overflow || v < lo || v > hi) raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return v;
}

Count From<Count>::convert(PyObject* o, bool) {
    Ref index = check(PyNumber_Index(o));
    unsigned long long v = PyLong_AsUnsignedLongLong(index.get());
    // The all-ones value is both the error mark and the largest valid count, so the pending error
    // decides. A negative index arrives here as an OverflowError.
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw ErrorAlreadySet{};
    return Count{v};
}

static bool is_numpy_bool(PyObject* o) {
    PyTypeObject* t = Py_TYPE(o);
    const char* full = t->tp_name;  // "numpy.bool_" / "numpy.bool"
    // Matching by type name needs no numpy header or import.
    return std::strcmp(full, "numpy.bool_") == 0 || std::strcmp(full, "numpy.bool") == 0;
}

bool From<bool>::convert(PyObject* o, bool) {
    if (o == Py_True) return true;
    if (o == Py_False) return false;
    if (is_numpy_bool(o)) {
        int truth = PyObject_IsTrue(o);
        if (truth < 0) throw ErrorAlreadySet{};
        return truth != 0;
    }
    cannot_convert(o, "bool");
}

std::string From<std::string>::convert(PyObject* o, bool) {
    if (!PyUnicode_Check(o)) cannot_convert(o, "str");
    Py_ssize_t n = 0;
    const char* text = PyUnicode_AsUTF8AndSize(o, &n);
    if (!text) throw ErrorAlreadySet{};
    return std::string(text, static_cast<std::size_t>(n));
}

PyObject* to_py(const Point3& p) {
    Ref t = check(PyTuple_New(3));
    const double c[3] = {p.x, p.y, p.z};
    for (Py_ssize_t i = 0; i < 3; ++i) PyTuple_SET_ITEM(t.get(), i, check(PyFloat_FromDouble(c[i])).release());
    return t.release();
}

MatrixArg From<MatrixArg>::convert(PyObject* o, bool given) {
    MatrixArg m;
    std::size_t rows = 0;
    bool bad_row = false;
    const auto row_name = [] { return list_name(From<double>::name()); };
    for_each_item(o, row_name, [&](PyObject* row) {
        std::size_t cols = 0;
        for_each_item(row, &From<double>::name, [&](PyObject* item) {
            const double x = From<double>::convert(item, given);
            // Values are stored by rows: row 1, column 2 goes to index 6. Items past the fourth
            // row or column are still converted, so a bad one raises its own error, but they are
            // not stored.
            if (rows < 4 && cols < 4) m.value[4 * rows + cols] = x;
            ++cols;
        });
        bad_row = bad_row || cols != 4;
        ++rows;
    });
    if (rows != 4) m.shape_error = "Matrix must have 4 rows";
    else if (bad_row) m.shape_error = "Each row must have 4 columns";
    return m;
}

static PyObject* float_list(const double* values, Py_ssize_t n) {
    Ref list = check(PyList_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) PyList_SET_ITEM(list.get(), i, check(PyFloat_FromDouble(values[i])).release());
    return list.release();
}

PyObject* to_py(const PointList& v) {
    const double c[3] = {v.p.x, v.p.y, v.p.z};
    return float_list(c, 3);
}

PyObject* to_py(const Matrix4& m) {
    Ref rows = check(PyList_New(4));
    for (Py_ssize_t r = 0; r < 4; ++r) PyList_SET_ITEM(rows.get(), r, float_list(&m[4 * r], 4));
    return rows.release();
}

PyObject* to_py(const BoundingBox& b) {
    return to_py(std::make_pair(Point3{b[0], b[1], b[2]}, Point3{b[3], b[4], b[5]}));
}

}  // namespace vf::py

/*
 * Turns one signature line into a method's argument record: parse_signature cuts out the name and
 * the parenthesised list, split_parameters divides that list, and default_object builds a Python
 * object from each default's text. On failure a Python exception is set, and what was already
 * added to the record stays there.
 */
#include "signature.h"

namespace vf::py {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The object a default's text stands for: None, ..., True, False, a number or
// a double-quoted text.
PyObject* default_object(std::string_view text) {
    if (text == "None") return Py_NewRef(Py_None);
    if (text == "...") return Py_NewRef(Py_Ellipsis);
    if (text == "True") return Py_NewRef(Py_True);
    if (text == "False") return Py_NewRef(Py_False);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return PyUnicode_FromStringAndSize(text.data() + 1, static_cast<Py_ssize_t>(text.size() - 2));
    std::string s(text);
    // Digits and minus signs alone make an int, other text a float: "-1" gives -1, while "1e-6"
    // has an 'e' and gives 0.000001. Text that does not parse returns NULL with ValueError set.
    if (s.find_first_not_of("-0123456789") == std::string::npos) return PyLong_FromString(s.c_str(), nullptr, 10);
    PyObject* str = PyUnicode_FromString(s.c_str());
    if (!str) return nullptr;
    PyObject* value = PyFloat_FromString(str);
    Py_DECREF(str);
    return value;
}

// The parameters between the parentheses, split on commas outside quotes.
std::vector<std::string_view> split_parameters(std::string_view params) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    // The step past the end closes the last part; empty parts are dropped, so "()" yields no
    // parameters.
    for (std::size_t i = 0; i <= params.size(); ++i) {
        if (i < params.size() && params[i] == '"') quoted = !quoted;
        if (i == params.size() || (params[i] == ',' && !quoted)) {
            std::string_view part = trim(params.substr(start, i - start));
            if (!part.empty()) parts.push_back(part);
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

bool parse_signature(std::string_view class_name, std::string_view line, MethodInfo& info, SignatureLine& parts) {
    // The last ')' ends the list, so one inside a quoted default does not cut it short.
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        PyErr_Format(PyExc_SystemError, "bad method definition %s.%s", std::string(class_name).c_str(),
                     std::string(line).c_str());
        return false;
    }
    // Both parts are views into the text of `line`, which must outlive them.
    parts.name = line.substr(0, open);
    parts.arguments = line.substr(open, close - open + 1);
    info.full_name = (class_name.empty() ? "" : std::string(class_name) + ".") + std::string(parts.name) + "()";
    for (std::string_view part : split_parameters(line.substr(open + 1, close - open - 1))) {
        if (part == "$self") {
            parts.has_self = true;
            continue;
        }
        const std::size_t eq = part.find('=');
        Ref interned(PyUnicode_InternFromString(std::string(trim(part.substr(0, eq))).c_str()));
        if (!interned) return false;
        info.names.push_back(std::move(interned));
        if (eq == std::string_view::npos) {
            // The two counts agree only until the first default: in "(a, b=1, c)", c finds 1
            // required and 2 defaults, and is refused.
            if (info.required != static_cast<Py_ssize_t>(info.defaults.size())) {
                PyErr_Format(PyExc_SystemError, "required parameter after a default in %s",
                             std::string(line).c_str());
                return false;
            }
            // The empty Ref keeps defaults as long as names, so one index serves both.
            info.defaults.emplace_back();
            ++info.required;
        } else {
            Ref value(default_object(trim(part.substr(eq + 1))));
            if (!value) return false;
            info.defaults.push_back(std::move(value));
        }
    }
    return true;
}

}  // namespace vf::py

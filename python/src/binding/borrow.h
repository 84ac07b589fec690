// The borrow rule of objects that change after they are made: any number of
// shared uses at once, or one exclusive use and nothing else. A conflicting use
// raises RuntimeError. Python code run during a method (a value's conversion
// hooks) can re-enter the same object; this is what keeps it from seeing or
// making a half-done change.
//
// A method body that takes `SharedBorrow<T>` or `ExclusiveBorrow<T>` as its
// first parameter borrows its object for the whole call, before its other
// parameters are converted.
#pragma once

#include <utility>

#include "method.h"
#include "py.h"

namespace vf::py {

// Lives in the object; > 0 counts shared uses, -1 marks an exclusive one.
struct BorrowFlag {
    Py_ssize_t state = 0;
};

// T is an object layout with a `BorrowFlag borrow` member.
template <class T>
class SharedBorrow {
public:
    explicit SharedBorrow(T* obj) : obj_(obj) {
        if (obj_->borrow.state < 0) raise(PyExc_RuntimeError, "Already mutably borrowed");
        ++obj_->borrow.state;
    }
    SharedBorrow(SharedBorrow&& o) noexcept : obj_(std::exchange(o.obj_, nullptr)) {}
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;
    SharedBorrow& operator=(SharedBorrow&&) = delete;
    ~SharedBorrow() {
        if (obj_) --obj_->borrow.state;
    }
    const T* operator->() const noexcept { return obj_; }
    const T& operator*() const noexcept { return *obj_; }

private:
    T* obj_;
};

template <class T>
class ExclusiveBorrow {
public:
    explicit ExclusiveBorrow(T* obj) : obj_(obj) {
        if (obj_->borrow.state != 0) raise(PyExc_RuntimeError, "Already borrowed");
        obj_->borrow.state = -1;
    }
    ExclusiveBorrow(ExclusiveBorrow&& o) noexcept : obj_(std::exchange(o.obj_, nullptr)) {}
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(ExclusiveBorrow&&) = delete;
    ~ExclusiveBorrow() {
        if (obj_) obj_->borrow.state = 0;
    }
    T* operator->() const noexcept { return obj_; }
    T& operator*() const noexcept { return *obj_; }

private:
    T* obj_;
};

template <class T>
struct SelfOf<SharedBorrow<T>> {
    static SharedBorrow<T> get(PyObject* self) { return SharedBorrow<T>(reinterpret_cast<T*>(self)); }
};

template <class T>
struct SelfOf<ExclusiveBorrow<T>> {
    static ExclusiveBorrow<T> get(PyObject* self) { return ExclusiveBorrow<T>(reinterpret_cast<T*>(self)); }
};

}  // namespace vf::py

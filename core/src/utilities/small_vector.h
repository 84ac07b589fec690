// A vector of trivially copyable items with inline room for N of them; parent
// lists use it so that linking a record into a few parents allocates nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <vector>

namespace vf {

template <class T, std::uint32_t N>
class SmallVector {
    static_assert(std::is_trivially_copyable_v<T>, "SmallVector holds plain values only");

public:
    static constexpr std::uint32_t kInlineRoom = N;

    SmallVector() noexcept = default;
    SmallVector(std::initializer_list<T> items) : SmallVector(items.begin(), items.end()) {}
    template <class It>
    SmallVector(It first, It last) {
        for (; first != last; ++first) push_back(*first);
    }
    SmallVector(const SmallVector& other) { assign(other); }
    SmallVector(SmallVector&& other) noexcept { steal(other); }
    SmallVector& operator=(const SmallVector& other) {
        if (this != &other) {
            release();
            assign(other);
        }
        return *this;
    }
    SmallVector& operator=(SmallVector&& other) noexcept {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    ~SmallVector() { release(); }

    std::uint32_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size_; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size_; }
    const T& back() const noexcept { return data()[size_ - 1]; }
    const T& operator[](std::uint32_t i) const noexcept { return data()[i]; }
    T& operator[](std::uint32_t i) noexcept { return data()[i]; }
    const T* data() const noexcept { return capacity_ > N ? heap_ : inline_ptr(); }
    T* data() noexcept { return capacity_ > N ? heap_ : inline_ptr(); }

    void push_back(const T& value) {
        const T copy = value;  // value may live in the room that grow() frees
        if (size_ == capacity_) grow();
        data()[size_++] = copy;
    }
    void clear() noexcept { size_ = 0; }
    std::uint32_t capacity() const noexcept { return capacity_; }
    // Room for at least n entries; may throw std::bad_alloc, leaving the list as it was.
    void reserve(std::uint32_t n) {
        if (n > capacity_) grow(n);
    }
    void pop_back() noexcept { --size_; }
    // n entries, new ones value-initialised.
    void resize(std::uint32_t n) {
        reserve(n);
        for (std::uint32_t i = size_; i < n; ++i) data()[i] = T{};
        size_ = n;
    }

    friend bool operator==(const SmallVector& a, const SmallVector& b) noexcept {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

    bool contains(const T& value) const noexcept {
        for (const T& item : *this)
            if (item == value) return true;
        return false;
    }

    // Appends unless an equal entry is present; reports whether it appended.
    bool push_back_unique(const T& value) {
        if (contains(value)) return false;
        push_back(value);
        return true;
    }

    // Appends unless the last entry is equal; reports whether it appended.
    // For a writer whose value can only be the list's latest entry if present
    // at all: one compare, where push_back_unique scans the whole list.
    bool push_back_unless_last(const T& value) {
        if (size_ > 0 && data()[size_ - 1] == value) return false;
        push_back(value);
        return true;
    }

    std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

    // Drops the entries for which drop(entry) holds, keeping the others in order.
    template <class Drop>
    void erase_if(const Drop& drop) noexcept {
        T* p = data();
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < size_; ++i)
            if (!drop(p[i])) p[kept++] = p[i];
        size_ = kept;
    }

private:
    void grow(std::uint32_t at_least = 0) {
        std::uint32_t new_capacity = capacity_ * 2 > at_least ? capacity_ * 2 : at_least;
        T* fresh = static_cast<T*>(::operator new(sizeof(T) * new_capacity));
        std::memcpy(static_cast<void*>(fresh), data(), sizeof(T) * size_);
        release();
        heap_ = fresh;
        capacity_ = new_capacity;
    }
    void release() noexcept {
        if (capacity_ > N) ::operator delete(heap_);
        capacity_ = N;
    }
    void assign(const SmallVector& other) {
        size_ = 0;
        capacity_ = N;
        if (other.size_ > N) {
            heap_ = static_cast<T*>(::operator new(sizeof(T) * other.size_));
            capacity_ = other.size_;
        }
        std::memcpy(static_cast<void*>(data()), other.data(), sizeof(T) * other.size_);
        size_ = other.size_;
    }
    void steal(SmallVector& other) noexcept {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.capacity_ > N) {
            heap_ = other.heap_;
        } else {
            std::memcpy(static_cast<void*>(inline_ptr()), other.inline_ptr(), sizeof(T) * other.size_);
        }
        other.size_ = 0;
        other.capacity_ = N;
    }

    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N;
    // Raw bytes, so that handles with member initialisers can live in the union.
    union {
        alignas(T) unsigned char inline_bytes_[sizeof(T) * N];
        T* heap_;
    };
    T* inline_ptr() noexcept { return reinterpret_cast<T*>(inline_bytes_); }
    const T* inline_ptr() const noexcept { return reinterpret_cast<const T*>(inline_bytes_); }
};

}  // namespace vf

// The storage of a store table: records in chunks of doubling size that never
// move once made. Appending never copies the records already there (a table of
// millions would otherwise be copied whole at every doubling), and clearing keeps
// the chunks for reuse.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace vf {

template <class T>
class StableVector {
public:
    StableVector() noexcept = default;
    StableVector(const StableVector&) = delete;
    StableVector& operator=(const StableVector&) = delete;
    ~StableVector() {
        clear();
        std::allocator<T> alloc;
        for (unsigned k = 0; k < chunk_count_; ++k) alloc.deallocate(chunks_[k], chunk_size(k));
    }

    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return chunk_start(chunk_count_); }

    T& operator[](std::size_t i) noexcept { return slot(i); }
    const T& operator[](std::size_t i) const noexcept { return const_cast<StableVector*>(this)->slot(i); }

    // Makes room for `n` records; may throw std::bad_alloc, never moves a record.
    void reserve(std::size_t n) {
        if (n > chunk_start(kMaxChunks)) throw std::bad_alloc();  // more than the chunks can hold
        while (capacity() < n) {
            if (chunk_count_ == kMaxChunks) throw std::bad_alloc();
            chunks_[chunk_count_] = std::allocator<T>().allocate(chunk_size(chunk_count_));
            ++chunk_count_;
        }
    }

    // Makes room for `n` records, or, when memory runs out, frees the chunks
    // it had made and throws std::bad_alloc: the room is as it was.
    void reserve_or_undo(std::size_t n) {
        const unsigned before = chunk_count_;
        try {
            reserve(n);
        } catch (const std::bad_alloc&) {
            free_chunks_from(before);
            throw;
        }
    }

    // Destroys the records from position n on (n <= size()).
    void truncate(std::size_t n) noexcept {
        for (std::size_t i = n; i < size_; ++i) slot(i).~T();
        if (n < size_) size_ = n;
    }

    // Frees the chunks that hold no record (after a failed call, so that its
    // room does not stay taken).
    void release_unused() noexcept {
        unsigned keep = 0;
        while (chunk_start(keep) < size_) ++keep;
        free_chunks_from(keep);
    }

    // Maps the memory of slots [size(), n) ahead of writing them, in one
    // system call per chunk rather than one page fault per page.
    void prefault(std::size_t n) noexcept {
        if (n > capacity()) n = capacity();
        std::size_t i = size_;
        while (i < n) {
            const std::size_t q = (i >> kBaseBits) + 1;
            const unsigned k = static_cast<unsigned>(std::bit_width(q)) - 1;
            const std::size_t end = std::min(n, chunk_start(k + 1));
            populate(&slot(i), (end - i) * sizeof(T));
            i = end;
        }
    }

    // Appends a default record; call reserve(size() + 1) first where the append must not fail.
    T& emplace_back() {
        reserve(size_ + 1);
        T* p = ::new (static_cast<void*>(&slot(size_))) T();
        ++size_;
        return *p;
    }

    // Destroys every record and keeps the room.
    void clear() noexcept {
        for (std::size_t i = 0; i < size_; ++i) slot(i).~T();
        size_ = 0;
    }

private:
    void free_chunks_from(unsigned k) noexcept {
        std::allocator<T> alloc;
        while (chunk_count_ > k) {
            --chunk_count_;
            alloc.deallocate(chunks_[chunk_count_], chunk_size(chunk_count_));
            chunks_[chunk_count_] = nullptr;
        }
    }

    static void populate(void* from, std::size_t bytes) noexcept {
        constexpr std::size_t kPage = 4096;
        if (bytes < 16 * kPage) return;  // a few faults cost less than the call
        const auto lo = reinterpret_cast<std::uintptr_t>(from) & ~(kPage - 1);
        const auto hi = (reinterpret_cast<std::uintptr_t>(from) + bytes) & ~(kPage - 1);
#ifdef MADV_POPULATE_WRITE
        ::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#endif
    }

    static constexpr unsigned kBaseBits = 6;  // the first chunk holds 64 records
    static constexpr std::size_t kBase = std::size_t(1) << kBaseBits;
    static constexpr unsigned kMaxChunks = 28;  // room for more than 2^32 records

    static std::size_t chunk_size(unsigned k) noexcept { return kBase << k; }
    static std::size_t chunk_start(unsigned k) noexcept { return kBase * ((std::size_t(1) << k) - 1); }

    T& slot(std::size_t i) noexcept {
        const std::size_t q = (i >> kBaseBits) + 1;
        const unsigned k = static_cast<unsigned>(std::bit_width(q)) - 1;
        return chunks_[k][i - chunk_start(k)];
    }

    T* chunks_[kMaxChunks] = {};
    unsigned chunk_count_ = 0;
    std::size_t size_ = 0;
};

}  // namespace vf

/* Counts heap allocations of the whole process, for bench/store_bench.py.
 *
 * Loaded with LD_PRELOAD, it stands in for malloc, calloc, realloc,
 * reallocarray and the aligned allocators, counts each call (and the bytes
 * asked for) in two process-wide atomic counters, and hands the work to
 * glibc's own allocator (__libc_*), so no lookup of the next definition is
 * needed while the loader itself allocates. C++'s operator new allocates
 * through malloc, so it is counted with them; free is left to glibc.
 * Python's small objects come from its own arenas (pymalloc), so what is
 * counted is mostly the library's own allocations and the larger lists.
 *
 * Read the counters through ctypes: vf_alloc_count(), vf_alloc_bytes().
 * Built by the benchmark itself: cc -O2 -shared -fPIC -o build/... bench/malloc_count.c
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *p, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);

static _Atomic unsigned long long allocations;
static _Atomic unsigned long long bytes;

static inline void note(size_t size) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    atomic_fetch_add_explicit(&bytes, size, memory_order_relaxed);
}

__attribute__((visibility("default"))) unsigned long long vf_alloc_count(void) {
    return atomic_load_explicit(&allocations, memory_order_relaxed);
}

__attribute__((visibility("default"))) unsigned long long vf_alloc_bytes(void) {
    return atomic_load_explicit(&bytes, memory_order_relaxed);
}

void *malloc(size_t size) {
    note(size);
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
    note(count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *p, size_t size) {
    note(size);
    return __libc_realloc(p, size);
}

void *reallocarray(void *p, size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return NULL;
    }
    return realloc(p, total);
}

void *memalign(size_t alignment, size_t size) {
    note(size);
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void **out, size_t alignment, size_t size) {
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *p = memalign(alignment, size);
    if (p == NULL)
        return ENOMEM;
    *out = p;
    return 0;
}

void *valloc(size_t size) {
    return memalign((size_t)sysconf(_SC_PAGESIZE), size);
}

void *pvalloc(size_t size) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return memalign(page, (size + page - 1) & ~(page - 1));
}

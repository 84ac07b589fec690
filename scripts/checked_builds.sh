#!/usr/bin/env bash
# The checked passes of the test command (any finding fails the run):
#  - AddressSanitizer + UndefinedBehaviorSanitizer: the core's tests, the Python
#    tests against the module built with them, and each fuzz target for
#    VF_FUZZ_SECONDS (30) seconds;
#  - ThreadSanitizer: the store, lock, pool and stress tests.
# Usage: checked_builds.sh <python of a virtual environment with pytest, pytest-xdist and hypothesis>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_system_packages $CHECKED_BUILD_PACKAGES
python="$1"
jobs="$(nproc)"
fuzz_seconds="${VF_FUZZ_SECONDS:-30}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake --preset asan -DPython_EXECUTABLE="$python" -DVF_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$ROOT/build/asan" -j "$jobs"

echo "== core tests under AddressSanitizer (leak checks on)"
ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1" \
    ctest --test-dir "$ROOT/build/asan" --output-on-failure --no-tests=error -j "$jobs"

# The ThreadSanitizer build runs beside the Python tests and the fuzzers,
# which then take half the cores; when it is built already (the test command
# builds it in the background), they take them all.
# It runs in a session of its own, so that a failing step can stop all of it.
setsid bash -c 'cmake --preset tsan -DVF_WARNINGS_AS_ERRORS=ON >/dev/null && cmake --build "$1/build/tsan" -j "$2"' _ "$ROOT" "$jobs" \
    >"$ROOT/build/tsan-build.log" 2>&1 &
tsan_build=$!
trap 'kill -- -"$tsan_build" 2>/dev/null || true' EXIT
# A build with nothing to compile ends within seconds.
for _ in $(seq 10); do kill -0 "$tsan_build" 2>/dev/null || break; sleep 1; done
pytest_jobs="$((jobs / 2 > 0 ? jobs / 2 : 1))"
kill -0 "$tsan_build" 2>/dev/null || pytest_jobs="$jobs"

echo "== Python tests under AddressSanitizer"
# The interpreter is not built with the sanitizer: its runtime is preloaded,
# Python's own allocator is bypassed so that objects are checked too, and
# leak checks are off (the interpreter keeps memory until exit on purpose).
# Huge allocations return null (MemoryError) instead of ending the process.
(
    export LD_PRELOAD="$(clang -print-file-name=libclang_rt.asan-x86_64.so)"
    export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=4096:soft_rss_limit_mb=6144"
    export PYTHONMALLOC=malloc PYTHONPATH="$ROOT/build/asan/python"
    "$python" -c "import vornalith_fast, sys; sys.exit('build/asan' not in vornalith_fast.__file__)" ||
        { echo "the sanitized module is not the one imported" >&2; exit 1; }
    "$python" -m pytest -q -p no:cacheprovider -n "$pytest_jobs" --dist worksteal python/tests
)

echo "== fuzzing, ${fuzz_seconds} s per target"
# Each target starts from its seed corpus in fuzz/corpus/<target> (read only)
# and keeps what it finds under build/. An input that crashes, hangs, leaks or
# runs out of memory is copied into the seed corpus as a regression case: it
# fails every run until the fault is fixed, then stays as a seed.
declare -A pids
for target in json_fuzzer triangulation_fuzzer binder_fuzzer; do
    work="$ROOT/build/asan/fuzz-run/$target"
    rm -rf "$work" && mkdir -p "$work/found"
    leaks=1
    [ "$target" = binder_fuzzer ] && leaks=0  # the embedded interpreter keeps memory until exit
    ASAN_OPTIONS="detect_leaks=$leaks" "$ROOT/build/asan/fuzz/$target" -max_total_time="$fuzz_seconds" \
        -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" \
        "$work/found" "$ROOT/fuzz/corpus/$target" >"$work/log" 2>&1 &
    pids[$target]=$!
done
failed=""
for target in "${!pids[@]}"; do
    work="$ROOT/build/asan/fuzz-run/$target"
    if wait "${pids[$target]}"; then
        echo "$target: $(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}') inputs, no finding"
        continue
    fi
    failed="$failed $target"
    tail -n 40 "$work/log"
    for found in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
        [ -e "$found" ] || continue
        cp "$found" "$ROOT/fuzz/corpus/$target/regression-$(basename "$found")"
        echo "$target: $(basename "$found") added to fuzz/corpus/$target as a regression case"
    done
done
[ -z "$failed" ] || { echo "fuzzing found faults in:$failed" >&2; exit 1; }

echo "== ThreadSanitizer build"
wait "$tsan_build" || { tail -n 40 "$ROOT/build/tsan-build.log"; exit 1; }
trap - EXIT
echo "== store, lock, pool and stress tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir "$ROOT/build/tsan" --output-on-failure --no-tests=error -j "$jobs"

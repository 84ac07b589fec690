#!/usr/bin/env bash
# Installs what is missing, builds and runs the core's C++ tests (ctest), then
# builds the module for every CPython 3.11+ found and runs the Python tests,
# then on the newest one the type stub's checks (stub_check.sh), the manylinux
# wheel in a fresh environment (wheel_check.sh) and the sanitizer and fuzzing
# passes (checked_builds.sh).
# Steps that need nothing of the ones before them run in the background: the
# virtual environments from the start, the module builds from the end of the
# core's build, the sanitizer builds (at low priority) from the end of the
# core's tests. Each shows its output, under its header, when the run reaches
# it, and a failed one fails the run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_system_packages $CHECKED_BUILD_PACKAGES
jobs="$(nproc)"
# The compiler by the name the module builds use: ccache keys on the name, so
# the core compiled for the tests is then reused by the module builds.
export CXX="${CXX:-g++}"
# A new compiler warning fails the run: every build here treats warnings as
# errors, the module builds through pip included.
export SKBUILD_CMAKE_DEFINE="VF_WARNINGS_AS_ERRORS=ON"
TEST_PACKAGES="pytest pytest-xdist hypothesis numpy scikit-learn plotly networkx shapely trimesh manifold3d mypy pyright[nodejs]"

pythons="$(find_pythons)"
[ -n "$pythons" ] || { echo "no CPython 3.11+ found" >&2; exit 1; }
echo "$pythons" | grep -q '^3.13 ' || echo "note: CPython 3.13 not found on this machine"
newest="$(echo "$pythons" | tail -n 1 | cut -d' ' -f1)"
newest_venv="$ROOT/.venv/$newest"
[ -x "$newest_venv/bin/python" ] || "$(echo "$pythons" | tail -n 1 | cut -d' ' -f2)" -m venv "$newest_venv"

# A background step is a script run with common.sh in a session of its own
# (so that an early exit stops all of it), its output kept in
# build/logs/<name>.log; `finish` waits for it, shows that output and returns
# its exit code.
logs="$ROOT/build/logs"
mkdir -p "$logs"
rm -f "$logs/core-built"
declare -A started
start() {
    local name="$1" script="$2"; shift 2
    setsid bash -c 'source "$1"; shift; '"$script" _ "$ROOT/scripts/common.sh" "$@" >"$logs/$name.log" 2>&1 &
    started[$name]=$!
}
finish() {
    local status=0
    wait "${started[$1]}" || status=$?
    cat "$logs/$1.log"
    return "$status"
}
stop_started() { for pid in "${started[@]}"; do kill -- -"$pid" 2>/dev/null || true; done; }
trap stop_started EXIT

# Each Python version's environment installs from pip's cache or the network
# from the start; its module builds once the core's build below is done, so
# that the core comes from the cache and mostly the bindings compile.
while read -r version python; do
    start "python-$version" 'make_venv "$1" "$2" "$3"; while [ ! -e "$4" ]; do sleep 1; done; build_module "$1"' \
        "$version" "$python" "$TEST_PACKAGES" "$logs/core-built"
done <<< "$pythons"

echo "== core tests"
# Without the lock order checks, the core compiled here is the one the module
# builds below use (cache hits); the sanitizer builds run these tests with them.
cmake -S "$ROOT" -B "$ROOT/build/core-tests" -G Ninja -DVF_BUILD_TESTS=ON -DVF_BUILD_PYTHON=OFF -DVF_BUILD_BENCH=ON -DVF_WARNINGS_AS_ERRORS=ON -DVF_CHECK_LOCK_ORDER=OFF >/dev/null
cmake --build "$ROOT/build/core-tests" -j "$jobs"
touch "$logs/core-built"
ctest --test-dir "$ROOT/build/core-tests" --output-on-failure --no-tests=error -j "$jobs"

# The sanitizer builds need nothing of what follows: they compile at low
# priority beside the module builds, demos, Python tests, stub and wheel
# checks, on the cores their single-threaded steps and last tests leave idle.
# checked_builds.sh then configures them alike and finds them built (a failed
# build is run again there, which shows its errors).
start sanitizer-builds 'renice -n 10 $$ >/dev/null
    cmake --preset asan -DPython_EXECUTABLE="$1" -DVF_WARNINGS_AS_ERRORS=ON >/dev/null && cmake --build "$ROOT/build/asan" -j "$2"
    cmake --preset tsan -DVF_WARNINGS_AS_ERRORS=ON >/dev/null && cmake --build "$ROOT/build/tsan" -j "$2"' \
    "$newest_venv/bin/python" "$jobs"
while read -r version _; do
    finish "python-$version"
    echo "== demo on CPython $version"
    "$ROOT/.venv/$version/bin/python" "$ROOT/examples/demo.py"
    echo "== Python tests on CPython $version"
    # Tests run in worker processes (pytest-xdist): each has a store of its own.
    (cd "$ROOT" && "$ROOT/.venv/$version/bin/python" -m pytest -q -p no:cacheprovider -n "$jobs" --dist worksteal python/tests)
done <<< "$pythons"
echo "== type stub on CPython $newest"
bash "$ROOT/scripts/stub_check.sh" "$ROOT/.venv/$newest/bin/python"
echo "== manylinux wheel on CPython $newest"
bash "$ROOT/scripts/wheel_check.sh" "$ROOT/.venv/$newest/bin/python"
wait "${started[sanitizer-builds]}" || true  # its errors show in checked_builds.sh
trap - EXIT
bash "$ROOT/scripts/checked_builds.sh" "$ROOT/.venv/$newest/bin/python"

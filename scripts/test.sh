#!/usr/bin/env bash
# Installs what is missing, builds and runs the core's C++ tests (ctest), then
# builds the module for every CPython 3.11+ found and runs the Python tests,
# then on the newest one the type stub's checks (stub_check.sh), the manylinux
# wheel in a fresh environment (wheel_check.sh) and the sanitizer and fuzzing
# passes (checked_builds.sh), whose sanitizer builds compile in the
# background from the start of the Python steps.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_system_packages $CHECKED_BUILD_PACKAGES
jobs="$(nproc)"
# The compiler by the name the module builds use: ccache keys on the name, so
# the core compiled for the tests is then reused by the module builds.
export CXX="${CXX:-g++}"
# A new compiler warning fails the run: every build here treats warnings as
# errors, the module builds through pip included.
export SKBUILD_CMAKE_DEFINE="VF_WARNINGS_AS_ERRORS=ON"

echo "== core tests"
# Without the lock order checks, the core compiled here is the one the module
# builds below use (cache hits); the sanitizer builds run these tests with them.
cmake -S "$ROOT" -B "$ROOT/build/core-tests" -G Ninja -DVF_BUILD_TESTS=ON -DVF_BUILD_PYTHON=OFF -DVF_BUILD_BENCH=ON -DVF_WARNINGS_AS_ERRORS=ON -DVF_CHECK_LOCK_ORDER=OFF >/dev/null
cmake --build "$ROOT/build/core-tests" -j "$jobs"
ctest --test-dir "$ROOT/build/core-tests" --output-on-failure --no-tests=error -j "$jobs"

pythons="$(find_pythons)"
[ -n "$pythons" ] || { echo "no CPython 3.11+ found" >&2; exit 1; }
echo "$pythons" | grep -q '^3.13 ' || echo "note: CPython 3.13 not found on this machine"
newest="$(echo "$pythons" | tail -n 1 | cut -d' ' -f1)"
newest_venv="$ROOT/.venv/$newest"
[ -x "$newest_venv/bin/python" ] || "$(echo "$pythons" | tail -n 1 | cut -d' ' -f2)" -m venv "$newest_venv"

# The sanitizer builds need nothing of what follows: they compile at low
# priority beside the module builds, demos, Python tests, stub and wheel
# checks, on the cores their downloads and single-threaded steps leave idle.
# checked_builds.sh then configures them alike and finds them built (a failed
# build is run again there, which shows its errors).
setsid nice -n 10 bash -c 'cmake --preset asan -DPython_EXECUTABLE="$1" -DVF_WARNINGS_AS_ERRORS=ON >/dev/null && cmake --build "$2/build/asan" -j "$3" &&
    cmake --preset tsan -DVF_WARNINGS_AS_ERRORS=ON >/dev/null && cmake --build "$2/build/tsan" -j "$3"' \
    _ "$newest_venv/bin/python" "$ROOT" "$jobs" >"$ROOT/build/sanitizer-builds.log" 2>&1 &
sanitizer_builds=$!
trap 'kill -- -"$sanitizer_builds" 2>/dev/null || true' EXIT
while read -r version python; do
    build_into_venv "$version" "$python" "pytest pytest-xdist hypothesis numpy scikit-learn plotly networkx shapely trimesh manifold3d mypy pyright[nodejs]"
    echo "== demo on CPython $version"
    "$ROOT/.venv/$version/bin/python" "$ROOT/examples/demo.py"
    echo "== Python tests on CPython $version"
    # Tests run in worker processes (pytest-xdist): each has a store of its own.
    (cd "$ROOT" && "$ROOT/.venv/$version/bin/python" -m pytest -q -p no:cacheprovider -n "$jobs" python/tests)
done <<< "$pythons"
echo "== type stub on CPython $newest"
bash "$ROOT/scripts/stub_check.sh" "$ROOT/.venv/$newest/bin/python"
echo "== manylinux wheel on CPython $newest"
bash "$ROOT/scripts/wheel_check.sh" "$ROOT/.venv/$newest/bin/python"
wait "$sanitizer_builds" || true
trap - EXIT
bash "$ROOT/scripts/checked_builds.sh" "$ROOT/.venv/$newest/bin/python"

# Shared by the set-up, demo and test scripts: system packages, one virtual
# environment per CPython 3.11+ found on the machine, and the module built into each.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
# ccache keys on paths relative to the tree, so that a fresh clone in another
# folder finds what an earlier clone compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

# chromium: the tests render the demo's plotly page headless.
APT_PACKAGES="build-essential cmake ninja-build ccache libtbb-dev libgtest-dev libgmock-dev libbenchmark-dev chromium"
# clang with its runtimes (libFuzzer, the sanitizers) and llvm (the symbolizer
# of sanitizer reports), for the checked builds of the test command.
CHECKED_BUILD_PACKAGES="clang libclang-rt-dev llvm"

# Installs APT_PACKAGES and the packages given as arguments.
install_system_packages() {
    local missing=""
    for p in $APT_PACKAGES "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        echo "== installing Debian packages:$missing"
        local sudo=""
        [ "$(id -u)" = 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
    fi
}

# Every CPython 3.11 or newer on this machine, one interpreter per minor version.
find_pythons() {
    local seen="" candidates=""
    candidates="$(ls -d /root/.pyenv/versions/3.*/bin/python3 2>/dev/null || true)"
    for name in python3.11 python3.12 python3.13 python3.14 python3; do
        local p
        p="$(command -v "$name" 2>/dev/null || true)"
        [ -n "$p" ] && candidates="$candidates $p"
    done
    for p in $candidates /usr/bin/python3.11 /usr/bin/python3.12 /usr/bin/python3.13; do
        [ -x "$p" ] || continue
        local v
        v="$("$p" -c 'import sys, platform; print("%d.%d" % sys.version_info[:2] if platform.python_implementation() == "CPython" and sys.version_info >= (3, 11) else "")' 2>/dev/null || true)"
        [ -n "$v" ] || continue
        case " $seen " in *" $v "*) continue ;; esac
        "$p" -c 'import venv, ensurepip' >/dev/null 2>&1 || continue
        seen="$seen $v"
        echo "$v $p"
    done
}

# Builds and installs the module into .venv/<version> for one interpreter.
# pip's notes about unreachable local index folders are noise here.
quiet_pip() { "$@" 2> >(grep -v "is ignored: it is neither a file nor a directory" >&2); }

# The environment .venv/<version> with scikit-build-core and the packages given.
make_venv() {
    local version="$1" python="$2" extras="${3:-}"
    local venv="$ROOT/.venv/$version"
    [ -x "$venv/bin/python" ] || "$python" -m venv "$venv"
    quiet_pip "$venv/bin/python" -m pip install -q --upgrade pip >/dev/null
    quiet_pip "$venv/bin/python" -m pip install -q "scikit-build-core>=0.8" $extras
}

# The module built from this tree and installed into .venv/<version>.
build_module() {
    local version="$1"
    echo "== building vornalith_fast for CPython $version"
    quiet_pip "$ROOT/.venv/$version/bin/python" -m pip install -q --no-build-isolation "$ROOT"
}

build_into_venv() {
    make_venv "$@"
    build_module "$1"
}

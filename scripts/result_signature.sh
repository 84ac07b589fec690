#!/usr/bin/env bash
# Runs the Python test suite with the result-signature plugin and writes the
# signature (one "nodeid hash" line per test) to <out>:
#     bash scripts/result_signature.sh <python> <out> [pytest arguments...]
# <python> is an interpreter with the built module and the test dependencies
# (a venv of scripts/test.sh). Run it on the build before a change and on the
# build after it, and compare the two files (`diff`): they must be identical.
# Extra arguments go to pytest (say, a single test file while looking into a
# difference). VF_SIGNATURE_DETAIL=<file> also writes a line per call.
#
# One process, in file order (-p no:xdist): tests share the process's store,
# and with workers the split of tests between processes would vary. The
# exit status is pytest's; the signature is written whatever the outcomes.
#
# Pinned to VF_SIGNATURE_CPUS processors (default 2, the smallest machine we
# run on): parallel sums (a mesh's area) are split by the number of workers,
# which follows the processors the process may use, so their last bits, and
# the signature, are the same only for the same count.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <python> <out> [pytest arguments...]" >&2; exit 2; }
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python="$1"
out="$(realpath -m "$2")"
shift 2
[ $# -gt 0 ] || set -- python/tests
cpus="${VF_SIGNATURE_CPUS:-2}"
# The first $cpus processors this process may use.
list="$("$python" -c "import os, sys; n = int(sys.argv[1]); mine = sorted(os.sched_getaffinity(0))
print(','.join(map(str, mine[:n])) if len(mine) >= n else '')" "$cpus")"
[ -n "$list" ] || { echo "fewer than $cpus processors available" >&2; exit 2; }
cd "$ROOT"
export PYTHONHASHSEED=0 VF_SIGNATURE_OUT="$out"
export PYTHONPATH="$ROOT/python/tests${PYTHONPATH:+:$PYTHONPATH}"
exec taskset -c "$list" "$python" -m pytest -q -p no:xdist -p no:cacheprovider -p result_signature "$@"

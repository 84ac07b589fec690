#!/usr/bin/env bash
# The property tests with new random examples: the test suite draws the same
# examples in every run, this draws fresh ones for each of <rounds> rounds
# (default 20) and stops at the first failure, which hypothesis prints with
# the blob that replays it (@reproduce_failure):
#     bash scripts/explore.sh <python> [rounds] [pytest arguments...]
# <python> is an interpreter with the built module and the test dependencies
# (a venv of scripts/test.sh). Extra arguments go to pytest (say, one file).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <python> [rounds] [pytest arguments...]" >&2; exit 2; }
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python="$1"
rounds="${2:-20}"
shift $(($# >= 2 ? 2 : 1))
[ $# -gt 0 ] || set -- python/tests
cd "$ROOT"
for round in $(seq 1 "$rounds"); do
    echo "== round $round of $rounds"
    "$python" -m pytest -q -p no:cacheprovider -m hypothesis --hypothesis-profile=explore "$@"
done

#!/usr/bin/env bash
# The type stub against the module installed in a virtual environment: mypy's
# stubtest compares every name, parameter and default with the built module,
# and a typed use of the module (python/tests/typed_usage.py) is checked by
# mypy --strict and by pyright against the installed stub. Runs in build/,
# where mypy keeps its cache.
#   bash scripts/stub_check.sh <python of the environment>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
python="${1:?usage: stub_check.sh <python of a virtual environment with vornalith_fast, mypy and pyright>}"
mkdir -p "$ROOT/build/stubtest"
cd "$ROOT/build"

echo "== stubtest"
# The runtime signatures write an absent mantissa as "...", where the installed
# stub shows the 6 it means: stubtest checks the stub written with the
# runtime's defaults (the committed stub is the registry's, a pytest checks).
"$python" "$ROOT/scripts/make_stub.py" --runtime-defaults --stub "$ROOT/build/stubtest/vornalith_fast.pyi"
MYPYPATH="$ROOT/build/stubtest" "$python" -m mypy.stubtest vornalith_fast

echo "== typed use under mypy --strict and pyright"
"$python" -m mypy --strict "$ROOT/python/tests/typed_usage.py"
"$(dirname "$python")/pyright" --pythonpath "$python" "$ROOT/python/tests/typed_usage.py"

#!/usr/bin/env bash
# Installs what is missing, builds the module for the newest CPython found, runs the demo.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_system_packages
read -r version python < <(find_pythons | sort -V | tail -n 1)
build_into_venv "$version" "$python" "plotly"
"$ROOT/.venv/$version/bin/python" "$ROOT/examples/demo.py"

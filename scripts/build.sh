#!/usr/bin/env bash
# Configure and build into build/ (BUILD_DIR overrides).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DPAGEWICK_WERROR=ON)
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

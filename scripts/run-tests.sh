#!/usr/bin/env bash
# Install what is needed, build, and run the whole test suite offscreen,
# inside a private session bus with an unlocked keyring.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
export QT_QPA_PLATFORM=offscreen
exec "$root/scripts/with-keyring.sh" ctest --output-on-failure -j"$(nproc)" "$@"

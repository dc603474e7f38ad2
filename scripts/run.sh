#!/usr/bin/env bash
# Install what is needed, build, and start Pagewick with its default home.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/pagewick" "$@"

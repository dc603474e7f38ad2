#!/usr/bin/env bash
# The style gate: formatting with the repository's .clang-format, and the analysis pass
# with the checks in .clang-tidy over the application and the platform sources.
#   check-style.sh format          every C++ source tracked by git (or below the tree)
#   check-style.sh tidy [BUILD]    needs BUILD/compile_commands.json (default build/)
# Fails on the first kind of finding it meets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find PDFViewer platform tests bench tools -name '*.cpp' -print0 -o -name '*.h' -print0
  fi
}

check_format() {
  sources | xargs -0 clang-format --style=file --dry-run -Werror
  echo "format: clean"
}

check_tidy() {
  local build=${1:-${BUILD_DIR:-$root/build}}
  if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: $build/compile_commands.json is missing; build first (scripts/build.sh)" >&2
    exit 2
  fi
  # Nothing to analyse means a build of another tree: that is no pass.
  if ! grep -qE "\"file\": \"$root/(PDFViewer|platform)/" "$build/compile_commands.json"; then
    echo "tidy: $build was not configured from $root" >&2
    exit 2
  fi
  run-clang-tidy -p "$build" -j "$(nproc)" -quiet "^$root/(PDFViewer|platform)/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 ||
    { sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(error|warning):' | sort -u >&2; exit 1; }
  echo "tidy: clean"
}

case "${1:-all}" in
  format) check_format ;;
  tidy) check_tidy "${2:-}" ;;
  all) check_format; check_tidy "${2:-}" ;;
  *) echo "usage: $0 [format|tidy [BUILD]|all [BUILD]]" >&2; exit 2 ;;
esac

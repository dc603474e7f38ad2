#!/usr/bin/env bash
# Run a command inside a private session bus with an unlocked gnome-keyring,
# in throw-away HOME and XDG folders.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pagewick-keyring.XXXXXX")
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

inner() {
  # Inside the bus: start the keyring unlocked with a throw-away password.
  eval "$(printf 'pagewick-test-unlock\n' | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
  status=0
  "$@" || status=$?
  [ -n "${GNOME_KEYRING_PID:-}" ] && kill "$GNOME_KEYRING_PID" 2>/dev/null || true
  pkill -u "$(id -u)" -f "gnome-keyring-daemon.*$XDG_RUNTIME_DIR" 2>/dev/null || true
  return $status
}
export -f inner
status=0
dbus-run-session -- bash -c 'inner "$@"' inner "$@" || status=$?
rm -rf "$scratch"
exit $status

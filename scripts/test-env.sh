#!/usr/bin/env bash
# Runs a command inside what the native tests need: a private D-Bus session,
# an unlocked gnome-keyring answering the Secret Service, and an Xvfb display.
# Everything started here is stopped when the command ends.
set -euo pipefail

if [[ ${1:-} != --inner ]]; then
  exec dbus-run-session -- "$0" --inner "$@"
fi
shift

cleanup() {
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n ${keyring_pid:-} ]] && kill "$keyring_pid" 2>/dev/null || true
  [[ -n ${runtime_dir:-} ]] && rm -rf "$runtime_dir"
}
trap cleanup EXIT

runtime_dir=$(mktemp -d /tmp/quorvel-test-env.XXXXXX)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir
export XDG_DATA_HOME=$runtime_dir/data
mkdir -p "$XDG_DATA_HOME"

# Xvfb picks a free display number and writes it to the pipe.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1440x900x24 -nolisten tcp >"$runtime_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <&"$display_fd" || { echo "test-env: Xvfb did not start" >&2; cat "$runtime_dir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display_number"

# A throwaway keyring: the password only unlocks this session's empty login collection.
keyring_env=$(printf 'quorvel-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize 2>/dev/null || true)
eval "$(printf '%s\n' "$keyring_env" | sed -n 's/^\(GNOME_KEYRING_[A-Z_]*=.*\)$/export \1/p')"
keyring_pid=${GNOME_KEYRING_PID:-}

# Assistive-technology bus lookups only slow GTK down here.
export NO_AT_BRIDGE=1
export GTK_A11Y=none

"$@"

#!/usr/bin/env bash
# Lays down the installed tree of Quorvel under ROOT: the program, its desktop
# entry (its Exec line names BIN_DIR/quorvel) and its icon. `make install`
# lays it under its prefix; `make package` lays it in a staging folder, with
# BIN_DIR left as @BINDIR@ for the updater to fill in with the tree it updates.
#   ROOT/bin/quorvel
#   ROOT/share/applications/com.quorvel.app.desktop
#   ROOT/share/icons/hicolor/scalable/apps/com.quorvel.app.svg
# Usage: layout.sh PROGRAM ROOT BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=$1
root=${2%/}
bin_dir=$3
[[ -f $program ]] || { echo "layout: $program is not built" >&2; exit 1; }

applications=$root/share/applications
install -D -m 755 "$program" "$root/bin/quorvel"
install -d "$applications"
sed "s|@BINDIR@|$bin_dir|" "$here/native/install/com.quorvel.app.desktop.in" >"$applications/com.quorvel.app.desktop.tmp"
chmod 644 "$applications/com.quorvel.app.desktop.tmp"
mv "$applications/com.quorvel.app.desktop.tmp" "$applications/com.quorvel.app.desktop"
install -D -m 644 "$here/native/install/com.quorvel.app.svg" "$root/share/icons/hicolor/scalable/apps/com.quorvel.app.svg"

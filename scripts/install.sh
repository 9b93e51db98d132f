#!/usr/bin/env bash
# Installs the built program under a prefix and makes it the handler of
# quorvel:// addresses. The installed tree is self-contained: the program
# carries its pages inside and reads nothing else under the prefix. Its
# layout is scripts/layout.sh, which the update package shares.
# Usage: install.sh BUILD_DIR PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
prefix=${2%/}
[[ -x $build/native/quorvel ]] || { echo "install: $build/native/quorvel is not built" >&2; exit 1; }
case $prefix in
  /*) ;;
  *) echo "install: PREFIX must be an absolute path (got \"$prefix\")" >&2; exit 1 ;;
esac
# The entry's Exec line names the program by its path; a quote or a percent sign
# there would change what the desktop runs.
if [[ $prefix == *[\"\'\`\$\\%\ ]* ]]; then
  echo "install: PREFIX may not hold spaces, quotes, '\$', '\\' or '%' (got \"$prefix\")" >&2
  exit 1
fi

applications=$prefix/share/applications
bash scripts/layout.sh "$build/native/quorvel" "$prefix" "$prefix/bin"

# The desktop learns which program opens quorvel:// addresses.
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$applications"
else
  echo "install: update-desktop-database is missing (package desktop-file-utils); the scheme may not be found" >&2
fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default com.quorvel.app.desktop x-scheme-handler/quorvel
else
  echo "install: xdg-mime is missing (package xdg-utils); quorvel:// is not made the default" >&2
fi
echo "Installed Quorvel under $prefix: $prefix/bin/quorvel, handler of quorvel:// addresses"
case ":${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:${XDG_DATA_HOME:-$HOME/.local/share}:" in
  *":$prefix/share:"*) ;;
  *) echo "note: $prefix/share is not among the desktop's data folders (XDG_DATA_HOME, XDG_DATA_DIRS): add it there for the entry to be found" ;;
esac

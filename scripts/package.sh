#!/usr/bin/env bash
# Makes the update package: a gzip-compressed tar of the tree that
# `make install` lays down (scripts/layout.sh), paths relative to the tree.
# Sign it with minisign (see the README) before publishing it.
# Usage: package.sh PROGRAM OUTPUT.tar.gz
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
output=$2
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
bash "$here/layout.sh" "$program" "$staging" @BINDIR@
# Files and folders only, owned by nobody in particular, in a stable order.
tar --format=ustar --owner=0 --group=0 --numeric-owner --sort=name -czf "$output.tmp" -C "$staging" bin share
mv "$output.tmp" "$output"
echo "package: $output"

#!/usr/bin/env bash
# Installs what the build and the tests need, only when something is missing.
# Quick when everything is present: dpkg and a stamp per node_modules decide.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev libasio-dev
  libcurl4-openssl-dev libsecret-1-dev libnotify-dev libkeybinder-3.0-dev libsodium-dev
  libgtest-dev libgmock-dev clang-16 libclang-rt-16-dev minisign
  xvfb xauth xdotool openbox x11-utils weston xwayland xcompmgr x11-apps imagemagick jq desktop-file-utils xdg-utils gnome-keyring libsecret-tools dbus-daemon dbus-x11 chromium
  fonts-dejavu-core curl nodejs npm
  # better-sqlite3 (the dev-service's store) builds from source with node-gyp where no prebuilt binary can be fetched.
  python3 make g++
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  # node and npm may come from outside Debian on a developer machine; accept them as present.
  if [[ $pkg == nodejs || $pkg == npm ]] && command -v "${pkg/nodejs/node}" >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# node-gyp takes Node's headers from the installed Node.js rather than downloading them.
if [[ -z ${npm_config_nodedir:-} && -f /usr/include/node/node.h ]] && [[ $(npm config get nodedir 2>/dev/null) != /* ]]; then
  export npm_config_nodedir=/usr
fi

# npm ci only when the lock file changed since the last install.
for dir in web dev-service; do
  [[ -f $dir/package-lock.json ]] || continue
  stamp=$dir/node_modules/.install-stamp
  if [[ ! -f $stamp || $dir/package-lock.json -nt $stamp ]]; then
    echo "install-deps: npm ci in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$stamp"
  fi
done

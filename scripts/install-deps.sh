#!/usr/bin/env bash
# Installs every package the build, the tests and the reference tools need, and the DIS peer from npm.
# Idempotent: quiet and quick when everything is already there, and then it needs no root.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # toolchain
  build-essential make cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # dependencies
  libopenscenegraph-dev openscenegraph
  qtbase5-dev libqt5opengl5-dev
  libbullet-dev libexpat1-dev liblog4cpp5-dev libsigc++-2.0-dev
  libplib-dev libxmlrpcpp-dev liblua5.2-dev swig lua5.2
  libopenal-dev libalut-dev libsdl2-dev
  # reference tools for tests
  tshark geographiclib-tools libgeographiclib-dev proj-bin glslang-tools
  python3 libxml2-utils fonts-liberation
  xvfb xauth libgl1-mesa-dri mesa-utils xdotool imagemagick python3-pil
  nodejs
)

export DEBIAN_FRONTEND=noninteractive
package_lists_updated=false

# Installs Debian packages without questions; the package lists are updated once per run.
apt_install() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: $*" >&2
    echo "Install them as root: sudo bash scripts/install-deps.sh" >&2
    exit 1
  fi
  if ! $package_lists_updated; then
    echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections
    apt-get update -qq
    package_lists_updated=true
  fi
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_install "${missing[@]}"
fi

# Debian's nodejs does not bring npm; Debian's npm package does. An npm already on the PATH (one that came
# with a Node.js from elsewhere, which Debian's npm would conflict with) is used as it is.
if ! command -v npm >/dev/null; then
  echo "Installing: npm"
  apt_install npm
fi

# The DIS peer used by the network tests.
peer_dir="$here/tools/open-dis"
if [ ! -f "$peer_dir/node_modules/open-dis/package.json" ] ||
   ! grep -q '"version": "1.3.6"' "$peer_dir/node_modules/open-dis/package.json"; then
  mkdir -p "$peer_dir"
  (cd "$peer_dir" && npm install --silent --no-audit --no-fund --prefix . open-dis@1.3.6 >/dev/null)
fi

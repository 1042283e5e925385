#!/usr/bin/env bash
# Installs every package the build, the tests and the reference tools need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # dependencies
  libopenscenegraph-dev openscenegraph
  qtbase5-dev libqt5opengl5-dev
  libbullet-dev libexpat1-dev liblog4cpp5-dev libsigc++-2.0-dev
  libplib-dev libxmlrpcpp-dev liblua5.2-dev
  libopenal-dev libalut-dev libsdl2-dev
  # reference tools for tests
  tshark geographiclib-tools libgeographiclib-dev proj-bin glslang-tools
  python3 libxml2-utils fonts-liberation
  xvfb xauth libgl1-mesa-dri mesa-utils xdotool imagemagick python3-pil
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ships with the machine's Node.js; Debian's npm conflicts with it.
if ! command -v npm >/dev/null; then
  apt-get install -y -qq --no-install-recommends npm >/dev/null
fi

# The DIS peer used by the network tests.
peer_dir="$here/tools/open-dis"
if [ ! -f "$peer_dir/node_modules/open-dis/package.json" ] ||
   ! grep -q '"version": "1.3.6"' "$peer_dir/node_modules/open-dis/package.json"; then
  mkdir -p "$peer_dir"
  (cd "$peer_dir" && npm install --silent --no-audit --no-fund --prefix . open-dis@1.3.6 >/dev/null)
fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libicu-dev
  libbullet-dev librecast-dev
  libsdl2-dev libepoxy-dev libstb-dev libfreetype-dev
  libopenal-dev libsndfile1-dev libtinygltf-dev
  fonts-dejavu-core fonts-wqy-microhei
  xvfb xauth libgl1-mesa-dri mesa-utils
  clang-format clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run (unattended upgrades, a parallel build) may hold the dpkg lock for a while.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
      exit 0
    fi
    echo "install-deps: apt-get failed (attempt $attempt); retrying in 15 s" >&2
    sleep 15
  done
  exit 1
fi

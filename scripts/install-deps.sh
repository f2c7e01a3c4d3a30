#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, test and run. Idempotent:
# it touches apt only when something is missing. Run as root (CI runs as root).
# With --bench it also brings what the benchmark data generator and the numpy anchor need.
set -euo pipefail

packages=(
  g++ cmake ninja-build clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev libqcustomplot-dev
  libpugixml-dev
  xvfb xauth libgl1-mesa-dri libegl1 libegl-mesa0 libgl1 libglx-mesa0
  fontconfig fonts-dejavu-core
  clang-14 libclang-rt-14-dev
  rdkit-data
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(python3 python3-numpy python3-sklearn)
  packages+=(libopenblas0-pthread) # numpy's BLAS for the speed anchor, instead of the reference one
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the map builder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
program=build/Quillon/xQuillon/xQuillon
if [ ! -x "$program" ]; then
  echo "The suite is built; the map builder xQuillon is not part of it yet."
  exit 0
fi
exec "$program"

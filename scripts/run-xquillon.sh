#!/usr/bin/env bash
# Installs what is missing, builds the three programs and starts the map builder. Only the
# programs are built: the tests, benchmarks and soak are left to scripts/test-all.sh, so that
# the first window opens in minutes. A later "cmake --build build" builds the rest here too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target xQuillon xSelvane Ombrel
exec build/Quillon/xQuillon/xQuillon

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skarnwar_install_missing "${SKARNWAR_BUILD_PACKAGES[@]}" "${SKARNWAR_TEST_PACKAGES[@]}"

# Tests run headless: no display, no sound card.
export SDL_VIDEODRIVER=dummy
export SDL_AUDIODRIVER=dummy

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 300

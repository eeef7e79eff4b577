#!/usr/bin/env bash
# Installs what is missing, builds the game and its data set, lays out the
# working directory (build/work: data1.qor, config.txt, saves/) and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skarnwar_install_missing "${SKARNWAR_BUILD_PACKAGES[@]}"

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target skarnwar workdir
cd "$BUILD_DIR/work"
exec ../skarnwar "$@"

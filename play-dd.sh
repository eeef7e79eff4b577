#!/usr/bin/env bash
# Installs what is missing, builds the second program (skarnwar-dd: software
# surfaces, gamma-table fades, a 400x300 or 800x600 mode) and its data set,
# lays out its own working directory (build/work-dd: data1.qor, config.txt,
# saves/; its save games are not the main program's)
# and starts it there. The arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skarnwar_install_missing "${SKARNWAR_BUILD_PACKAGES[@]}"

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target skarnwar-dd workdir-dd
cd "$BUILD_DIR/work-dd"
exec ../skarnwar-dd "$@"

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
TSAN_DIR=${TSAN_DIR:-build-tsan}
JOBS=$(nproc)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS"

# The music thread's start, song changes and stop under ThreadSanitizer.
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DSKARNWAR_BENCH=OFF > /dev/null
cmake --build "$TSAN_DIR" -j "$JOBS" --target audio_tests
# Without address-space randomisation: the sanitizer's memory map needs it on newer kernels.
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R \
  "$TSAN_DIR/tests/audio_tests" --gtest_filter='Stream*' --gtest_brief=1

cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 300

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the plain
# build, then the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the music thread under ThreadSanitizer. CI=true makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skarnwar_install_missing "${SKARNWAR_BUILD_PACKAGES[@]}" "${SKARNWAR_TEST_PACKAGES[@]}"

# Tests run headless: no display, no sound card.
export SDL_VIDEODRIVER=dummy
export SDL_AUDIODRIVER=dummy

BUILD_DIR=${BUILD_DIR:-build}
ASAN_DIR=${ASAN_DIR:-build-asan}
TSAN_DIR=${TSAN_DIR:-build-tsan}
JOBS=$(nproc)
WERROR=OFF
if [ "${CI:-}" = true ]; then WERROR=ON; fi

# Sanitizer runtimes need the address space without randomisation on newer
# kernels; test discovery runs the programs at build time, so builds run so too.
no_aslr() { setarch "$(uname -m)" -R "$@"; }

step() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

build_plain() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARNWAR_WERROR="$WERROR"
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

test_plain() { (cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 300); }

# The music thread's start, song changes and stop under ThreadSanitizer.
# Sanitizer builds stay without -Werror: their instrumentation makes GCC warn
# falsely (its manual advises against combining the two).
build_and_test_tsan() {
  cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
    -DSKARNWAR_BENCH=OFF > /dev/null
  no_aslr cmake --build "$TSAN_DIR" -j "$JOBS" --target audio_tests
  TSAN_OPTIONS=halt_on_error=1 no_aslr \
    "$TSAN_DIR/tests/audio_tests" --gtest_filter='Stream*' --gtest_brief=1
}

# The whole suite, the game and the data tool under AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer. -O1 with line tables only: half the
# compile time of -O2 -g, and the reports still name file and line.
build_asan() {
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DSKARNWAR_SANITIZE=ON -DSKARNWAR_BENCH=OFF > /dev/null
  no_aslr cmake --build "$ASAN_DIR" -j "$JOBS"
}

# Each test program runs whole once, in the plain run above (label
# whole_program); here every test runs alone, and the fuzz seeds are replayed.
test_asan() {
  (cd "$ASAN_DIR" &&
    ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    no_aslr ctest --output-on-failure -j "$JOBS" --timeout 300 -LE whole_program)
}

step "build" build_plain
step "tests" test_plain
step "ThreadSanitizer" build_and_test_tsan
step "sanitizer build" build_asan
step "sanitizer tests" test_asan

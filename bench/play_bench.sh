#!/usr/bin/env bash
# CPU and memory in play against a bare SDL loop, the way a player runs the
# game: under one X server the bare loop (bench/bare_present) and one program
# run side by side; the program is led through the menus to deck 1 and its
# player walks a square so the view keeps scrolling. Printed per program and
# run: the CPU-seconds a second of both (over the same window of play), their
# ratio, and the resident memory of both after PLAY_SECONDS of play.
#
# Needs: Xvfb and xdotool (Debian: xvfb xdotool), and a build folder with
# skarnwar, skarnwar-dd, bench/bare_present and the working directories
# (cmake --build BUILD --target skarnwar skarnwar-dd bare_present workdir workdir-dd).
# It installs nothing.
#
# Usage: bench/play_bench.sh [BUILD_DIR]   (default: build)
# Settings (environment):
#   BENCH_DISPLAY   X display number of its own Xvfb (default 34); an X server
#                   already answering there is used as it is
#   RUNS            runs per program (default 3)
#   PROGRAMS        the programs to measure (default "skarnwar skarnwar-dd")
#   WARMUP_SECONDS  play before the CPU window opens (default 5)
#   CPU_SECONDS     the CPU window (default 20)
#   PLAY_SECONDS    play before the resident memory is read (default 30)
#   BARE            the bare loop (default BUILD_DIR/bench/bare_present)
#   SUPERSIZE=1     plays with the "supersize" setting (on a copy of the
#                   working directory)
#   BENCH_SHOTS     a folder: the game window is saved there (ImageMagick's
#                   import) as the CPU window opens, to see what was measured
# SDL_RENDER_DRIVER passes through (opengl measures a real OpenGL device);
# sound goes to SDL's dummy audio driver unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail

BUILD_DIR=$(cd "${1:-build}" && pwd)
BENCH_DISPLAY=${BENCH_DISPLAY:-34}
RUNS=${RUNS:-3}
PROGRAMS=${PROGRAMS:-"skarnwar skarnwar-dd"}
WARMUP_SECONDS=${WARMUP_SECONDS:-5}
CPU_SECONDS=${CPU_SECONDS:-20}
PLAY_SECONDS=${PLAY_SECONDS:-30}
BARE=${BARE:-$BUILD_DIR/bench/bare_present}
export DISPLAY=:$BENCH_DISPLAY
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# An instance lock of its own: a game running elsewhere on the machine (or a
# test of it) must not keep the measured one from starting.
LOCK_DIR=$(mktemp -d)
export SKARNWAR_LOCK_DIR=$LOCK_DIR
# The probe must not be told what to choose: it is part of what is measured.
unset SDL_VIDEODRIVER

for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "error: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
[ -x "$BARE" ] || { echo "error: no bare loop at $BARE" >&2; exit 1; }

XVFB_PID=
BARE_PID=
GAME_PID=
GAME_WIN=
WALK_PID=
cleanup() {
  for pid in $WALK_PID $GAME_PID $BARE_PID; do kill "$pid" 2> /dev/null || true; done
  for key in Right Down Left Up; do xdotool keyup "$key" 2> /dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null || true
  rm -rf "$LOCK_DIR"
}
trap cleanup EXIT

if ! xdotool getdisplaygeometry > /dev/null 2>&1; then
  # Wide enough for the two 800 x 600 windows side by side.
  Xvfb "$DISPLAY" -screen 0 1680x640x24 -nolisten tcp > /dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
fi

CLK_TCK=$(getconf CLK_TCK)

# User plus system CPU ticks of a process, all its threads.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# The first window a process maps; waits for it.
window_of() {
  local pid=$1 win=
  for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -1 || true)
    [ -n "$win" ] && { echo "$win"; return 0; }
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  return 1
}

# A key held for the given seconds in the game window, focused again each
# time: a game that loses the focus pauses and would measure nothing.
press() {
  xdotool windowfocus "$GAME_WIN" 2> /dev/null || true
  xdotool keydown "$1"
  sleep "${2:-0.1}"
  xdotool keyup "$1"
}

# Splash (5 s), then fire, again and again: the main menu's Start, the
# campaign list's outpost, the briefing's Continue, and in play a shot. A press
# that comes too early on a screen is lost and the next one takes its place;
# the idle slideshow leaves for the menu on one too.
enter_deck1() {
  sleep 6
  for _ in $(seq 18); do
    press Control_L
    sleep 0.7
  done
  sleep 2
}

# The player walks a square round the start, so the view scrolls all the time.
walk() {
  while :; do
    for key in Right Down Left Up; do press "$key" 1.2; done
  done
}

measure() {
  local program=$1 run=$2 workdir
  case "$program" in
    skarnwar-dd) workdir=$BUILD_DIR/work-dd ;;
    *) workdir=$BUILD_DIR/work ;;
  esac
  [ -x "$BUILD_DIR/$program" ] || { echo "error: no $BUILD_DIR/$program" >&2; exit 1; }
  if [ "${SUPERSIZE:-0}" = 1 ]; then
    cp -a "$workdir/." "$LOCK_DIR/work"
    sed -i 's/supersize=0/supersize=1/' "$LOCK_DIR/work/config.txt"
    workdir=$LOCK_DIR/work
  fi
  "$BARE" 600 2> "$LOCK_DIR/bare.log" &
  BARE_PID=$!
  local bareWin gameWin started firstWindow
  bareWin=$(window_of "$BARE_PID") || { echo "error: the bare loop shows no window" >&2; exit 1; }
  xdotool windowmove "$bareWin" 0 0
  started=$(date +%s.%N)
  (cd "$workdir" && exec "$BUILD_DIR/$program") > "/tmp/play_bench_$program.log" 2>&1 &
  GAME_PID=$!
  gameWin=$(window_of "$GAME_PID") || { echo "error: $program shows no window (see /tmp/play_bench_$program.log)" >&2; exit 1; }
  firstWindow=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
  # Both sides' renderers and output sizes: a yardstick stretched over the
  # screen, or a game drawing another size, shows here.
  echo "$program run $run: game $(grep -m1 '^renderer ' "/tmp/play_bench_$program.log" || echo 'renderer ?'), window after ${firstWindow} s; bare $(grep -m1 '^renderer ' "$LOCK_DIR/bare.log" || echo 'renderer ?')"
  xdotool windowmove "$gameWin" 840 0
  GAME_WIN=$gameWin
  xdotool windowfocus --sync "$gameWin"
  enter_deck1
  walk &
  WALK_PID=$!
  sleep "$WARMUP_SECONDS"
  local g0 b0 g1 b1
  g0=$(cpu_ticks "$GAME_PID")
  b0=$(cpu_ticks "$BARE_PID")
  if [ -n "${BENCH_SHOTS:-}" ]; then
    mkdir -p "$BENCH_SHOTS"
    import -window "$gameWin" "$BENCH_SHOTS/$program-$run.png" 2> /dev/null || true
  fi
  sleep "$CPU_SECONDS"
  g1=$(cpu_ticks "$GAME_PID")
  b1=$(cpu_ticks "$BARE_PID")
  sleep $((PLAY_SECONDS - WARMUP_SECONDS - CPU_SECONDS > 0 ? PLAY_SECONDS - WARMUP_SECONDS - CPU_SECONDS : 0))
  local gameRss bareRss
  gameRss=$(rss_kb "$GAME_PID")
  bareRss=$(rss_kb "$BARE_PID")
  kill "$WALK_PID" 2> /dev/null || true
  wait "$WALK_PID" 2> /dev/null || true
  WALK_PID=
  for key in Right Down Left Up; do xdotool keyup "$key" 2> /dev/null || true; done
  kill "$GAME_PID" "$BARE_PID" 2> /dev/null || true
  wait "$GAME_PID" "$BARE_PID" 2> /dev/null || true
  GAME_PID=
  BARE_PID=
  rm -rf "$LOCK_DIR/work"
  awk -v p="$program" -v r="$run" -v g=$((g1 - g0)) -v b=$((b1 - b0)) -v t="$CLK_TCK" \
      -v s="$CPU_SECONDS" -v gm="$gameRss" -v bm="$bareRss" 'BEGIN {
    gc = g / t / s; bc = b / t / s
    printf "%-12s run %d: CPU %.3f vs bare %.3f CPU-s/s = %.2fx   resident %.1f vs bare %.1f MB = %.2fx\n",
           p, r, gc, bc, (bc > 0 ? gc / bc : 0), gm / 1024, bm / 1024, (bm > 0 ? gm / bm : 0)
  }'
}

for program in $PROGRAMS; do
  for run in $(seq "$RUNS"); do measure "$program" "$run"; done
done

#!/usr/bin/env bash
# Frame cost of the desktop renderer as a phone-sized window on a small
# machine: plexo-vora at 540 x 960 under Xvfb with Mesa's software renderer
# (llvmpipe), no vsync, the whole run (X server included) held to two cores
# with llvmpipe's rasteriser on two threads. Measured on real levels: the
# worst one in assets/Levels (most ropes, then most rope particles, then the
# highest number) and level 900, plus the renderer's synthetic worst board.
# The player has answered the first run's questions, so the level shows as it
# is played (with the bottom banner ad).
# A window is needed, so this is a script around plexo-vora --bench rather
# than a Google Benchmark suite.
#   bench/frame_cost.sh [BUILD_DIR] [FRAMES] [RUNS]
# Environment: SIZE (540x960), CORES (0,1), THREADS (2), LEVELS (the worst
# level and 900), MSAA (0).
# Each level is measured still (the ropes settled, as while the player
# looks) and with its first pin held and circled under the pointer
# (--bench-drag: the pin and the ropes it pulls move every frame); the demo
# board moves every rope every frame. Prints each run's line, then per board
# the median frame rate, wall, process CPU and main-thread CPU milliseconds
# per frame and the triangles drawn in the last frame.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-300}
runs=${3:-5}
size=${SIZE:-540x960}
cores=${CORES:-0,1}
threads=${THREADS:-2}
msaa=${MSAA:-0}
app="$build/app/plexo-vora"
sim="$build/sim/plexo-sim"
[ -x "$app" ] || { echo "frame_cost: $app is not built (cmake --build $build --target plexo-vora)"; exit 1; }
[ -x "$sim" ] || { echo "frame_cost: $sim is not built (cmake --build $build --target plexo-sim)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "frame_cost: xvfb-run is missing (Debian package xvfb)"; exit 1; }
command -v taskset >/dev/null || { echo "frame_cost: taskset is missing (Debian package util-linux)"; exit 1; }

# The worst level: the file with the most ropes, then the most particles.
worst_level() {
  local f n best="" bestKey=""
  for f in assets/Levels/Level\ [0-9]*.json; do
    n=${f##*/Level }
    n=${n%.json}
    [[ $n =~ ^[0-9]+$ ]] || continue  # Level n_0 / n_1 are difficulty variants
    local ropes parts key
    ropes=$(grep -o '"Particles"' "$f" | wc -l)
    parts=$(grep -o '"position"' "$f" | wc -l)
    key=$(printf '%04d%06d%04d' "$ropes" "$parts" "$n")
    if [[ -z $bestKey || $key > $bestKey ]]; then bestKey=$key; best=$n; fi
  done
  echo "$best"
}

levels=${LEVELS:-"$(worst_level) 900"}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# A player past the first run's questions: the consent and notification
# dialogs would otherwise dim the board (and cost more than it does).
"$sim" --data-dir "$data/player" --quiet bench/frame_cost_player.plexo >/dev/null ||
  { echo "frame_cost: could not prepare the player's data folder"; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=$threads

median() { sort -g | awk '{a[NR]=$1} END {if (NR) print (NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2)}'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }

echo "frame_cost: ${size}, cores ${cores}, LP_NUM_THREADS=${threads}, msaa ${msaa}, ${frames} frames, ${runs} runs"
summary=""
boards=""
for l in $levels; do boards+="$l $l-drag "; done
for board in $boards demo; do
  args=(--bench "$frames" --size "$size" --msaa "$msaa" --mute --data-dir "$data/$board")
  case $board in
    demo) ;;
    *-drag) args+=(--play "${board%-drag}" --bench-drag) ;;
    *) args+=(--play "$board") ;;
  esac
  lines=""
  for ((i = 0; i < runs; ++i)); do
    rm -rf "${data:?}/$board"
    cp -r "$data/player" "$data/$board"
    line=$(taskset -c "$cores" xvfb-run -a -s "-screen 0 1200x2000x24" "$app" "${args[@]}" 2>/dev/null |
      grep -E '^frame-cost' || true)
    [ -n "$line" ] || { echo "frame_cost: $board: no frame-cost line (did the level open?)"; exit 1; }
    echo "  $board: $line"
    lines+="$line"$'\n'
  done
  fps=$(printf '%s' "$lines" | field fps | median)
  wall=$(printf '%s' "$lines" | field wall-ms | median)
  proc=$(printf '%s' "$lines" | field process-cpu-ms | median)
  main=$(printf '%s' "$lines" | field main-thread-cpu-ms | median)
  tris=$(printf '%s' "$lines" | field triangles | median)
  case $board in
    demo) name="demo board (everything moving)" ;;
    *-drag) name="level ${board%-drag}, a pin dragged" ;;
    *) name="level $board, still" ;;
  esac
  summary+=$(printf '%-32s fps=%s wall-ms=%s process-cpu-ms=%s main-thread-cpu-ms=%s triangles=%s' \
    "$name" "$fps" "$wall" "$proc" "$main" "$tris")$'\n'
done
echo "medians:"
printf '%s' "$summary"

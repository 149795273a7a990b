#!/usr/bin/env bash
# How fast plexo-sim plays a real level on one core: Level 900 won by its plan
# (bench/level900_plan.plexo), from Play to the win, as a multiple of the real
# time its frames stand for. Boot and the loading screen are outside the timed
# stretch. Runs RUNS times pinned to one core and prints each run and the median.
#   bench/sim_speed.sh [BUILD_DIR] [RUNS] [CORE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
core=${3:-0}
sim="$build/sim/plexo-sim"
[ -x "$sim" ] || { echo "sim_speed: $sim is not built (cmake --build $build --target plexo-sim)"; exit 1; }
command -v taskset >/dev/null || { echo "sim_speed: taskset is missing (Debian package util-linux)"; exit 1; }
# The plan comes from the shipped content's report, so the script follows the
# level file whenever the content is regenerated.
plan=$(awk -F, '$1 == "Level 900" {print $7}' docs/levels-report/report.csv)
[ -n "$plan" ] || { echo "sim_speed: no plan for Level 900 in docs/levels-report/report.csv"; exit 1; }
script=$(mktemp --suffix .plexo)
trap 'rm -f "$script"' EXIT
{
  sed -n '/^record /,/^expect \/level == 900/p' bench/level900_plan.plexo
  for move in $plan; do
    pin=${move%%>*} to=${move#*>}
    echo "move-pin $pin ${to%.*} ${to#*.}"
    echo "wait 1"
  done
  echo "wait 4"
  echo "stopwatch read"
  echo 'expect /gameState == "Win"'
} >"$script"
results=()
for ((i = 1; i <= runs; i++)); do
  line=$(taskset -c "$core" "$sim" --quiet "$script" | grep '^stopwatch:') ||
    { echo "sim_speed: run $i did not win Level 900"; exit 1; }
  echo "run $i: ${line#stopwatch: }"
  results+=("$(awk '{print $(NF-3)}' <<<"$line")")
done
printf '%s\n' "${results[@]}" | sort -g | awk '{v[NR] = $1} END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "level 900 by its plan on one core: median %.0f x real time (%d runs, %.0f .. %.0f)\n", m, NR, v[1], v[NR] }'

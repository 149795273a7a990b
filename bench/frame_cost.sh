#!/usr/bin/env bash
# Frame cost of the desktop renderer: the worst board (8 x 10 slots, 24 ropes,
# locked pins, padlock, key, column, tutorial hand, the full UI) drawn at
# 1080 x 1920 under Xvfb with Mesa's software renderer (llvmpipe), no vsync.
# A window is needed, so this is a script around plexo-vora --bench rather
# than a Google Benchmark suite.
#   bench/frame_cost.sh [BUILD_DIR] [FRAMES]
# Prints, per multisampling setting, the main thread's CPU milliseconds per
# frame (scene reading, tube meshes, GL calls and llvmpipe's vertex work done
# on that thread), the whole process's CPU milliseconds per frame (llvmpipe's
# rasteriser threads too), wall milliseconds per frame and the frame rate reached.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-300}
app="$build/app/plexo-vora"
[ -x "$app" ] || { echo "frame_cost: $app is not built (cmake --build $build --target plexo-vora)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "frame_cost: xvfb-run is missing (Debian package xvfb)"; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
for msaa in 4 0; do
  echo "msaa=$msaa"
  xvfb-run -a -s "-screen 0 1200x2000x24" "$app" --size 1080x1920 --bench "$frames" --msaa "$msaa" --mute 2>/dev/null |
    grep -E '^(frame-cost|renderer)'
done

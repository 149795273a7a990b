#!/usr/bin/env bash
# Retakes the ad pictures in this folder (ad_*.png) with the real window under
# Xvfb (Mesa's software renderer), at the phone's 1080 x 1920: the ads come
# from the built-in test network.
#   docs/screenshots/make-ads.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$here"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy PLEXO_OPEN_URLS=0 xvfb-run -a -s "-screen 0 1200x2000x24" \
  "$build/app/plexo-vora" --size 1080x1920 --msaa 4 --script ads.plexo --data-dir "$data" --mute
rm -f ./*.png.json

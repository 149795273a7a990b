#!/usr/bin/env bash
# Retakes the pictures in this folder with the real window under Xvfb
# (Mesa's software renderer), at the phone's 1080 x 1920.
#   docs/screenshots/make.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$here"
# The script plays a timed level from tests/scenarios/Levels.
export PLEXO_SOURCE_DIR="$here/../.."
# A player who has answered the consent form: the pictures show the game.
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" \
  "$build/app/plexo-vora" --script "$here/../../tests/app/no_consent.plexo" --data-dir "$data" --mute >/dev/null
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" \
  "$build/app/plexo-vora" --size 1080x1920 --msaa 4 --script screenshots.plexo --data-dir "$data" --mute
# The same screens at the window's default size.
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" \
  "$build/app/plexo-vora" --size 540x960 --msaa 4 --script small.plexo --data-dir "$data" --mute
rm -f ./*.png.json

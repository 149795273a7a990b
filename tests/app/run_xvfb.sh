#!/usr/bin/env bash
# The window under a virtual X server (Mesa's software renderer): draws the
# test board and checks the pictures, then plays level 1 to its win popup and
# runs real SDL events through the window when the game is linked in.
# Exit 77 (CTest: skipped) without Xvfb.
#   run_xvfb.sh PLEXO_VORA PICTURE_CHECK OUT_DIR SOURCE_DIR
set -euo pipefail
app=$(realpath "$1") check=$(realpath "$2") out=$3 src=$4
mkdir -p "$out"; out=$(realpath "$out")
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (Debian package xvfb); the window test needs a virtual display"
  exit 77
fi
mkdir -p "$out"
# Every run starts from nothing: no pictures and no player records of an earlier run.
rm -rf "$out"/*.png "$out"/data "$out"/data-* "$out"/layer-* "$out"/ad_sound.raw

# One virtual X server for the whole test. Xvfb picks a free display itself
# and says which once it accepts connections (-displayfd), so runs started
# close together (or a server of an earlier run still going away) cannot race
# for the same display number, as `xvfb-run -a` can.
xpid=
stop_x() {
  if [ -n "$xpid" ]; then
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
  fi
}
trap stop_x EXIT
rm -f "$out/xvfb-display"
Xvfb -displayfd 3 -screen 0 1280x2048x24 -nolisten tcp 3>"$out/xvfb-display" 2>"$out/xvfb.log" &
xpid=$!
for _ in $(seq 1 200); do
  [ -s "$out/xvfb-display" ] && break
  kill -0 "$xpid" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$out/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$out/xvfb-display" ] || { echo "Xvfb did not say its display within 10 s" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$out/xvfb-display" | tr -d '[:space:]')"
export DISPLAY
run_x() { "$@"; }
# A data folder that needs no ad consent answer: its first run's consent
# dialog would stand over what the tests look at (ads_window.plexo tests it).
no_consent() { run_x "$app" --script "$src/tests/app/no_consent.plexo" --data-dir "$1" --mute >/dev/null 2>&1; }
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
# The desktop build opens addresses in a browser; none of these runs may start one.
export PLEXO_OPEN_URLS=0

echo "== test board, 540x960"
run_x "$app" --demo --frames 3 --screenshot "$out/demo.png" --data-dir "$out/data"
"$check" demo "$out/demo.png" 1 6

# The game: home screen, level 1, played to its win popup.
if [ -z "${PLEXO_APP_DEMO_ONLY:-}" ]; then
  # The window starts at the loading screen: its bar drawn, and growing.
  echo "== the loading screen"
  rc=0
  (cd "$out" && run_x "$app" --script "$src/tests/app/loading.plexo" --data-dir "$out/data-loading" --mute) \
    2>"$out/loading.err" || rc=$?
  if grep -q "no game scene linked" "$out/loading.err"; then
    echo "the game runs skipped: this build has no game scene linked in"
    echo "window test passed"
    exit 0
  fi
  [ $rc -eq 0 ] || { cat "$out/loading.err" >&2; exit $rc; }
  "$check" shown "$out/loading_early.png"
  "$check" bar "$out/loading_early.png" "$out/loading_later.png"
  "$check" shown "$out/loading_home.png"
  # The plain window (no script) starts there too (on a folder that needs no
  # consent answer, so the first run's dialog does not cover the bar).
  no_consent "$out/data-plain"
  run_x "$app" --frames 10 --screenshot "$out/plain_early.png" --data-dir "$out/data-plain" --mute 2>/dev/null
  run_x "$app" --frames 40 --screenshot "$out/plain_later.png" --data-dir "$out/data-plain" --mute 2>/dev/null
  "$check" bar "$out/plain_early.png" "$out/plain_later.png"
  # The home screen at a phone's own size too.
  no_consent "$out/data-phone"
  (cd "$out" && run_x "$app" --size 1080x1920 --script "$src/tests/app/home_phone.plexo" --data-dir "$out/data-phone" --mute \
     >/dev/null 2>&1) || { echo "the phone-size home run failed"; exit 1; }
  "$check" home "$out/home_phone.png"

  echo "== level 1 played to its win popup"
  rc=0
  no_consent "$out/data-game"
  (cd "$out" && run_x "$app" --script "$src/tests/app/level1_win.plexo" --data-dir "$out/data-game" --mute) \
    2>"$out/game.err" || rc=$?
  cat "$out/game.err" >&2
  if grep -q "no game scene linked" "$out/game.err"; then
    echo "level 1 run skipped: this build has no game scene linked in"
  else
    [ $rc -eq 0 ] || exit $rc
    "$check" shown "$out/home.png"
    # Readable text: the Play button's label and a home-map marker's number.
    "$check" label "$out/home.png" "Play"
    "$check" label "$out/home.png" "2"
    # The home screen as a player sees it: the map's sky, its rope and
    # markers, the coin pill and the bottom bar; and no button for the level
    # picker, a testers' tool, while the host's test switch is off.
    "$check" home "$out/home.png"
    ! grep -q '"QA"' "$out/home.png.json" || { echo "the level picker's button shows with the test switch off"; exit 1; }
    "$check" scene "$out/level1_board.png" 2
    "$check" label "$out/level1_board.png" "Level 1"
    "$check" cleared "$out/level1_win.png"
    grep -q '"popups":\[[^]]*"Win"' "$out/level1_win.png.json" || { echo "the win popup is not open in level1_win.png"; exit 1; }
    # The win popup as a player sees it: its card in the middle, its title drawn.
    "$check" dialog "$out/level1_win.png" "Level Complete!"
    # A popup with its card: buying a booster.
    grep -q '"popups":\[[^]]*"PurchaseItem"' "$out/popup.png.json" || { echo "the purchase popup is not open in popup.png"; exit 1; }
    "$check" card "$out/popup.png"
    "$check" dialog "$out/popup.png" "Booster"

    # The colour-blind marks: none while the switch is off, each pin's mark in
    # its ink once it is on (the test level's six pins: dots and diamonds).
    echo "== colour-blind marks"
    no_consent "$out/data-marks"
    (cd "$out" && run_x "$app" --script "$src/tests/app/colour_marks.plexo" --data-dir "$out/data-marks" --mute) \
      2>"$out/marks.err" || { cat "$out/marks.err" >&2; exit 1; }
    grep -q '"pinMarks":\[\]' "$out/marks_off.png.json" || { echo "marks drawn with the switch off"; exit 1; }
    "$check" scene "$out/marks_on.png" 2
    "$check" marks "$out/marks_on.png" 5

    # The still board, pins and ropes copied in from the board's layer look as
    # when everything is drawn every frame: still, a pin held, let go, settled.
    echo "== the board's layer against drawing everything"
    no_consent "$out/data-layer"
    cp -r "$out/data-layer" "$out/data-layer-off"
    mkdir -p "$out/layer-on" "$out/layer-off"
    (cd "$out/layer-on" && run_x "$app" --script "$src/tests/app/board_layer.plexo" --data-dir "$out/data-layer" --mute) \
      2>"$out/layer.err" || { cat "$out/layer.err" >&2; exit 1; }
    (cd "$out/layer-off" && PLEXO_BOARD_LAYER=0 run_x "$app" --script "$src/tests/app/board_layer.plexo" \
      --data-dir "$out/data-layer-off" --mute) 2>"$out/layer-off.err" || { cat "$out/layer-off.err" >&2; exit 1; }
    for shot in layer_still layer_held layer_let_go layer_settled; do
      "$check" scene "$out/layer-on/$shot.png" 10
      "$check" same "$out/layer-off/$shot.png" "$out/layer-on/$shot.png"
    done

    # Real SDL events through the window's own event path: typed text, Enter
    # and backspace in the level picker, Escape as back, a pin dragged by a
    # finger (a second finger and touch-made mouse events ignored), focus,
    # minimise saving the record. The script checks the game's side.
    echo "== SDL events in the live window"
    no_consent "$out/data-events"
    (cd "$out" && run_x "$app" --script "$src/tests/app/window_events.plexo" --data-dir "$out/data-events" --mute) \
      2>"$out/events.err" || { cat "$out/events.err" >&2; exit 1; }
    "$check" scene "$out/events_level1.png" 2
    "$check" dialog "$out/events_win.png" "Level Complete!"

    # The privacy page goes to xdg-open, as it is. A fake one first on PATH
    # notes that it started, then holds on (as a browser starting up does)
    # until it is let go, and only then writes down its arguments: the window
    # must have played its frames and ended meanwhile, never waiting for it.
    echo "== an address opens in the desktop's browser"
    rm -rf "$out/fakebin" "$out"/xdg-open.*
    mkdir -p "$out/fakebin"
    cat >"$out/fakebin/xdg-open" <<FAKE
#!/bin/sh
: > "$out/xdg-open.started"
i=0
while [ ! -e "$out/xdg-open.release" ] && [ \$i -lt 600 ]; do sleep 0.05; i=\$((i+1)); done
printf '%s\\n' "\$#" "\$@" > "$out/xdg-open.args.tmp"
mv "$out/xdg-open.args.tmp" "$out/xdg-open.args"
FAKE
    chmod +x "$out/fakebin/xdg-open"
    no_consent "$out/data-open"
    (cd "$out" && env -u PLEXO_OPEN_URLS PATH="$out/fakebin:$PATH" \
       "$app" --script "$src/tests/app/open_address.plexo" --data-dir "$out/data-open" --mute) \
      2>"$out/open.err" || { cat "$out/open.err" >&2; exit 1; }
    for _ in $(seq 1 50); do [ -e "$out/xdg-open.started" ] && break; sleep 0.1; done
    [ -e "$out/xdg-open.started" ] || { echo "the privacy button started no xdg-open"; exit 1; }
    [ ! -e "$out/xdg-open.args" ] || { echo "the window waited for xdg-open to end"; exit 1; }
    : > "$out/xdg-open.release"
    for _ in $(seq 1 100); do [ -e "$out/xdg-open.args" ] && break; sleep 0.1; done
    printf '1\nhttps://veystudio.net/privacy\n' | cmp -s - "$out/xdg-open.args" ||
      { echo "xdg-open did not get the privacy address as its one argument:"; cat "$out/xdg-open.args" 2>&1; exit 1; }

    # The ad SDK in the window: the consent dialog, a banner at the bottom, an
    # interstitial's and a rewarded ad's video over the game, the "are you
    # sure" dialog, the medium rectangle on the bottom bar.
    echo "== ads in the window"
    (cd "$out" && run_x "$app" --script "$src/tests/app/ads_window.plexo" --data-dir "$out/data-ads" --mute) \
      2>"$out/ads.err" || { cat "$out/ads.err" >&2; exit 1; }
    "$check" dialog "$out/ads_consent.png" "Your privacy"
    "$check" banner "$out/ads_banner.png"
    "$check" adframe "$out/ads_interstitial.png"
    "$check" label "$out/ads_interstitial.png" "Ad"
    "$check" label "$out/ads_interstitial.png" "Test Ad"
    "$check" label "$out/ads_interstitial.png" "Skip in 3"
    "$check" dialog "$out/ads_rewarded_confirm.png" "Close the ad?"
    "$check" adframe "$out/ads_rewarded_end.png"
    "$check" label "$out/ads_rewarded_end.png" "Reward earned"
    "$check" banner "$out/ads_rectangle.png" above

    # The More games popup: two entries whose cached previews are the test
    # card, drawn from libmpv's picture inside the popup.
    echo "== More games previews"
    no_consent "$out/data-promo"
    (cd "$out" && run_x "$app" --script "$src/tests/app/more_games_cache.plexo" --data-dir "$out/data-promo" --mute) \
      2>"$out/promo.err" || { cat "$out/promo.err" >&2; exit 1; }
    n=0
    for f in "$out"/data-promo/*.mp4; do cp "$src/assets/Ads/test_card_360x640.mp4" "$f"; n=$((n+1)); done
    [ $n -eq 2 ] || { echo "the cache run left $n previews, not 2"; exit 1; }
    (cd "$out" && run_x "$app" --script "$src/tests/app/more_games.plexo" --data-dir "$out/data-promo" --mute) \
      2>"$out/promo.err" || { cat "$out/promo.err" >&2; exit 1; }
    "$check" promo "$out/more_games.png" 2
    "$check" banner "$out/ads_rectangle.png"
    # Its sound comes out of the window's own device: SDL's disk driver writes what the mixer plays.
    rm -f "$out/ad_sound.raw"
    (cd "$out" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/ad_sound.raw" \
       run_x "$app" --script "$src/tests/app/ads_sound.plexo" --data-dir "$out/data-ads-sound") \
      2>"$out/ads_sound.err" || { cat "$out/ads_sound.err" >&2; exit 1; }
    "$check" tone "$out/ad_sound.raw" 44100 440
    # A video that does not decode: a failed show with the decoder's reason, and
    # the game back as it was (resumed, nothing left covering it).
    rm -rf "$out/vast-broken"
    mkdir -p "$out/vast-broken"
    head -c 4096 /dev/urandom >"$out/vast-broken/broken.mp4"
    cat >"$out/vast-broken/broken.xml" <<VAST
<?xml version="1.0" encoding="UTF-8"?>
<VAST version="4.1"><Ad id="broken-1"><InLine><AdSystem>BrokenCreatives</AdSystem><AdTitle>Broken</AdTitle>
<Creatives><Creative><Linear><Duration>00:00:05.000</Duration><MediaFiles>
<MediaFile delivery="progressive" type="video/mp4" width="360" height="640">file://$out/vast-broken/broken.mp4</MediaFile>
</MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>
VAST
    cat >"$out/vast-broken/broken.plexo" <<SCRIPT
consent-required off
adsdk-init
adsdk-auto-close off
adsdk-unit studio/broken file://$out/vast-broken/broken.xml
adsdk-load interstitial studio/broken
adsdk-await
expect /adSdk/units/studio~1broken/loaded == 1
adsdk-show interstitial
wait 2
expect /adSdk/onScreen == null
expect /adSdk/client/events contains "interstitial: failed to show: the ad's media cannot be played (unrecognized file format)"
frames 2
expect /window/paused == false
expect /adWindow/modal == false
SCRIPT
    no_consent "$out/data-ads-broken"
    (cd "$out" && run_x "$app" --script "$out/vast-broken/broken.plexo" --data-dir "$out/data-ads-broken" --mute) \
      2>"$out/ads_broken.err" || { cat "$out/ads_broken.err" >&2; exit 1; }

    # Closing the window (SDL_QUIT) saves the record: the next run finds it.
    echo "== closing the window saves"
    rm -rf "$out/data-close"
    no_consent "$out/data-close"
    rc=0
    (cd "$out" && run_x "$app" --script "$src/tests/app/window_close.plexo" --data-dir "$out/data-close" --mute) \
      2>"$out/close.err" || rc=$?
    [ $rc -eq 130 ] || { cat "$out/close.err" >&2; echo "closing the window ended the run with $rc, not 130"; exit 1; }
    (cd "$out" && run_x "$app" --script "$src/tests/app/window_close_check.plexo" --data-dir "$out/data-close" --mute) \
      2>"$out/close_check.err" || { cat "$out/close_check.err" >&2; exit 1; }
  fi
fi
echo "window test passed"

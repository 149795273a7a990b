#!/usr/bin/env bash
# plexo-sim refuses `frames`, `wait` and `clock` values it cannot honour: the
# run stops at that line with exit code 2 (a bad script) and a message that says
# what was wrong, instead of running for days, doing nothing, or wrapping the
# clock round. The values just inside the bounds still run.
#   sim_refuses_numbers.sh PLEXO_SIM
set -uo pipefail
sim=$1
export TZ=UTC
fail=0

# line | exit code | text the message must hold
while IFS='|' read -r line want text; do
  [ -z "$line" ] && continue
  err=$(printf 'clock set 2026-01-31T08:00:00Z\n%s\necho after\n' "$line" | "$sim" --quiet --from-loading 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL: '$line' exited $rc, not $want ($err)"; fail=1
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$err"; then
    echo "FAIL: '$line' said '$err', without '$text'"; fail=1
  else
    echo "ok: '$line' -> $rc ${err:+($err)}"
  fi
done <<'CASES'
wait 1e12|2|not a number of seconds from 0 to 604800
wait 1e18|2|not a number of seconds from 0 to 604800
wait 604800.1|2|a week of game time
wait -1|2|not a number of seconds
wait 1e-9|0|
wait 0.5|0|
frames 1000000000000|2|not a whole number of frames from 0 to 36288000
frames 9999999999999999999999|2|not a whole number of frames
frames 36288001|2|a week of game time
frames -1|2|
frames 2|0|
clock +1e30|2|leaves the years 0001 to 9999
clock +900000000000|2|leaves the years 0001 to 9999
clock -1e12|2|leaves the years 0001 to 9999
clock -63905443201|2|leaves the years 0001 to 9999
clock +x|2|is not a number of seconds
clock set 10000-01-01|2|from 0001 to 9999
clock +86400|0|
clock -63905443200|0|
clock +251632454399|0|
clock +251632454401|2|leaves the years 0001 to 9999
CASES

# After a refused line the run stops: nothing later runs.
out=$(printf 'wait 1e12\necho after\n' | "$sim" --quiet --from-loading 2>/dev/null)
if [ -n "$out" ]; then echo "FAIL: the script ran on after a refused line: $out"; fail=1; fi

# A clock moved right up to the end of year 9999 stays there as frames run.
out=$(printf 'clock set 9999-12-31T23:59:59Z\nframes 120\nshow /clock\n' | "$sim" --quiet --from-loading 2>&1)
if ! grep -q '/clock = "9999-12-31T23:59:59' <<<"$out"; then
  echo "FAIL: the clock at the end of 9999 did not stay there: $out"; fail=1
fi
exit $fail

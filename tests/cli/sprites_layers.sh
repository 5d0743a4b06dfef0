#!/usr/bin/env bash
# The sprites_layers example as a user runs it headless: it animates, stops at ESC and leaves
# the screen in text mode.
set -u
build=$1
program="$build/sprites_layers"
if [[ ! -x "$program" ]]; then
  echo "sprites_layers was not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$program" --headless --keys esc@2s --snapshot 1s="$work/a.png" --snapshot 1.5s="$work/b.png" \
    --png "$work/end.png" >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 0 ]] || fail "the run exited $status: $(cat "$work/err")"
file "$work/a.png" | grep -q "320 x 200, 8-bit colormap" || fail "the snapshot: $(file "$work/a.png")"
cmp -s "$work/a.png" "$work/b.png" && fail "the scene did not move between 1 s and 1.5 s"
file "$work/end.png" | grep -q "720 x 400" || fail "not back in text mode at the end: $(file "$work/end.png")"

# Without ESC the run goes on until the time limit.
"$program" --headless --run-for 1s >/dev/null 2>&1 || fail "a run ended by the time limit failed"

exit $((failures > 0))

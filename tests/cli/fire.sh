#!/usr/bin/env bash
# The fire example, a DOS program ported on the old headers, as a user runs it headless: its own
# INT 9 handler sees ESC's make code, and it stops at once, back in text mode.
set -u
build=$1
program="$build/fire"
if [[ ! -x "$program" ]]; then
  echo "fire was not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$program" --headless --keys esc@2s --snapshot 1s="$work/a.png" --snapshot 1.5s="$work/b.png" \
    --png "$work/end.png" >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 0 ]] || fail "the run exited $status: $(cat "$work/err")"
[[ -s "$work/err" ]] && fail "it said something on standard error: $(cat "$work/err")"
# One frame a retrace at 70.086 Hz for the 2 s up to ESC.
grep -Eq '^fire: 1(39|40|41) frames$' "$work/out" || fail "the frames shown: $(cat "$work/out")"
cmp -s "$work/a.png" "$work/b.png" && fail "the flames did not move between 1 s and 1.5 s"
file "$work/end.png" | grep -q "720 x 400" || fail "not back in text mode at the end: $(file "$work/end.png")"
/usr/bin/python3 - "$work/a.png" <<'PY' || fail "the picture is not a fire"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
assert image.size == (320, 200) and image.mode == 'P', (image.size, image.mode)
top = [image.getpixel((x, y)) for y in range(0, 100) for x in range(320)]
bottom = [image.getpixel((x, y)) for y in range(190, 200) for x in range(320)]
assert max(top) == 0, 'the top half is not black'
assert sum(bottom) / len(bottom) > 64 and max(bottom) > 192, 'the embers are not hot'
# Register 64 is full red on the fire's palette, 192 white.
palette = image.getpalette()
assert palette[64 * 3:64 * 3 + 3] == [255, 0, 0], palette[64 * 3:64 * 3 + 3]
assert palette[192 * 3:192 * 3 + 3] == [255, 255, 255], palette[192 * 3:192 * 3 + 3]
PY

# A program that never ends runs as long as --run-for says, past the ten minutes of the default,
# with its last frame there; --to alone ends it at its own moment.
"$program" --headless --frame-hashes "$work/long.txt" --run-for 1200s >/dev/null 2>"$work/err"; status=$?
[[ $status -eq 0 ]] || fail "a 1200 s run exited $status: $(cat "$work/err")"
grep -qx "fire: stopped after 1200.0 s of emulated time (--run-for)" "$work/err" || fail "the 1200 s stop: $(cat "$work/err")"
last=$(tail -1 "$work/long.txt" | cut -d' ' -f2)
awk -v t="$last" 'BEGIN { exit !(t > 1199.9 && t < 1200) }' || fail "the 1200 s run's last frame is at $last s"
"$program" --headless --frame-hashes "$work/to.txt" --to 700s >/dev/null 2>"$work/err"; status=$?
[[ $status -eq 0 && ! -s "$work/err" ]] || fail "a run --to 700s: exit $status, $(cat "$work/err")"
last=$(tail -1 "$work/to.txt" | cut -d' ' -f2)
awk -v t="$last" 'BEGIN { exit !(t > 699.9 && t < 700) }' || fail "the run --to 700s ends at $last s"

exit $((failures > 0))

#!/usr/bin/env bash
# pcxview as a user runs it: a picture shown headless and saved as PNG with the file's colours;
# a missing, a foreign and a damaged file each end with a message and exit status 1.
set -euo pipefail
build=$1
source=$2
viewer="$build/pcxview"
fixture="$source/tests/data/pcx/runs_cross_rows.pcx"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "pcxview test: $*" >&2; exit 1; }
command -v pcxtoppm >/dev/null || fail "pcxtoppm is missing: install the Debian package netpbm (scripts/setup.sh --test)"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || fail "Pillow is missing: install the Debian package python3-pil"

# FILE among the options, before the value of one.
"$viewer" --headless --keys esc@0.5s "$fixture" --png "$scratch/shown.png" || fail "showing the fixture failed"
pcxtoppm "$fixture" > "$scratch/reference.ppm" 2>/dev/null
/usr/bin/python3 - "$scratch/shown.png" "$scratch/reference.ppm" <<'PY' || fail "the PNG does not show the picture's colours"
import sys
from PIL import Image
shown = Image.open(sys.argv[1]).convert("RGB")
reference = Image.open(sys.argv[2]).convert("RGB")
assert shown.size == (320, 200), shown.size
# The DAC keeps six bits a component: compare at that depth.
six = lambda image: [tuple(c >> 2 for c in p) for p in image.getdata()]
bad = sum(a != b for a, b in zip(six(shown), six(reference)))
assert bad == 0, f"{bad} pixels differ"
PY

expect_failure() {
  local what=$1 pattern=$2
  shift 2
  local status=0
  "$viewer" --headless --keys esc@0.1s "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  [[ $status -eq 1 ]] || fail "$what: exit status $status, not 1"
  grep -q -- "$pattern" "$scratch/err" || fail "$what: no message matching '$pattern' in: $(cat "$scratch/err")"
}
expect_failure "a missing file" "cannot open $scratch/no such.pcx" "$scratch/no such.pcx"
grep -qF "PCX SYSTEM - Couldn't find file: $scratch/no such.pcx" "$scratch/out" || fail "the library's message is missing"
cp "$scratch/reference.ppm" "$scratch/foreign.pcx"
expect_failure "a file of another format" "is not a 320 x 200 PCX picture" "$scratch/foreign.pcx"
head -c 1500 "$fixture" > "$scratch/cut.pcx"
expect_failure "a truncated file" "is damaged" "$scratch/cut.pcx"

status=0
"$viewer" --headless 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "no file: exit status $status, not 2"
echo "pcxview test: passed"

#!/usr/bin/env bash
# pcxview as a user runs it: a picture shown headless and saved as PNG with the file's colours;
# a missing file, a directory, a FIFO, a foreign and a damaged file each end with a message and
# exit status 1; a sound picture whose last run writes the byte after the pixels, and a doubtful
# one (shown with a warning), are shown; two files are bad usage.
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
expect_failure "a missing file" "cannot open $scratch/no such.pcx: No such file or directory" "$scratch/no such.pcx"
expect_failure "a directory" "cannot open $scratch: it is a directory" "$scratch"
mkfifo "$scratch/fifo"
# A FIFO nobody writes to would block the open: it is refused at once.
timeout 20 "$viewer" --headless --keys esc@0.1s "$scratch/fifo" 2>"$scratch/err" && fail "a FIFO was shown"
grep -q "cannot open $scratch/fifo: not a regular file" "$scratch/err" || fail "a FIFO: $(cat "$scratch/err")"
cp "$scratch/reference.ppm" "$scratch/foreign.pcx"
expect_failure "a file of another format" "is not a 320 x 200 PCX picture" "$scratch/foreign.pcx"
head -c 1500 "$fixture" > "$scratch/cut.pcx"
expect_failure "a truncated file" "is damaged" "$scratch/cut.pcx"

# Pictures that are sound, or only doubtful, are shown: a last run one pixel long (it writes the
# byte after the pixels and the marker is never read), and extra bytes before the marker.
/usr/bin/python3 - "$fixture" "$scratch" <<'PY'
import sys
standard = open(sys.argv[1], "rb").read()
header, palette = standard[:128], standard[-768:]
open(sys.argv[2] + "/one_long.pcx", "wb").write(header + b"\x01" * 63999 + b"\xc2\x05\x0c" + palette)
open(sys.argv[2] + "/gap.pcx", "wb").write(standard[:-769] + b"\x00" * 5 + standard[-769:])
PY
"$viewer" --headless --keys esc@0.1s "$scratch/one_long.pcx" 2>"$scratch/err" || fail "a last run one pixel long was refused: $(cat "$scratch/err")"
[[ ! -s "$scratch/err" ]] || fail "a last run one pixel long: $(cat "$scratch/err")"
"$viewer" --headless --keys esc@0.1s "$scratch/gap.pcx" 2>"$scratch/err" || fail "a doubtful picture was refused: $(cat "$scratch/err")"
grep -q "warning: $scratch/gap.pcx: its pixel data ends 5 bytes before its palette" "$scratch/err" \
  || fail "a doubtful picture: no warning in: $(cat "$scratch/err")"

status=0
"$viewer" --headless 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "no file: exit status $status, not 2"
status=0
"$viewer" --headless "$fixture" "$scratch/gap.pcx" 2>"$scratch/err" || status=$?
[[ $status -eq 2 ]] || fail "two files: exit status $status, not 2"
grep -q "shows one picture at a time; $scratch/gap.pcx is a second FILE" "$scratch/err" || fail "two files: $(cat "$scratch/err")"
echo "pcxview test: passed"

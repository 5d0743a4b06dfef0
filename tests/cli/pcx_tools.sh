#!/usr/bin/env bash
# pcxview and pcxload as a user runs them. pcxview shows a picture headless, saved as PNG with the
# file's colours. For both tools: a missing file, a directory, a FIFO, a foreign and a damaged
# file each end with a message and exit status 1; a sound picture whose last run writes the byte
# after the pixels is taken without a word, a doubtful one with a warning; usage errors are 2.
set -euo pipefail
build=$1
source=$2
fixture="$source/tests/data/pcx/runs_cross_rows.pcx"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "pcx tools test: $*" >&2; exit 1; }
command -v pcxtoppm >/dev/null || fail "pcxtoppm is missing: install the Debian package netpbm (scripts/setup.sh --test)"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || fail "Pillow is missing: install the Debian package python3-pil"

# expect STATUS TOOL ARG...: runs the tool (pcxview headless, ESC soon) with a generous bound;
# its output lands in $scratch/out and $scratch/err.
expect() {
  local want=$1 tool=$2
  shift 2
  local command=("$build/$tool")
  [[ $tool == pcxview ]] && command+=(--headless --keys esc@0.1s)
  local status=0
  timeout 60 "${command[@]}" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  [[ $status -eq $want ]] || fail "$tool $*: exit status $status, not $want: $(cat "$scratch/err")"
}
said() { grep -qF -- "$1" "$scratch/err" || fail "no '$1' in: $(cat "$scratch/err")"; }
quiet() { [[ ! -s "$scratch/err" ]] || fail "unexpected message: $(cat "$scratch/err")"; }

# FILE among the options, before the value of one.
"$build/pcxview" --headless --keys esc@0.5s "$fixture" --png "$scratch/shown.png" || fail "showing the fixture failed"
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

/usr/bin/python3 - "$fixture" "$scratch" <<'PY'
import sys
standard = open(sys.argv[1], "rb").read()
header, palette = standard[:128], standard[-768:]
# The last run stops one pixel long: it writes the byte after the pixels; the marker goes unread.
open(sys.argv[2] + "/one_long.pcx", "wb").write(header + b"\x01" * 63999 + b"\xc2\x05\x0c" + palette)
open(sys.argv[2] + "/gap.pcx", "wb").write(standard[:-769] + b"\x00" * 5 + standard[-769:])
open(sys.argv[2] + "/no_palette.pcx", "wb").write(header + b"\x02" * 64001)
open(sys.argv[2] + "/zero_runs.pcx", "wb").write(header + b"\xc0\x00" * 100000 + palette)
PY
head -c 1500 "$fixture" > "$scratch/cut.pcx"
cp "$scratch/reference.ppm" "$scratch/foreign.pcx"
mkfifo "$scratch/fifo"  # nobody writes to it: opening it would block, so it is refused at once

for tool in pcxview pcxload; do
  expect 0 $tool "$scratch/one_long.pcx"
  quiet
  expect 0 $tool "$scratch/gap.pcx"
  said "$tool: warning: $scratch/gap.pcx: its pixel data ends 5 bytes before its palette"
  expect 1 $tool "$scratch/no such.pcx"
  said "$tool: cannot open $scratch/no such.pcx: No such file or directory"
  expect 1 $tool "$scratch"
  said "$tool: cannot open $scratch: it is a directory"
  expect 1 $tool "$scratch/fifo"
  said "$tool: cannot open $scratch/fifo: not a regular file"
  expect 1 $tool "$scratch/foreign.pcx"
  said "$tool: $scratch/foreign.pcx is not a 320 x 200 PCX picture"
  expect 1 $tool "$scratch/cut.pcx"
  said "$tool: $scratch/cut.pcx is damaged: the file ends before its 320 x 200 pixels do"
  expect 1 $tool "$scratch/no_palette.pcx"
  said "$tool: $scratch/no_palette.pcx is damaged: its pixel data runs on into the palette"
  expect 1 $tool "$scratch/zero_runs.pcx"
  said "is damaged"
  expect 2 $tool
  expect 0 $tool --help
  grep -q "^Usage: $tool" "$scratch/out" || fail "$tool --help printed no usage on standard output"
  wide=$(awk 'length > 80' "$scratch/out")
  [[ -z $wide ]] || fail "$tool --help runs past 80 columns: $wide"
  # Help that cannot be written is a failure, said on standard error.
  if [[ -c "$scratch/full" ]] || mknod "$scratch/full" c 1 7 2>/dev/null; then
    status=0; "$build/$tool" --help >"$scratch/full" 2>"$scratch/err" || status=$?
    [[ $status -eq 1 ]] || fail "$tool --help onto a full device: exit $status"
    said "$tool: cannot write the help to standard output: No space left on device"
  fi
  status=0; "$build/$tool" --version >&- 2>"$scratch/err" || status=$?
  [[ $status -eq 1 ]] || fail "$tool --version onto a closed descriptor: exit $status"
  expect 2 $tool --bogus "$scratch/one_long.pcx"
  said "$tool: unknown option '--bogus'"
done

# pcxview never replaces its own picture, by its name or another way to it.
cp "$fixture" "$scratch/own.pcx"
ln -s own.pcx "$scratch/link.pcx"
for output in "--png $scratch/own.pcx" "--png $scratch/link.pcx" "--snapshot 0.05s=$scratch/./own.pcx"; do
  expect 2 pcxview $output "$scratch/own.pcx"
  said "names the file the program reads, '$scratch/own.pcx'"
  cmp -s "$fixture" "$scratch/own.pcx" || fail "pcxview $output own.pcx changed its input"
done

expect 2 pcxview "$fixture" "$scratch/gap.pcx"
said "pcxview: shows one picture at a time; $scratch/gap.pcx is a second FILE"
expect 0 pcxload "$fixture" "$scratch/one_long.pcx"
quiet
expect 1 pcxload "$fixture" "$scratch/cut.pcx" /dev/zero -- -x
said "pcxload: cannot open /dev/zero: not a regular file"
said "pcxload: cannot open -x: No such file or directory"
echo "pcx tools test: passed"

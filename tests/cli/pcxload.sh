#!/usr/bin/env bash
# pcxload as a user runs it: usage and --help, a verdict for each file (sound, doubtful with a
# warning, damaged, not a regular file, missing with the reason) and the exit status they make.
set -euo pipefail
build=$1
source=$2
loader="$build/pcxload"
fixture="$source/tests/data/pcx/runs_cross_rows.pcx"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "pcxload test: $*" >&2; exit 1; }
# Runs pcxload with the arguments given after the expected status; its stderr lands in $scratch/err.
expect() {
  local want=$1
  shift
  local status=0
  timeout 20 "$loader" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  [[ $status -eq $want ]] || fail "pcxload $*: exit status $status, not $want: $(cat "$scratch/err")"
}
said() { grep -qF -- "$1" "$scratch/err" || fail "no '$1' in: $(cat "$scratch/err")"; }

expect 0 --help
grep -q '^Usage: pcxload FILE' "$scratch/out" || fail "--help printed no usage on standard output"
expect 2
said "Usage: pcxload FILE"
expect 1 -- -x
said "pcxload: cannot open -x: No such file or directory"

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

expect 0 "$fixture" "$scratch/one_long.pcx"
[[ ! -s "$scratch/err" ]] || fail "sound pictures got a message: $(cat "$scratch/err")"
expect 0 "$scratch/gap.pcx"
said "pcxload: warning: $scratch/gap.pcx: its pixel data ends 5 bytes before its palette"
expect 1 "$scratch/no_palette.pcx"
said "pcxload: $scratch/no_palette.pcx is damaged: its pixel data runs on into the palette"
head -c 1500 "$fixture" > "$scratch/cut.pcx"
expect 1 "$scratch/cut.pcx"
said "pcxload: $scratch/cut.pcx is damaged: the file ends before its 320 x 200 pixels do"
expect 1 "$scratch/zero_runs.pcx"
said "is damaged"

mkfifo "$scratch/fifo"
expect 1 "$scratch/fifo" "$fixture" "$scratch/missing.pcx" "$scratch"
said "pcxload: cannot open $scratch/fifo: not a regular file"
said "pcxload: cannot open $scratch/missing.pcx: No such file or directory"
said "pcxload: cannot open $scratch: it is a directory"
expect 1 /dev/zero
said "not a regular file"
echo "pcxload test: passed"

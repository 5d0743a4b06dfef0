#!/usr/bin/env bash
# Whole runs of the demo kept frame by frame: `orbilo --headless --frame-hashes` played through
# and with ESC in each stage must give, line for line, the frame hash files whose SHA-256 is kept
# in tests/golden/runs.txt (NAME KEYS SHA256; KEYS "-" for none). tests/golden/update.sh makes it.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "golden runs: $*" >&2; exit 1; }

runs="$source/tests/golden/runs.txt"
[[ -s $runs ]] || fail "cannot read $runs"
count=0
while read -r name keys kept; do
  [[ -z $name || $name == \#* ]] && continue
  args=(--headless --frame-hashes "$work/$name.txt")
  [[ $keys != - ]] && args+=(--keys "$keys")
  "$build/orbilo" "${args[@]}" >/dev/null 2>"$work/$name.err" || fail "$name: orbilo failed: $(cat "$work/$name.err")"
  now=$(sha256sum "$work/$name.txt" | cut -d' ' -f1)
  [[ $now == "$kept" ]] || fail "$name (keys $keys): the frames changed; $(wc -l <"$work/$name.txt") frames, SHA-256 $now, kept $kept"
  count=$((count + 1))
done <"$runs"
[[ $count -gt 0 ]] || fail "no runs listed in $runs"
echo "golden runs: $count runs frame for frame as kept"

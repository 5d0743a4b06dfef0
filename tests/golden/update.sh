#!/usr/bin/env bash
# Makes the golden frames again from a headless run of the demo: golden.txt with the frame hash
# line of each frame listed in frames.txt, and NAME.png with its picture (indexed for the
# 256-colour modes); and runs.txt again, the SHA-256 of each listed run's frame hash file. Look
# at every PNG before committing it.
#   tests/golden/update.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: update.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/frames"
"$build/orbilo" --headless --frame-hashes "$work/hashes.txt" --record "$work/frames/f%06d.png" >/dev/null

: >"$work/golden.txt"
grep -v '^#' "$here/frames.txt" | while read -r frame name _; do
    [ -n "$frame" ] || continue
    line=$(awk -v f="$frame" '$1 == f' "$work/hashes.txt")
    [ -n "$line" ] || { echo "update.sh: frame $frame ($name) is past the end of the run" >&2; exit 1; }
    echo "$line" >>"$work/golden.txt"
    cp "$work/frames/$(printf 'f%06d.png' "$frame")" "$here/$name.png"
    echo "$line  $name"
done
mv "$work/golden.txt" "$here/golden.txt"

# The whole runs: the names and keys stay, the hashes are made again.
grep '^#' "$here/runs.txt" >"$work/runs.txt"
grep -v '^#' "$here/runs.txt" | while read -r name keys _; do
    [ -n "$name" ] || continue
    args=(--headless --frame-hashes "$work/run.txt")
    [ "$keys" = - ] || args+=(--keys "$keys")
    "$build/orbilo" "${args[@]}" >/dev/null
    echo "$name $keys $(sha256sum "$work/run.txt" | cut -d' ' -f1)" | tee -a "$work/runs.txt"
done
mv "$work/runs.txt" "$here/runs.txt"

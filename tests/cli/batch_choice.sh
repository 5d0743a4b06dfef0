#!/usr/bin/env bash
# The batch choice of front end: a program on it carries neither wing. pcxload needs none of the
# wings' shared libraries, and a program with a front end built on it (tests/batch/batch_probe)
# runs on the bare machine with the PC's options, and refuses each window or recording option
# with a message and exit status 2, writing nothing.
set -euo pipefail
build=$1
probe="$build/tests/batch_probe"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "batch choice test: $*" >&2; exit 1; }

needed=$(readelf -d "$build/pcxload" | grep NEEDED || true)
for wing in libSDL2 libX11 libpng libgif libcrypto; do
  grep -q "$wing" <<<"$needed" && fail "pcxload needs $wing: $needed"
done

# expect STATUS ARG...: runs the probe with a generous bound; its messages land in $scratch/err.
expect() {
  local want=$1
  shift
  local status=0
  timeout 60 "$probe" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  [[ $status -eq $want ]] || fail "batch_probe $*: exit status $status, not $want: $(cat "$scratch/err")"
}

expect 3 3
expect 0 --headless --run-for 1s --start-time 08:00 --keys esc@0.5s 0
for option in "--png $scratch/end.png" "--snapshot 1s=$scratch/shot.png" "--record $scratch/run.gif" \
              "--frame-hashes $scratch/hashes" "--scale 2" "--fullscreen" "--stats" "--speed 2" \
              "--speed=1" "--start-at 0s" "--side-view" "--filter smooth" "--square-pixels" "--border" "--to 2s" \
              "--from 0s"; do
  # shellcheck disable=SC2086  # the option and its value as two words
  expect 2 $option 0
  name=${option%% *}
  name=${name%%=*}
  grep -qF -- "$name: this program runs without a window and records nothing" "$scratch/err" ||
    fail "no refusal of $name in: $(cat "$scratch/err")"
done
for written in "$scratch"/*; do
  [[ $written == "$scratch/out" || $written == "$scratch/err" ]] || fail "a refused run wrote $written"
done
echo "batch choice test: passed"

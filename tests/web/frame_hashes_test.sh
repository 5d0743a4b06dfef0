#!/usr/bin/env bash
# The WebAssembly module under Node against the native build: the same frames, byte for byte, in
# the frame hash files of the whole demo, of ESC runs and of examples that use the rest of the
# library (sprites, layers, the double buffer, mode Z), the same audio hash lines, and the same
# console text.
#   tests/web/frame_hashes_test.sh NATIVE_BUILD_DIR SITE_DIR SCRATCH_DIR
set -uo pipefail
native=$1 site=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
run_node=$here/../../host/web/run_node.js
passed=0 failed=0

pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }

same_run() {
  local what=$1 program=$2
  shift 2
  local n=$scratch/native-$program.txt w=$scratch/web-$program.txt
  "$native/$program" --headless "$@" --frame-hashes "$n" >"$n.out" 2>"$n.err"
  node "$run_node" "$site/$program.js" "$@" --frame-hashes "$w" >"$w.out" 2>"$w.err"
  local status=$?
  if [[ $status -ne 0 ]]; then
    fail "$what: the module exited $status: $(head -c 300 "$w.err")"
  elif ! cmp -s "$n" "$w"; then
    fail "$what: the frame hashes differ from $(cmp "$n" "$w" | grep -o 'line [0-9]*')"
  elif ! cmp -s "$n.out" "$w.out"; then
    fail "$what: the console text differs"
  else
    pass "$what: $(wc -l <"$w") frames, the same as the native build's"
  fi
}

same_run "the whole demo" orbilo
same_run "ESC during the ellipse" orbilo --keys esc@1s
same_run "ESC during the wave curves" orbilo --keys esc@14s
same_run "sprites over scrolling layers" sprites_layers --run-for 10s --keys esc@9s
same_run "double-buffered frames" double_buffer_frames --run-for 10s --keys esc@9s
same_run "mode Z pages" modez_pages --run-for 10s --keys esc@9s

# The sound too: the same audio hash lines (the demo's speaker is silent, so this holds the
# lines' frames, moments and sample counts to the native build's).
"$native/orbilo" --headless --run-for 3s --audio-hashes "$scratch/native-sound.txt" >/dev/null 2>&1
node "$run_node" "$site/orbilo.js" --run-for 3s --audio-hashes "$scratch/web-sound.txt" >/dev/null 2>&1
if [[ -s "$scratch/web-sound.txt" ]] && cmp -s "$scratch/native-sound.txt" "$scratch/web-sound.txt"; then
  pass "--audio-hashes under Node: the native build's $(wc -l <"$scratch/web-sound.txt") lines"
else
  fail "--audio-hashes under Node differ from the native build's"
fi

# The module's own files are the native rules too: a PNG at the end, indexed, the same picture.
node "$run_node" "$site/orbilo.js" --keys esc@1s --png "$scratch/web-end.png" >/dev/null 2>&1
"$native/orbilo" --headless --keys esc@1s --png "$scratch/native-end.png" >/dev/null 2>&1
if cmp -s <(pngtopnm "$scratch/web-end.png" 2>/dev/null) <(pngtopnm "$scratch/native-end.png" 2>/dev/null) &&
   [[ -s "$scratch/web-end.png" ]]; then
  pass "--png under Node writes the native build's picture"
else
  fail "--png under Node does not write the native build's picture"
fi

# Bad options end as they do natively: one line naming the option, and status 2.
node "$run_node" "$site/orbilo.js" --keys 'esc@soon' >/dev/null 2>"$scratch/bad.err"
status=$?
if [[ $status -eq 2 ]] && grep -q -- "--keys" "$scratch/bad.err"; then
  pass "a bad option ends with status 2 and names the option"
else
  fail "a bad option gave status $status: $(cat "$scratch/bad.err")"
fi

# Failures to write are failures under Node too, and messages name paths as they were typed.
expect_failure() { # WHAT STATUS-OF-THE-MODULE
  if [[ $2 -ne 0 ]]; then pass "$1: exit $2"; else fail "$1: exit 0"; fi
}
node "$run_node" "$site/orbilo.js" --keys esc@0s --snapshot 100s="$scratch/late.png" --png "$scratch/late-end.png" \
  >/dev/null 2>&1
expect_failure "a snapshot never taken, after a PNG the host compressed" $?
node "$run_node" "$site/orbilo.js" --keys esc@0s --frame-hashes - >&- 2>/dev/null
expect_failure "frame hashes onto a closed standard output" $?
# Longer than a pipe holds, so that the writer meets the closed end whatever the timing.
node "$run_node" "$site/orbilo.js" --run-for 30s --frame-hashes - 2>/dev/null | head -c 1 >/dev/null
expect_failure "frame hashes into a pipe closed early" "${PIPESTATUS[0]}"
if mknod "$scratch/full" c 1 7 2>/dev/null; then
  node "$run_node" "$site/orbilo.js" --keys esc@0s --png - >"$scratch/full" 2>/dev/null
  expect_failure "a PNG onto a full device" $?
fi
node "$run_node" "$site/orbilo.js" --keys esc@0s --png "$scratch/no/such.png" >/dev/null 2>"$scratch/path.err"
if grep -qx "orbilo: png: cannot write $scratch/no/such.png: No such file or directory" "$scratch/path.err"; then
  pass "a message names the path as typed"
else
  fail "a message names the path as: $(cat "$scratch/path.err")"
fi

# A damaged module is a failure with a message, not a run that silently never starts.
cp "$site/orbilo.js" "$scratch/damaged.js"
head -c 100000 "$site/orbilo.wasm" >"$scratch/damaged.wasm"
node "$run_node" "$scratch/damaged.js" --run-for 1s >/dev/null 2>"$scratch/damaged.err"
status=$?
if [[ $status -eq 1 ]] && grep -q "cannot load the module" "$scratch/damaged.err"; then
  pass "a damaged module ends with status 1 and says so"
else
  fail "a damaged module gave status $status: $(head -c 300 "$scratch/damaged.err")"
fi

echo "frame hashes: $passed passed, $failed failed"
[[ $failed -eq 0 ]]

#!/usr/bin/env bash
# The demo's GIF module under Node against the native build: the same --record GIF, byte for
# byte, for a stretch from the start, a larger scale, a key that ends the demo and a span with
# --from/--to; and each module refuses the video it does not write, with status 2.
#   tests/web/gif_test.sh NATIVE_BUILD_DIR SITE_DIR SCRATCH_DIR
set -uo pipefail
native=$1 site=$2 scratch=$3
run_node=$(cd "$(dirname "$0")" && pwd)/../../host/web/run_node.js
passed=0 failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }

if [[ ! -f $site/orbilo_gif.js ]]; then
  fail "the site has no GIF module (orbilo_gif.js): giflib's sources were not found (scripts/giflib_source.sh)"
  echo "gif: $passed passed, $failed failed"
  exit 1
fi

cases=(
  "--run-for 3s"
  "--scale 2 --run-for 6s"
  "--keys esc@1.5s"
  "--from 30s --to 33s"
)
for options in "${cases[@]}"; do
  read -ra args <<<"$options"
  n=$scratch/native.gif w=$scratch/web.gif
  rm -f "$n" "$w"
  "$native/orbilo" --record "$n" "${args[@]}" >/dev/null 2>"$n.err"
  node "$run_node" "$site/orbilo_gif.js" --record "$w" "${args[@]}" >/dev/null 2>"$w.err"
  status=$?
  if [[ $status -ne 0 ]]; then
    fail "GIF $options: the module exited $status: $(head -c 300 "$w.err")"
  elif [[ ! -s $n ]] || ! cmp -s "$n" "$w"; then
    fail "GIF $options: the module's GIF differs from the native one ($(stat -c %s "$n" "$w" 2>/dev/null | tr '\n' ' ')bytes)"
  else
    pass "GIF $options: $(stat -c %s "$w") bytes, the same as the native build's"
  fi
done

refused() {
  local what=$1 module=$2 file=$3 expected=$4
  node "$run_node" "$site/$module.js" --record "$scratch/$file" --run-for 1s >/dev/null 2>"$scratch/refused.err"
  local status=$?
  if [[ $status -eq 2 ]] && grep -q "$expected" "$scratch/refused.err" && [[ ! -e $scratch/$file ]]; then
    pass "$what"
  else
    fail "$what: status $status, $(head -c 300 "$scratch/refused.err")"
  fi
}
refused "the GIF module refuses a video that is not a GIF" orbilo_gif refused.y4m "writes GIF files"
refused "the page's module records no video" orbilo refused.gif "recorded by the native build"

echo "gif: $passed passed, $failed failed"
[[ $failed -eq 0 ]]

#!/usr/bin/env bash
# The web part of the test command: builds the page (scripts/web.sh), checks the size budget, and
# runs the WebAssembly module against the native build under Node and the page in Debian's
# headless Chromium. Skipped, in one line that says why, where emscripten or Chromium is not
# installed (scripts/setup.sh --test installs them where it can).
#   tests/web/run.sh NATIVE_BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/../.."
native=$1

for need in emcc:emscripten node:nodejs chromium:chromium; do
  if ! command -v "${need%%:*}" >/dev/null 2>&1; then
    echo "web: SKIPPED: ${need#*:} is not installed here, so the web build and its tests cannot run"
    exit 0
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0
result() {
  if [[ $1 -eq 0 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "web: FAILED: $2"; fi
}

scripts/web.sh || { echo "web: FAILED: the page does not build"; echo "web: 0 passed, 1 failed"; exit 1; }
site=build-web/site

# The budget of one program in the browser: its module and its script, uncompressed (the
# speaker's samples, the page's sound and the audio hashes took some 25 KB of it, every key of the
# keyboard in --keys some 17 KB).
# The GIF module is fetched only when a GIF is asked for, and carries giflib and the recorder
# beside the machine: it has a budget of its own.
for wasm in "$site"/*.wasm; do
  name=$(basename "$wasm" .wasm)
  budget_kb=730
  [[ $name == *_gif ]] && budget_kb=760
  size=$(( $(stat -c %s "$wasm") + $(stat -c %s "$site/$name.js") ))
  [[ $size -lt $((budget_kb * 1024)) ]]
  result $? "$name: module and script take $size bytes, over $budget_kb KB"
done

node tests/web/page_time_test.mjs
result $? "the page reads or writes times and links wrongly"

tests/web/frame_hashes_test.sh "$native" "$site" "$scratch"
result $? "the module under Node does not make the native build's frames"

tests/web/gif_test.sh "$native" "$site" "$scratch"
result $? "the GIF module under Node does not write the native build's GIF"

# Ported DOS programs on sites of their own: an example through the page's script, and a DOS C
# program of the corpus as the compiler driver's --web builds it.
programs=()
host/web/web_site.sh fire "$scratch/fire-site" examples/fire.cpp --title Fire >"$scratch/fire-site.log" 2>&1
result $? "a ported program's site does not build: $(tail -5 "$scratch/fire-site.log")"
programs+=("Fire=$scratch/fire-site=$native/fire")
if [[ -x $native/tools/orbilo-cc/orbilo-cc ]]; then
  "$native/tools/orbilo-cc/orbilo-cc" --web tests/corpus/plasma.c -o "$scratch/plasma-site" >"$scratch/plasma-site.log" 2>&1
  result $? "orbilo-cc --web does not build plasma.c: $(tail -5 "$scratch/plasma-site.log")"
  # A program that sounds: its samples in the page are the native build's, hash for hash (the
  # tune also passes string literals as char *, as DOS C did).
  "$native/tools/orbilo-cc/orbilo-cc" --web tests/corpus/tune.c -o "$scratch/tune-site" >"$scratch/tune-site.log" 2>&1 &&
    "$native/tests/corpus/corpus_tune" --headless --audio-hashes "$scratch/tune-native.txt" >/dev/null &&
    node host/web/run_node.js "$scratch/tune-site/tune.js" --audio-hashes "$scratch/tune-web.txt" >/dev/null &&
    cmp -s "$scratch/tune-native.txt" "$scratch/tune-web.txt"
  result $? "the tune's sound under Node is not the native build's: $(tail -5 "$scratch/tune-site.log")"
  programs+=("plasma=$scratch/plasma-site=$native/tests/corpus/corpus_plasma")
  # Programs that read the keys and the mouse, for the page's input and its replays.
  for input in keys=key_echo mouse=mouse_draw; do
    "$native/tools/orbilo-cc/orbilo-cc" --web "tests/corpus/${input#*=}.c" -o "$scratch/${input#*=}-site" \
      >"$scratch/${input#*=}-site.log" 2>&1
    result $? "orbilo-cc --web does not build ${input#*=}.c: $(tail -5 "$scratch/${input#*=}-site.log")"
    programs+=("input:${input%%=*}=$scratch/${input#*=}-site")
  done
fi

# playwright-core from the lock file; it drives the installed Chromium and downloads no browser.
if (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null); then
  node tests/web/browser_test.js "$site" "$native" "$scratch" "${programs[@]}"
  result $? "the page in Chromium"
else
  result 1 "npm ci could not install playwright-core"
fi

echo "web: $passed passed, $failed failed"
[[ $failed -eq 0 ]]

#!/usr/bin/env bash
# Installs what is missing and builds the page: build-web/site/ holds index.html, its script and,
# for each program, its module (NAME.js and NAME.wasm), for any static file server to serve.
#   scripts/web.sh            build, and print the size of each program's module and script
#   scripts/web.sh --serve    build, then serve the site on a loopback port and print the address
set -euo pipefail
cd "$(dirname "$0")/.."

serve=false
case "${1:-}" in
  "") ;;
  --serve) serve=true ;;
  -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web: unknown option '$1' (use --serve, or nothing)" >&2; exit 2 ;;
esac

scripts/setup.sh --web

# Debian's emscripten finds its own JavaScript packages (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
cmake --build build-web -j "$(nproc)"

site=build-web/site
for wasm in "$site"/*.wasm; do
  name=$(basename "$wasm" .wasm)
  raw=$(( $(stat -c %s "$wasm") + $(stat -c %s "$site/$name.js") ))
  gzipped=$(( $(gzip -9 -c "$wasm" | wc -c) + $(gzip -9 -c "$site/$name.js" | wc -c) ))
  printf 'web: %-22s %4d KB (%d KB gzipped)\n' "$name" $(( raw / 1024 )) $(( gzipped / 1024 ))
done
echo "web: built $site/ (open index.html through a web server; ?program=NAME picks a program)"

if $serve; then
  exec node host/web/serve.js "$site" "${PORT:-8000}"
fi

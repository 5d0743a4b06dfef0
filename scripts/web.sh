#!/usr/bin/env bash
# Installs what is missing and builds the page: build-web/site/ holds index.html, its scripts and,
# for each program, its module (NAME.js and NAME.wasm), each file with a gzip and a brotli copy
# beside it (FILE.gz, FILE.br), for any static file server to serve.
#   scripts/web.sh            build, and print what each program's page loads, raw and compressed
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
# The local server's package (send), from its lock file.
if ! (cd host/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null); then
  echo "web: npm ci could not install the local server's package (host/web/package-lock.json)" >&2
  $serve && exit 1
fi

# Debian's emscripten finds its own JavaScript packages (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
# The one program a site of its own was last built for (host/web/web_site.sh) is left out.
cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORBILO_WEB_PROGRAM= >/dev/null
cmake --build build-web -j "$(nproc)"

site=build-web/site
# What a program's page loads: its module and script, and the page's own files.
page_files=("$site"/index.html "$site"/page*.js "$site"/page.css)
size_of() { local total=0 f; for f in "$@"; do total=$(( total + $(stat -c %s "$f") )); done; echo $(( total / 1024 )); }
for wasm in "$site"/*.wasm; do
  name=$(basename "$wasm" .wasm)
  files=("$wasm" "$site/$name.js" "${page_files[@]}")
  printf 'web: %-22s %4d KB (%d KB as brotli, %d KB as gzip)\n' "$name" "$(size_of "${files[@]}")" \
    "$(size_of "${files[@]/%/.br}")" "$(size_of "${files[@]/%/.gz}")"
done
echo "web: built $site/ (open index.html through a web server; ?program=NAME picks a program)"

if $serve; then
  exec node host/web/serve.js "$site" "${PORT:-8000}"
fi

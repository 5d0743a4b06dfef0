#!/usr/bin/env bash
# A site of its own for one program: the page (with the program's name, its keys and the same
# controls as the demo's) and the program built to WebAssembly, with the compressed copies, in
# OUT_DIR, for any static file server.
#   host/web/web_site.sh NAME OUT_DIR SOURCE... [--title TEXT] [--library TARGET]... [--key CODE]...
# SOURCE is C++ on the emulated PC (a ported DOS program, as the compiler driver writes it); the
# libraries default to the old headers and the library (orbilo_compat, orbilo_gfx); --key names a
# key the program reads beyond Esc, Enter, Space and the arrows, by the browser's key code (KeyY,
# F1), for the keys a touch screen shows. Builds in the project's web build, build-web/ (made as
# scripts/web.sh makes it, if it is not there), which its other programs share.
set -euo pipefail
usage() { echo "usage: web_site.sh NAME OUT_DIR SOURCE... [--title TEXT] [--library TARGET]... [--key CODE]..." >&2; exit 2; }
(($# >= 3)) || usage
name=$1 out=$2
shift 2
[[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "web_site: '$name' is not a program name (letters, digits, _)" >&2; exit 2; }
sources=() libraries=() keys=() title=$name
while (($# > 0)); do
  case $1 in
    --title) (($# >= 2)) || usage; title=$2; shift 2 ;;
    --library) (($# >= 2)) || usage; libraries+=("$2"); shift 2 ;;
    --key) (($# >= 2)) && [[ $2 =~ ^[A-Za-z0-9]+$ ]] || usage; keys+=("$2"); shift 2 ;;
    -*) usage ;;
    *) [[ -f $1 ]] || { echo "web_site: no source $1" >&2; exit 1; }; sources+=("$(realpath "$1")"); shift ;;
  esac
done
((${#sources[@]} > 0)) || usage
[[ $title != *[\'\\]* ]] || { echo "web_site: the title may not hold quotes or backslashes" >&2; exit 2; }
((${#libraries[@]} > 0)) || libraries=(orbilo_compat orbilo_gfx)
mkdir -p "$out"
out=$(realpath "$out")

root=$(cd "$(dirname "$0")/../.." && pwd)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
join() { local IFS=';'; echo "$*"; }
# The program is the web build's only for this run: a later configure of build-web must not look
# for sources that were passed here (often in a temporary folder) and are gone.
forget_program() { cmake -S "$root" -B "$root/build-web" -U 'ORBILO_WEB_PROGRAM*' >/dev/null 2>&1 || true; }
trap forget_program EXIT
# giflib's C sources give the page its GIF button (the program's GIF module); without them the
# page has none.
giflib=()
if "$root/scripts/giflib_source.sh" "$root/build-web/giflib-source"; then
  giflib=(-DORBILO_GIFLIB_SOURCE="$root/build-web/giflib-source/giflib")
else
  echo "web_site: without giflib's sources the page has no GIF button" >&2
fi
cmake -S "$root" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DORBILO_WEB_PROGRAM="$name" -DORBILO_WEB_PROGRAM_SOURCES="$(join "${sources[@]}")" \
  -DORBILO_WEB_PROGRAM_LIBRARIES="$(join "${libraries[@]}")" -DORBILO_WEB_PROGRAM_TITLE="$title" \
  -DORBILO_WEB_PROGRAM_KEYS="$(join "${keys[@]}")" -DORBILO_WEB_PROGRAM_SITE="$out" "${giflib[@]}" >/dev/null
cmake --build "$root/build-web" --target web_site -j "$(nproc)"
echo "web_site: built $out/ ($name)"

#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo: in a window when there is a display,
# headless on virtual time when there is none. Options are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The build says how far it has come: on a terminal ninja keeps its progress on one line.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "play: building orbilo in build/ (the first build takes a minute or two)" >&2
if ! cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1; then
  cat "$log" >&2
  echo "play: cmake could not configure the build (see above)" >&2
  exit 1
fi
if [[ -t 2 ]]; then
  cmake --build build -j "$(nproc)" --target orbilo >&2 || { echo "play: the build failed (see above)" >&2; exit 1; }
elif ! cmake --build build -j "$(nproc)" --target orbilo >"$log" 2>&1; then
  cat "$log" >&2
  echo "play: the build failed (see above)" >&2
  exit 1
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # Headless, the demo shows nothing but its two closing lines; say what shows more.
  hint="; to see it, record it (scripts/play.sh --record demo.mp4, or demo.gif) or save pictures (scripts/play.sh --snapshot 7s=tunnel.png)"
  for arg in "$@"; do
    case $arg in --record* | --snapshot* | --png* | --frame-hashes*) hint="" ;; esac
  done
  echo "play: no display found; playing headless on virtual time$hint" >&2
  exec build/orbilo --headless "$@"
fi
exec build/orbilo "$@"

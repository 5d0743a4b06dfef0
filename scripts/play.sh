#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo: in a window when there is a display,
# headless on virtual time when there is none. Options are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target orbilo >/dev/null

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play: no display found; playing headless on virtual time" >&2
  exec build/orbilo --headless "$@"
fi
exec build/orbilo "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo: in a window when there is a display it
# can reach, headless on virtual time when there is none. Options are passed on to the program.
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

# Questions about the program, and runs that are headless anyway, go to it as they are.
for arg in "$@"; do
  [[ $arg == -- ]] && break
  case $arg in
    -h | --help | -V | --version | --headless | --record* | --frame-hashes*) exec build/orbilo "$@" ;;
  esac
done

# Whether the display named by WAYLAND_DISPLAY or DISPLAY answers: a socket that is there, or an
# X server's TCP port that takes a connection within two seconds.
display_reachable() {
  if [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
    [[ -S $socket ]] && return 0
  fi
  [[ -n "${DISPLAY:-}" ]] || return 1
  local host=${DISPLAY%%:*} number=${DISPLAY#*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 1
  if [[ -z $host || $host == unix ]]; then
    [[ -S /tmp/.X11-unix/X$number ]]
  else
    timeout 2 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
  fi
}

if ! display_reachable; then
  # Headless, the demo shows nothing but its two closing lines; say what shows more.
  hint="; to see it, record it (scripts/play.sh --record demo.mp4, or demo.gif) or save pictures (scripts/play.sh --snapshot 7s=tunnel.png)"
  for arg in "$@"; do
    case $arg in --snapshot* | --png*) hint="" ;; esac
  done
  if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "play: the display ${WAYLAND_DISPLAY:-$DISPLAY} cannot be reached; playing headless on virtual time$hint" >&2
  else
    echo "play: no display found; playing headless on virtual time$hint" >&2
  fi
  exec build/orbilo --headless "$@"
fi
exec build/orbilo "$@"

#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, and only those missing.
#   scripts/setup.sh            what building and playing need
#   scripts/setup.sh --test     also what the test command needs (Xvfb, image tools, fuzzing)
set -euo pipefail

build_packages=(build-essential cmake ninja-build pkg-config libpng-dev libsdl2-dev libx11-dev libssl-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xdotool
               ffmpeg imagemagick netpbm python3 python3-pil python3-xlib)

wanted=("${build_packages[@]}")
if [[ "${1:-}" == "--test" ]]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: these Debian packages are missing and I cannot install them without root or sudo:" >&2
  echo "setup:   ${missing[*]}" >&2
  echo "setup: install them (apt-get install ${missing[*]}) and run this again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get update -qq >/dev/null || ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  echo "setup: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi

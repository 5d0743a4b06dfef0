#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, and only those missing.
#   scripts/setup.sh            what building and playing need
#   scripts/setup.sh --web      also what the WebAssembly build (scripts/web.sh) needs
#   scripts/setup.sh --test     also what the test command needs (Xvfb, image tools, fuzzing, and the
#                               web build with Chromium; where those cannot be installed the web tests
#                               are skipped, so that failing to install them is not an error here)
set -euo pipefail

# orbilo-cc parses DOS C sources with clang's libraries (clang 14's libclang-cpp and its headers).
build_packages=(build-essential cmake ninja-build pkg-config libpng-dev libgif-dev libsdl2-dev libx11-dev libssl-dev
                libclang-14-dev libclang-cpp14-dev llvm-14-dev libclang-common-14-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang xvfb xdotool
               ffmpeg imagemagick netpbm python3 python3-pil python3-xlib valgrind)
# Debian's emscripten needs Debian's acorn for Node; the page's tests drive Debian's Chromium.
web_packages=(emscripten node-acorn nodejs)
# npm comes with some builds of nodejs and is a package of its own in Debian's.
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
browser_packages=(chromium)

missing_of() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

# Installs the packages named; returns non-zero, having said why, when it cannot.
install_packages() {
  [[ $# -eq 0 ]] && return 0
  echo "setup: installing $*" >&2
  local as_root
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: these Debian packages are missing and I cannot install them without root or sudo:" >&2
    echo "setup:   $*" >&2
    echo "setup: install them (apt-get install $*) and run this again." >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${as_root[@]}" apt-get update -qq >/dev/null || ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null; then
    echo "setup: apt-get could not install: $*" >&2
    return 1
  fi
}

wanted=("${build_packages[@]}")
case "${1:-}" in
  --test) wanted+=("${test_packages[@]}") ;;
  --web) wanted+=("${web_packages[@]}") ;;
esac
mapfile -t missing < <(missing_of "${wanted[@]}")
install_packages "${missing[@]}" || exit 1

if [[ "${1:-}" == "--test" ]]; then
  mapfile -t missing < <(missing_of "${web_packages[@]}" "${browser_packages[@]}")
  install_packages "${missing[@]}" || echo "setup: the web tests will be skipped" >&2
fi
exit 0

#!/usr/bin/env bash
# Builds the PCX loader's fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehavior
# Sanitizer) and runs it for a bounded time. Fails when the fuzzer finds a crash, a hang, a fault
# or a picture that differs from the reference decoder's; the input that caused it is left in the
# build directory.
#   fuzz/run.sh [BUILD_DIR [SECONDS]]      defaults: build-fuzz, 60
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)
seconds=${2:-60}
for tool in clang++ ninja; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool is missing (scripts/setup.sh --test installs it)" >&2; exit 1; }
done

# A small ninja file: every library source to an object, one archive, and the target linked
# against it; ninja rebuilds what changed. Only the library (gfx/) is instrumented for coverage:
# the emulated PC's inner loops would guide the fuzzer nowhere and slow every run.
{
  echo "flags = -std=c++20 -O2 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -Wall -Wextra -Werror -I$root/platform -I$root/platform/seam -I$root/gfx -I$root/gfx/include"
  echo "rule cxx"
  echo "  command = clang++ \$flags \$coverage -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule archive"
  echo "  command = rm -f \$out && ar rcs \$out \$in"
  echo "rule link"
  echo "  command = clang++ \$flags -fsanitize=fuzzer -MMD -MF \$out.d \$in -lpthread -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  objects=()
  for src in "$root"/platform/{machine,vga,bios,dos,chips}/*.cpp "$root"/gfx/*.cpp; do
    obj="obj/$(basename "$(dirname "$src")")_$(basename "$src" .cpp).o"
    objects+=("$obj")
    echo "build $obj: cxx $src"
    [[ $src == "$root"/gfx/* ]] && echo "  coverage = -fsanitize=fuzzer-no-link"
  done
  echo "build liborbilo_fuzzed.a: archive ${objects[*]}"
  echo "build pcx_fuzz: link $root/fuzz/pcx_fuzz.cpp liborbilo_fuzzed.a"
} > "$out/build.ninja"
ninja -C "$out" -j "${JOBS:-4}" pcx_fuzz

# New inputs go to the build directory's corpus; the seeds in the tree are only read. Inputs may
# be as long as a picture whose every pixel is a run of one (128 + 128,002 bytes) and its palette,
# so all-literal pictures (64,128 bytes and more) and the loader's reading limit are tried.
mkdir -p "$out/corpus/pcx"
"$out/pcx_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=130000 -print_final_stats=1 -artifact_prefix="$out/" \
  "$out/corpus/pcx" "$root/fuzz/corpus/pcx"

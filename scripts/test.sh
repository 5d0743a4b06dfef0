#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the WebAssembly build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILO_SANITIZE=ON \
      -DORBILO_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The page: the WebAssembly build against the native one, under Node and in headless Chromium.
tests/web/run.sh build

# The PCX loader under libFuzzer (AddressSanitizer, UndefinedBehaviorSanitizer) for a minute; a
# crash, a hang or a write outside the picture's block fails the test command.
fuzz/run.sh build-fuzz 60

# Reached only when every step above passed (the script stops at the first that fails).
echo "test: all passed: the normal and sanitizer builds' tests, the web tests (or the line above on why they were skipped) and a minute of fuzzing"

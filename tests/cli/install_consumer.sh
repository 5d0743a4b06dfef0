#!/usr/bin/env bash
# Installs to a temporary prefix, then builds and runs a small program against the installed
# library: once with CMake's find_package, once with pkg-config and a plain compiler call. The
# headers are reached as <orbilo/NAME.h>, and only the public ones are installed, so none can
# stand in for a system header of the same name.
set -u
build=$1
if grep -q '^ORBILO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "install: skipped in the sanitizer build (its libraries need the sanitizer runtime)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -3 "$work/install.log")"
for f in bin/orbilo include/orbilo/libs.h include/orbilo/pc_run.h share/man/man6/orbilo.6; do
  [[ -e "$work/prefix/$f" ]] || fail "not installed: $f"
done
headers=$(cd "$work/prefix/include" && find . -type f | sort | tr '\n' ' ')
expected="./orbilo/compat/bios.h ./orbilo/compat/conio.h ./orbilo/compat/dos.h ./orbilo/compat/mem.h ./orbilo/compat/ms_ports.h \
./orbilo/compat/stdlib.h ./orbilo/compat/string.h ./orbilo/compat/time.h ./orbilo/dos.h ./orbilo/dos_arithmetic.h ./orbilo/dos_c.h ./orbilo/dos_rand.h \
./orbilo/far_ptr.h ./orbilo/libs.h ./orbilo/memory_bus.h ./orbilo/needs_cxx20.h ./orbilo/pc_run.h ./orbilo/pc_services.h \
./orbilo/regs.h "
[[ $headers == "$expected" ]] || fail "installed headers: $headers; expected only the public ones: $expected"
ls "$work/prefix"/lib*/pkgconfig/orbilo.pc >/dev/null 2>&1 || fail "no pkg-config file"
ls "$work/prefix"/lib*/orbilo/liborbilo_window.so >/dev/null 2>&1 || fail "the window's module is not installed"
# Installed as a package is: the programs and libraries without their debug information.
for f in "$work/prefix"/bin/* "$work/prefix"/lib*/liborbilo_*.a; do
  ! readelf -S --wide "$f" 2>/dev/null | grep -q '\.debug_info' || fail "installed with debug information: ${f#$work/prefix/}"
done
for page in man6/orbilo.6 man1/pcxview.1 man1/pcxload.1 man6/fire.6; do
  [[ -e "$work/prefix/share/man/$page" ]] || fail "not installed: share/man/$page"
done

mkdir -p "$work/src"
cat >"$work/src/consumer.cpp" <<'CPP'
#include <memory.h>  // the C library's, not a header of the emulated PC

#include <orbilo/libs.h>
#include <orbilo/pc_run.h>

static pcx_picture picture;

static int show(int argc, char** argv)
{
    char cleared[4];
    memset(cleared, 0, sizeof cleared);
    SGM(0x13);
    if (argc == 2 && PCX_Init(&picture) && PCX_Load(argv[1], &picture, 1))
        PCX_Show_Buffer(&picture);
    Write_Pixel(160, 100, 4, cleared[0]);
    while (!kbhit())
        Wait_For_Vertical_Retrace();
    PCX_Delete(&picture);
    return 0;
}

static const pc_program consumer = {.name = "consumer", .arguments = "FILE", .least_arguments = 1, .most_arguments = 1};

int main(int argc, char** argv) { return pc_run(argc, argv, consumer, show); }
CPP
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES CXX)
find_package(orbilo REQUIRED)
add_executable(consumer consumer.cpp)
target_link_libraries(consumer PRIVATE orbilo::orbilo)
CMAKE

# A 320 x 200 PCX picture: row r in colour r, run-length encoded, with its palette at the end.
/usr/bin/python3 - "$work/picture.pcx" <<'PY'
import struct, sys
header = struct.pack('<4B6H48sBBHH58s', 10, 5, 1, 8, 0, 0, 319, 199, 320, 200, b'', 0, 1, 320, 1, b'')
data = bytearray()
for row in range(200):
    for run in (63, 63, 63, 63, 63, 5):
        data += bytes([0xC0 | run, row])
palette = bytes(v for i in range(256) for v in (i, 255 - i, 128))
open(sys.argv[1], 'wb').write(header + data + b'\x0c' + palette)
PY

check_run() {
  local program=$1 what=$2
  "$program" "$work/picture.pcx" --headless --keys esc@1s --snapshot 0.5s="$work/$what.png" >"$work/$what.out" 2>&1 ||
    fail "$what: the consumer failed: $(cat "$work/$what.out")"
  /usr/bin/python3 - "$work/$what.png" <<'PY' || fail "$what: the picture is not what the program drew"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
assert image.size == (320, 200) and image.mode == 'P', (image.size, image.mode)
assert image.getpixel((10, 37)) == 37 and image.getpixel((160, 100)) == 4
# The picture's entry 37 is 37, 218, 128; the DAC keeps 6 bits of each: 9, 54, 32.
r, g, b = image.getpalette()[37 * 3:37 * 3 + 3]
assert (r >> 2, g >> 2, b >> 2) == (9, 54, 32), (r, g, b)
PY
}

cmake -S "$work/src" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/cmake.log" 2>&1 ||
  fail "the consumer's cmake: $(tail -5 "$work/cmake.log")"
cmake --build "$work/cmake-build" -j 4 >>"$work/cmake.log" 2>&1 || fail "the consumer's build: $(tail -5 "$work/cmake.log")"
check_run "$work/cmake-build/consumer" cmake

pc_dir=$(dirname "$(ls "$work/prefix"/lib*/pkgconfig/orbilo.pc | head -1)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs orbilo) || fail "pkg-config cannot read orbilo.pc"
c++ -std=c++20 "$work/src/consumer.cpp" $flags -o "$work/consumer-pc" 2>"$work/pc.log" || fail "pkg-config build: $(tail -5 "$work/pc.log")"
check_run "$work/consumer-pc" pkg-config
# A consumer built as C++17 is told first what it needs.
c++ -std=c++17 -c "$work/src/consumer.cpp" $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags orbilo) -o "$work/old.o" \
  2>"$work/old.log" && fail "a C++17 build of the consumer compiled"
grep -m1 'error' "$work/old.log" | grep -q "orbilo's headers need C++20" ||
  fail "a C++17 build's first error: $(grep -m1 error "$work/old.log")"

# A port on the old header names: they are found only through the compatibility folder.
cat >"$work/src/port.cpp" <<'CPP'
#include <conio.h>
#include <dos.h>
#include <stdlib.h>
#include <orbilo/pc_run.h>

void interrupt (*old_timer)(void);
volatile int ticks = 0;
void interrupt count_tick(void) { ticks++; old_timer(); }

static void port(void)
{
    union REGS regs;
    old_timer = getvect(8);
    setvect(8, count_tick);
    delay(1000);
    setvect(8, old_timer);
    regs.h.ah = 0x0F;
    int86(0x10, &regs, &regs);
    cprintf("ticks %d mode %02X random %d\r\n", ticks, regs.h.al, random(1) + random(10) / 10);
    regs.x.ax = 0x4C03;  /* back to DOS with return code 3 */
    intdos(&regs, &regs);
}

int main(int argc, char** argv) { return pc_run(argc, argv, "port", port); }
CPP
c++ -std=c++20 "$work/src/port.cpp" $flags -o "$work/port" 2>"$work/port.log" && fail "the old names were found without the compatibility folder"
compat=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=compatdir orbilo)
c++ -std=c++20 "$work/src/port.cpp" -I"$compat" $flags -o "$work/port" 2>"$work/port.log" ||
  fail "the port's build: $(tail -5 "$work/port.log")"
out=$("$work/port" --headless 2>&1); status=$?
[[ $status -eq 3 ]] || fail "the port's exit status was $status, not the 3 it gave DOS: $out"
[[ $out == "ticks 18 mode 03 random 0" ]] || fail "the port said: $out"

# A DOS C source built as it stands by the installed orbilo-cc, from the command line and with
# orbilo_add_dos_program in a consumer's CMake project.
source_dir=${2:-}
if [[ -n $source_dir ]]; then
  "$work/prefix/bin/orbilo-cc" "$source_dir/tests/corpus/hello_text.c" -o "$work/hello" >"$work/cc.log" 2>&1 ||
    fail "the installed orbilo-cc: $(tail -5 "$work/cc.log")"
  out=$("$work/hello" --headless 2>&1); status=$?
  [[ $status -eq 7 && $out == *"cells 12"* ]] || fail "the program orbilo-cc built exited $status and said: $out"
  # Also programs of several sources: their own headers laid out and spelled as they had them
  # (textwin's src/ and include/, "..\include\win.h"), a header among the sources and the large
  # memory model (viewer).
  mkdir -p "$work/dos" "$work/dos-run"
  cp -r "$source_dir/tests/corpus/hello_text.c" "$source_dir/tests/corpus/textwin" "$source_dir/tests/corpus/viewer" "$work/dos/"
  cat >"$work/dos/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(dos_consumer LANGUAGES CXX)
find_package(orbilo REQUIRED)
orbilo_add_dos_program(hello hello_text.c)
orbilo_add_dos_program(textwin textwin/src/main.c textwin/src/win.c)
orbilo_add_dos_program(viewer viewer/VIEW.C viewer/PIC.C viewer/PIC.H MODEL large)
CMAKE
  cmake -S "$work/dos" -B "$work/dos-build" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/dos.log" 2>&1 &&
    cmake --build "$work/dos-build" -j 4 >>"$work/dos.log" 2>&1 || fail "orbilo_add_dos_program: $(tail -5 "$work/dos.log")"
  out=$("$work/dos-build/hello" --headless 2>&1); status=$?
  [[ $status -eq 7 && $out == *"cells 12"* ]] || fail "the program orbilo_add_dos_program built exited $status and said: $out"
  out=$("$work/dos-build/textwin" --headless --keys a@1s 2>&1); status=$?
  [[ $status -eq 3 && $out == *"windows 3"* ]] || fail "textwin, of two sources, exited $status and said: $out"
  out=$(cd "$work/dos-run" && "$work/dos-build/viewer" --headless --keys i@1s,esc@2s 2>&1); status=$?
  [[ $status -eq 0 && $out == *"shown SAMPLE.PIC 320x200 after 1 filters"* ]] ||
    fail "viewer, of the large model, exited $status and said: $out"
fi

echo "install: consumers built with CMake and with pkg-config ran against $work/prefix"

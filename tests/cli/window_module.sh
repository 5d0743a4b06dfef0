#!/usr/bin/env bash
# The window's module (liborbilo_window.so) as the build's programs load it when a window opens:
#   - every program of the build with a front end finds it and has all the module calls back
#     into: with a display that cannot be reached, each fails in one line naming --headless, and
#     never over the module itself (a symbol it lacks, a file it cannot load);
#   - a program away from the module (a copy in another folder, none installed) fails in one line
#     that names the module and --headless, and still runs headless;
#   - a headless run, --help and --version load none of the window's libraries.
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$source_dir/tests/cli/window_lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

unused=$((4000 + $$ % 1000))
while [[ -e /tmp/.X11-unix/X$unused ]]; do unused=$((unused + 1)); done
no_display() { env -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=":$unused" "$@"; }

picture=$(ls "$source_dir"/tests/data/pcx/*.pcx | head -1)
programs=("$build/orbilo" "$build/tests/key_probe")
for src in "$source_dir"/examples/*.cpp; do
  name=$(basename "$src" .cpp)
  [[ $name == pcxload ]] && continue  # a batch tool: no front end
  programs+=("$build/$name")
done
for program in "${programs[@]}"; do
  args=()
  [[ $(basename "$program") == pcxview ]] && args=("$picture")
  no_display timeout 120 "$program" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  name=$(basename "$program")
  ((status == 1)) || fail "$name with a display that cannot be reached ended with status $status"
  if grep -q -e "undefined symbol" -e "cannot open shared" -e "liborbilo_window" "$work/err"; then
    fail "$name could not load the window's module: $(cat "$work/err")"
  fi
  [[ $(wc -l <"$work/err") -eq 1 ]] && grep -q -- "--headless" "$work/err" || fail "$name: stderr was: $(cat "$work/err")"
done

mkdir "$work/moved" && cp "$build/orbilo" "$work/moved/orbilo"
if ! compgen -G "/usr/local/lib*/orbilo/liborbilo_window.so" >/dev/null; then
  no_display timeout 120 "$work/moved/orbilo" >"$work/out" 2>"$work/err"
  status=$?
  ((status == 1)) || fail "with no window module the run ended with status $status"
  [[ $(wc -l <"$work/err") -eq 1 ]] && grep -q "liborbilo_window.so" "$work/err" && grep -q -- "--headless" "$work/err" ||
    fail "with no window module stderr was: $(cat "$work/err")"
fi
timeout 120 "$work/moved/orbilo" --headless --run-for 1s >/dev/null 2>&1 || fail "a program away from the module did not run headless"

# What a run without a window loads: the dynamic loader's list of the objects it opened.
for args in "--version" "--help" "--headless --run-for 0"; do
  # shellcheck disable=SC2086
  LD_DEBUG=files "$build/orbilo" $args 2>"$work/loaded" >/dev/null
  if grep -q -e "libSDL2" -e "libX11" "$work/loaded"; then
    fail "orbilo $args loaded a window library: $(grep -o -e 'libSDL2[^ ]*' -e 'libX11[^ ]*' "$work/loaded" | sort -u | tr '\n' ' ')"
  fi
done

((failures == 0)) || exit 1
echo "window_module: ok"

#!/usr/bin/env bash
# The demo in a real window on a virtual X server, driven as a user would drive it:
#   - the window opens and shows a 4:3 picture that is not blank (a screenshot of the window);
#   - ESC typed into it ends the run at the next test point, with the two closing lines on
#     standard output, and the window then waits for a key, saying so in its title;
#   - a close request from the window manager (WM_DELETE_WINDOW) ends a run at once, status 0;
#   - F12 saves a screenshot, and in a folder that was removed says why and goes on;
#   - SIGTERM ends a run by that signal and leaves no unfinished picture;
#   - with no display at all, the run fails in one line that names --headless.
# Skipped (77) only when Xvfb cannot start. Every wait is bounded.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
orbilo=$build/orbilo
# In a sanitizer build: the display's own libraries keep some memory to the end (full stacks
# are needed to tell them apart).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$source_dir/tests/cli/window_lsan.supp:fast_unwind_on_malloc=0"
texts_1="Power to the Gorurnment???"
texts_2="Extra Greetings to the people who made the HSC songs!!!"

fail() { echo "window_xvfb: FAIL: $*" >&2; exit 1; }
skip() { echo "window_xvfb: SKIP: $*" >&2; exit 77; }

[[ -x $orbilo ]] || fail "$orbilo is not built"
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed (scripts/setup.sh --test installs it)"
for tool in xdotool /usr/bin/import /usr/bin/identify; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/setup.sh --test installs it)"
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing (scripts/setup.sh --test installs it)"

work=$(mktemp -d)
pids=()
cleanup() {
  # The runs first, the X server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command every 0.1 s for at most $1 seconds.
wait_for() {
  local limit=$1; shift
  local tries=$((limit * 10))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
running() { kill -0 "$1" 2>/dev/null; }
stopped() { ! kill -0 "$1" 2>/dev/null; }

# Xvfb picks a free display itself and writes its number to the descriptor we give it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids+=("$xvfb")
wait_for 10 test -s "$work/display" || skip "Xvfb cannot start: $(tail -1 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY

window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }
has_window() { [[ -n $(window_of "$1") ]]; }
says_ended() { [[ $(xdotool getwindowname "$1" 2>/dev/null) == *"ended: press a key to close"* ]]; }
close_window() {
  /usr/bin/python3 - "$1" <<'EOF'
import sys
from Xlib import display, X, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
message = protocol.event.ClientMessage(window=w, client_type=d.intern_atom('WM_PROTOCOLS'),
                                       data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
w.send_event(message, event_mask=X.NoEventMask)
d.flush()
EOF
}
# A screenshot of the window that holds more than one colour.
# (import with no window would wait for a click: never without one, never for long.)
drawn() {
  [[ -n $1 ]] && timeout 5 /usr/bin/import -window "$1" "$2" 2>/dev/null &&
    (($(/usr/bin/identify -format %k "$2") > 1))
}
title_of() { xdotool getwindowname "$1" 2>/dev/null; }

cd "$work" || fail "no work directory"

# 1. Open, look, ESC, the closing lines, a key to close.
"$orbilo" --stats >out1.txt 2>err1.txt &
run=$!
pids+=("$run")
wait_for 10 has_window "$run" || fail "no window appeared; stderr: $(cat err1.txt)"
wid=$(window_of "$run")
wait_for 5 drawn "$wid" shot.png || fail "the window stayed blank"
size=$(/usr/bin/identify -format '%w %h' shot.png)
read -r width height <<<"$size"
((width * 3 == height * 4)) || fail "the window is $width x $height, not 4:3"

xdotool windowfocus --sync "$wid" && xdotool key Escape || fail "xdotool could not type ESC"
ends() { grep -qF "$texts_2" out1.txt; }
# The next test point comes at the latest when the ellipse (3 s) ends.
wait_for 6 ends || fail "ESC did not end the run at the next test point; stdout: $(cat out1.txt)"
[[ $(sed -n 2p out1.txt) == "$texts_1" && $(sed -n 4p out1.txt) == "$texts_2" ]] ||
  fail "the closing lines are not as they should be: $(cat -A out1.txt)"
if running "$run"; then
  wait_for 2 says_ended "$wid" ||
    fail "the title does not say the program ended: '$(title_of "$wid")'"
  xdotool windowfocus --sync "$wid" 2>/dev/null; xdotool key space
  wait_for 5 stopped "$run" || fail "a key did not close the ended window"
fi
wait "$run"
status=$?
((status == 0)) || fail "the run ended with status $status; stderr: $(cat err1.txt)"
grep -q "shown twice" err1.txt || fail "--stats printed no frame counts: $(cat err1.txt)"

# 2. A close request ends the run at once.
"$orbilo" >out2.txt 2>err2.txt &
run=$!
pids+=("$run")
wait_for 10 has_window "$run" || fail "no window appeared for the close test"
wid=$(window_of "$run")
wait_for 5 drawn "$wid" shot2.png || fail "the second window stayed blank"
close_window "$wid" || fail "could not send the close request"
wait_for 2 stopped "$run" || fail "closing the window did not end the run within 2 s"
wait "$run"
status=$?
((status == 0)) || fail "closing the window ended the run with status $status; stderr: $(cat err2.txt)"
[[ -z $(ls "$work" | grep -v -e '^out[12].txt$' -e '^err[12].txt$' -e '^shot2\?.png$' -e '^display$' -e '^xvfb.log$' -e '^runtime$') ]] ||
  fail "the run left files behind: $(ls "$work")"

# 3. No display to open: one line naming --headless, status 1.
mkdir runtime
env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="orbilo-no-display" XDG_RUNTIME_DIR="$work/runtime" \
  timeout 10 "$orbilo" >out3.txt 2>err3.txt
status=$?
((status == 1)) || fail "with no display the run ended with status $status"
[[ $(wc -l <err3.txt) -eq 1 ]] && grep -q -- "--headless" err3.txt || fail "with no display stderr was: $(cat err3.txt)"

# 4. F12 saves the picture in the current folder; in a folder that was removed it says why, and
# the run goes on.
mkdir "$work/shots"
(cd "$work/shots" && exec "$orbilo") >out4.txt 2>err4.txt &
run=$!
pids+=("$run")
wait_for 10 has_window "$run" || fail "no window appeared for the screenshot test"
wid=$(window_of "$run")
wait_for 5 drawn "$wid" shot4.png || fail "the screenshot test's window stayed blank"
saved() { grep -q "^orbilo: screenshot saved to $work/shots/orbilo-[0-9-]*\.png (320 x 200)$" err4.txt; }
xdotool windowfocus --sync "$wid" && xdotool key F12 || fail "xdotool could not type F12"
wait_for 5 saved || fail "F12 saved no screenshot: $(cat err4.txt)"
[[ $(ls -A "$work/shots") == orbilo-*.png ]] || fail "the screenshot folder holds: $(ls -A "$work/shots")"
rm -r "$work/shots"
refused() { grep -q "^orbilo: screenshot: cannot write orbilo-[0-9-]*\.png: No such file or directory$" err4.txt; }
xdotool windowfocus --sync "$wid" && xdotool key F12 || fail "xdotool could not type F12 again"
wait_for 5 refused || fail "F12 in a removed folder: $(cat err4.txt)"
running "$run" || fail "F12 in a removed folder ended the run: $(cat err4.txt)"
close_window "$wid" || fail "could not send the close request after the screenshots"
wait_for 5 stopped "$run" || fail "closing the window after the screenshots did not end the run"
wait "$run"
status=$?
((status == 0)) || fail "the screenshot run ended with status $status; stderr: $(cat err4.txt)"

# 5. SIGTERM ends a window run by that signal (not as a close), and the --png picture it had not
# yet written leaves nothing behind.
mkdir "$work/term"
(cd "$work/term" && exec "$orbilo" --png end.png) >out5.txt 2>err5.txt &
run=$!
pids+=("$run")
wait_for 10 has_window "$run" || fail "no window appeared for the SIGTERM test"
kill -TERM "$run"
wait_for 5 stopped "$run" || fail "SIGTERM did not end the window run"
wait "$run"
status=$?
((status == 143)) || fail "SIGTERM ended the window run with status $status; stderr: $(cat err5.txt)"
grep -q "^orbilo: stopped by SIGTERM; the unfinished output files were removed$" err5.txt ||
  fail "SIGTERM in the window: $(cat err5.txt)"
[[ -z $(ls -A "$work/term") ]] || fail "SIGTERM in the window left: $(ls -A "$work/term")"

echo "window_xvfb: ok ($width x $height window; $(grep -o 'frames: [^;]*' err1.txt))"

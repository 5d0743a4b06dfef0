#!/usr/bin/env bash
# The programs in a real window on a virtual X server, driven as a user would drive them:
#   - the window opens and shows a 4:3 picture that is not blank (a screenshot of the window);
#   - ESC typed into it ends the demo at the next test point, with the two closing lines on
#     standard output, and the window then waits for a key, saying so in its title;
#   - a close request from the window manager (WM_DELETE_WINDOW) ends a run, status 0, and so
#     does a window destroyed by another client (xdotool windowclose), with no Xlib dump;
#   - a program polling the retrace in mode Z with the side view on sees the retraces (it used to
#     freeze there), and one that ends on the user's ESC closes its window by itself;
#   - a pause, the speed and F12 show in the title; --start-at skips the time before it;
#   - the keys the window's controls used to take (P, Pause, [, ], Backspace, .) reach the
#     program, and those typed with F12 held do not;
#   - fullscreen with no window manager says so once; with no display, or one that cannot be
#     reached, the run fails in one line that names --headless;
#   - F12 saves a screenshot, and in a folder that was removed says why and goes on;
#   - SIGTERM ends a run by that signal and leaves no unfinished picture;
#   - closing the window ends a program that loops without a call to the PC (no process left
#     spinning), and leaves no unfinished picture;
#   - a seek starts the program again in a fresh process, at the moment asked for, with the keys
#     typed before it;
#   - a lost X connection (the server gone, or this client killed by xdotool windowkill) ends the
#     run in one line of our own, status 1, and leaves no hidden temporary file;
#   - a program's sound plays (SDL's dummy device) and F12+M turns it off; with no audio device
#     the run goes on silent and says so in one line.
# Every wait is for an event (a window, a title, a line of output, the end of a process) with a
# bound far above what it takes on an idle machine, so that the test holds on a loaded 2-core
# machine and under the sanitizers; none is a fixed wait. Skipped (77) only when Xvfb cannot start.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
orbilo=$build/orbilo
# In a sanitizer build: the display's own libraries keep some memory to the end (full stacks
# are needed to tell them apart).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$source_dir/tests/cli/window_lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
# The runs hear through SDL's dummy device, which every host has; test 13 takes it away.
export SDL_AUDIODRIVER=dummy
texts_1="Power to the Gorurnment???"
texts_2="Extra Greetings to the people who made the HSC songs!!!"
bound=120  # seconds: generous for any one event

fail() { echo "window_xvfb: FAIL: $*" >&2; exit 1; }
skip() { echo "window_xvfb: SKIP: $*" >&2; exit 77; }

key_probe=$build/tests/key_probe
for program in $build/orbilo $build/modez_pages $key_probe; do
  [[ -x $program ]] || fail "$program is not built"
done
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
wait_for 60 test -s "$work/display" || skip "Xvfb cannot start: $(tail -1 "$work/xvfb.log")"
display_number=$(head -1 "$work/display")
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY

window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }
has_window() { [[ -n $(window_of "$1") ]]; }
has_window_on() { [[ -n $(DISPLAY=$1 xdotool search --onlyvisible --pid "$2" 2>/dev/null | head -1) ]]; }
title_of() { xdotool getwindowname "$1" 2>/dev/null; }
title_has() { [[ $(title_of "$1") == *"$2"* ]]; }
title_lacks() { [[ -n $(title_of "$1") && $(title_of "$1") != *"$2"* ]]; }
# Keys go to the focused window; focus it again first, in case another has taken it.
type_keys() { local wid=$1; shift; xdotool windowfocus --sync "$wid" 2>/dev/null; xdotool key "$@"; }
# A request is not done once written: an X server that comes to the connection only after this
# client has gone (a starved one, on a loaded host) closes it without carrying out what it had not
# read yet, and the close would be lost. So wait for the answer to a round trip, which comes only
# after the request has been carried out; an error about the window fails the call.
close_window() {
  /usr/bin/python3 - "$1" <<'EOF'
import sys
from Xlib import display, X, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
message = protocol.event.ClientMessage(window=w, client_type=d.intern_atom('WM_PROTOCOLS'),
                                       data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
errors = []
w.send_event(message, event_mask=X.NoEventMask, onerror=lambda error, *request: errors.append(error))
d.sync()
if errors:
    sys.exit("close request to window %s: %s" % (sys.argv[1], errors[0]))
EOF
}
# A screenshot of the window that holds more than one colour.
# (import with no window would wait for a click: never without one, never for long.)
drawn() {
  [[ -n $1 ]] && timeout 30 /usr/bin/import -window "$1" "$2" 2>/dev/null &&
    (($(/usr/bin/identify -format %k "$2") > 1))
}
holds_files() { [[ -n $(ls -A "$1") ]]; }
has_line() { grep -qF -- "$2" "$1" 2>/dev/null; }
# Starts a program in the background; its pid in $run.
start() {
  local out=$1
  run_err=$2
  shift 2
  "$@" >"$out" 2>"$run_err" &
  run=$!
  pids+=("$run")
}
# Waits for the run to end and gives its status in $status.
finish() {
  wait_for "$bound" stopped "$run" || fail "$1 (title '$(title_of "$(window_of "$run")")'; stderr: $(cat "$run_err"))"
  wait "$run"
  status=$?
}

cd "$work" || fail "no work directory"

# 1. Open, look, ESC, the closing lines, the demo's closing screen kept until a key.
start out1.txt err1.txt "$orbilo" --stats
wait_for "$bound" has_window "$run" || fail "no window appeared; stderr: $(cat err1.txt)"
wid=$(window_of "$run")
wait_for "$bound" drawn "$wid" shot.png || fail "the window stayed blank"
size=$(/usr/bin/identify -format '%w %h' shot.png)
read -r width height <<<"$size"
((width * 3 == height * 4)) || fail "the window is $width x $height, not 4:3"
type_keys "$wid" Escape || fail "xdotool could not type ESC"
wait_for "$bound" has_line out1.txt "$texts_2" || fail "ESC did not end the demo; stdout: $(cat out1.txt)"
[[ $(sed -n 2p out1.txt) == "$texts_1" && $(sed -n 4p out1.txt) == "$texts_2" ]] ||
  fail "the closing lines are not as they should be: $(cat -A out1.txt)"
wait_for "$bound" title_has "$wid" "ended: press a key to close" ||
  fail "the title does not say the program ended: '$(title_of "$wid")'"
running "$run" || fail "the demo's window closed before a key was pressed"
type_keys "$wid" space
finish "a key did not close the ended window"
((status == 0)) || fail "the run ended with status $status; stderr: $(cat err1.txt)"
grep -q "shown twice" err1.txt || fail "--stats printed no frame counts: $(cat err1.txt)"

# 2. A close request ends the run.
start out2.txt err2.txt "$orbilo"
wait_for "$bound" has_window "$run" || fail "no window appeared for the close test; stderr: $(cat err2.txt)"
wid=$(window_of "$run")
wait_for "$bound" drawn "$wid" shot2.png || fail "the second window stayed blank"
close_window "$wid" || fail "could not send the close request"
finish "closing the window did not end the run"
((status == 0)) || fail "closing the window ended the run with status $status; stderr: $(cat err2.txt)"
[[ -z $(ls "$work" | grep -v -e '^out[0-9].txt$' -e '^err[0-9].txt$' -e '^shot2\?.png$' -e '^display$' -e '^xvfb.log$') ]] ||
  fail "the run left files behind: $(ls "$work")"

# 3. A window destroyed by another client is as good as closed: status 0, no Xlib dump.
start out3.txt err3.txt "$orbilo"
wait_for "$bound" has_window "$run" || fail "no window appeared for the destroy test; stderr: $(cat err3.txt)"
wid=$(window_of "$run")
xdotool windowclose "$wid" || fail "xdotool could not destroy the window"
finish "destroying the window did not end the run"
((status == 0)) || fail "destroying the window ended the run with status $status; stderr: $(cat err3.txt)"
(($(wc -l <err3.txt) <= 1)) || fail "destroying the window printed: $(cat err3.txt)"

# 4. Mode Z with the side view: the program sees the retraces it waits for (it used to freeze
# in its first wait, so it never came to read ESC), and ending on its ESC it closes the window by
# itself. How many of the 140 frames of 2 s it draws depends on the host's load (it draws on the
# host's time); that every retrace is seen is measured by the unit tests and the benchmark.
start out4.txt err4.txt "$build/modez_pages" --side-view --keys esc@2s
wait_for "$bound" has_line out4.txt "frames shown" || fail "modez_pages with the side view did not end at ESC"
finish "modez_pages kept its window after ending on ESC"
((status == 0)) || fail "modez_pages ended with status $status; stderr: $(cat err4.txt)"
frames=$(sed -n 's/^modez_pages: \([0-9]*\) frames shown$/\1/p' out4.txt)
[[ -n $frames ]] && ((frames >= 1 && frames <= 145)) ||
  fail "modez_pages saw ${frames:-no} frames of 140 in 2 s: $(cat out4.txt)"

# 5. The speed, a pause and a screenshot in the title.
start out5.txt err5.txt "$orbilo" --speed 2
wait_for "$bound" has_window "$run" || fail "no window appeared for the title test; stderr: $(cat err5.txt)"
wid=$(window_of "$run")
wait_for "$bound" title_has "$wid" "2x speed" || fail "the title does not show the speed: '$(title_of "$wid")'"
type_keys "$wid" F12+p
wait_for "$bound" title_has "$wid" "paused" || fail "F12+P did not pause: '$(title_of "$wid")'"
type_keys "$wid" F12
wait_for "$bound" title_has "$wid" "screenshot saved to $work/orbilo-" ||
  fail "F12 did not say in the title where the picture went: '$(title_of "$wid")'"
ls orbilo-*.png >/dev/null 2>&1 || fail "F12 saved no picture"
type_keys "$wid" F12+p
wait_for "$bound" title_lacks "$wid" "paused" || fail "F12+P did not resume: '$(title_of "$wid")'"
close_window "$wid"
finish "closing the window did not end the title test"
rm -f orbilo-*.png

# 6. --start-at: the 69 s before it run on virtual time, so the demo ends in far less time than
# it would take to play them.
start out6.txt err6.txt "$orbilo" --start-at 69s
wait_for 60 has_line out6.txt "$texts_2" || fail "--start-at 69s did not skip to the end; stdout: $(cat out6.txt)"
wait_for "$bound" has_window "$run" || fail "no window for --start-at"
type_keys "$(window_of "$run")" space
finish "a key did not close the window after --start-at"
((status == 0)) || fail "--start-at ended with status $status; stderr: $(cat err6.txt)"

# 7. Fullscreen on a display with no window manager: said once.
start out7.txt err7.txt "$orbilo" --fullscreen
wait_for "$bound" has_window "$run" || fail "no window appeared for the fullscreen test"
wid=$(window_of "$run")
type_keys "$wid" F11
wait_for "$bound" has_line err7.txt "fullscreen needs a window manager" || fail "fullscreen with no window manager said nothing"
close_window "$wid"
finish "closing the window did not end the fullscreen test"
(($(grep -c fullscreen err7.txt) == 1)) || fail "the fullscreen notice came more than once: $(cat err7.txt)"

# 8. No display to open, and a display that cannot be reached: one line naming --headless, status 1.
mkdir runtime
env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY="orbilo-no-display" XDG_RUNTIME_DIR="$work/runtime" \
  timeout "$bound" "$orbilo" >out8.txt 2>err8.txt
status=$?
((status == 1)) || fail "with no display the run ended with status $status"
[[ $(wc -l <err8.txt) -eq 1 ]] && grep -q -- "--headless" err8.txt || fail "with no display stderr was: $(cat err8.txt)"
unused=$((display_number + 1000))
while [[ -e /tmp/.X11-unix/X$unused ]]; do unused=$((unused + 1)); done
env -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=":$unused" \
  timeout "$bound" "$orbilo" >out9.txt 2>err9.txt
status=$?
((status == 1)) || fail "with a display that cannot be reached the run ended with status $status"
[[ $(wc -l <err9.txt) -eq 1 ]] && grep -q -- "--headless" err9.txt ||
  fail "with a display that cannot be reached stderr was: $(cat err9.txt)"

# 10. F12 saves the picture in the current folder; in a folder that was removed it says why, and
# the run goes on.
mkdir "$work/shots"
start out10.txt err10.txt sh -c "cd '$work/shots' && exec '$orbilo'"
wait_for "$bound" has_window "$run" || fail "no window appeared for the screenshot test"
wid=$(window_of "$run")
wait_for "$bound" drawn "$wid" shot10.png || fail "the screenshot test's window stayed blank"
saved() { grep -q "^orbilo: screenshot saved to $work/shots/orbilo-[0-9-]*\.png (320 x 200)$" err10.txt; }
type_keys "$wid" F12 || fail "xdotool could not type F12"
wait_for "$bound" saved || fail "F12 saved no screenshot: $(cat err10.txt)"
[[ $(ls -A "$work/shots") == orbilo-*.png ]] || fail "the screenshot folder holds: $(ls -A "$work/shots")"
rm -r "$work/shots"
refused() { grep -q "^orbilo: screenshot: cannot write orbilo-[0-9-]*\.png: No such file or directory$" err10.txt; }
type_keys "$wid" F12 || fail "xdotool could not type F12 again"
wait_for "$bound" refused || fail "F12 in a removed folder: $(cat err10.txt)"
running "$run" || fail "F12 in a removed folder ended the run: $(cat err10.txt)"
close_window "$wid" || fail "could not send the close request after the screenshots"
finish "closing the window after the screenshots did not end the run"
((status == 0)) || fail "the screenshot run ended with status $status; stderr: $(cat err10.txt)"

# 11. SIGTERM ends a window run by that signal (not as a close), and the --png picture it had not
# yet written leaves nothing behind.
mkdir "$work/term"
start out11.txt err11.txt sh -c "cd '$work/term' && exec '$orbilo' --png end.png"
wait_for "$bound" has_window "$run" || fail "no window appeared for the SIGTERM test"
kill -TERM "$run"
finish "SIGTERM did not end the window run"
((status == 143)) || fail "SIGTERM ended the window run with status $status; stderr: $(cat err11.txt)"
grep -q "^orbilo: stopped by SIGTERM; the unfinished output files were removed$" err11.txt ||
  fail "SIGTERM in the window: $(cat err11.txt)"
[[ -z $(ls -A "$work/term") ]] || fail "SIGTERM in the window left: $(ls -A "$work/term")"

# 12. The program gets every ordinary key; a control typed with F12 held is the window's alone.
start out12.txt err12.txt "$key_probe"
wait_for "$bound" has_line out12.txt "ready" || fail "key_probe did not start: $(cat err12.txt)"
wait_for "$bound" has_window "$run" || fail "no window appeared for the key test"
wid=$(window_of "$run")
type_keys "$wid" p Pause bracketleft bracketright BackSpace period F12+p
wait_for "$bound" title_has "$wid" "paused" || fail "F12+P did not pause the key test: '$(title_of "$wid")'"
type_keys "$wid" F12+p F12+bracketright
wait_for "$bound" title_has "$wid" "2x speed" || fail "F12+] did not speed up: '$(title_of "$wid")'"
type_keys "$wid" F12+BackSpace Escape
finish "ESC did not end key_probe"
((status == 0)) || fail "key_probe ended with status $status; stderr: $(cat err12.txt)"
expected=$'ready\nkey 112 0\nkey 91 0\nkey 93 0\nkey 8 0\nkey 46 0\nkey 27 0'
[[ $(cat out12.txt) == "$expected" ]] || fail "the program did not get the keys it should: $(cat out12.txt)"
ls key_probe-*.png >/dev/null 2>&1 && fail "F12 held with another key saved a screenshot"

# 15. Seeks: F12+Right replays the run from the start on virtual time to 5 s on, with the key
# typed before; F12+Home plays again from the start with no key. The process stays the same (so
# its parent waits on it), its program starts afresh each time.
lines_of() { grep -c -x -- "$2" "$1" 2>/dev/null; }
count_is() { [[ $(lines_of "$1" "$2") -eq $3 ]]; }
start out15.txt err15.txt "$key_probe"
wait_for "$bound" has_window "$run" || fail "no window appeared for the seek test"
type_keys "$(window_of "$run")" a
wait_for "$bound" has_line out15.txt "key 97 0" || fail "the seek test's key did not arrive: $(cat out15.txt)"
type_keys "$(window_of "$run")" F12+Right
wait_for "$bound" count_is out15.txt ready 2 || fail "F12+Right did not start the program again: $(cat out15.txt)"
wait_for "$bound" count_is out15.txt "key 97 0" 2 || fail "the seek did not replay the key typed: $(cat out15.txt)"
[[ $(tr '\0' ' ' <"/proc/$run/cmdline") == *" --start-at "*"s --typed-keys +04@"*"s,-04@"*"s -- " ]] ||
  fail "the seek's command line: $(tr '\0' ' ' <"/proc/$run/cmdline")"
wait_for "$bound" has_window "$run" || fail "no window after the seek"
type_keys "$(window_of "$run")" F12+Home
wait_for "$bound" count_is out15.txt ready 3 || fail "F12+Home did not start the program again: $(cat out15.txt)"
wait_for "$bound" has_window "$run" || fail "no window after the seek to the start"
type_keys "$(window_of "$run")" Escape
finish "ESC did not end the program after the seeks"
((status == 0)) || fail "the seek test ended with status $status: $(cat err15.txt)"
[[ $(cat out15.txt) == $'ready\nkey 97 0\nready\nkey 97 0\nready\nkey 27 0' ]] ||
  fail "the runs of the seek test printed: $(cat out15.txt)"

# 13. A program looping without a call to the PC ends with its window: the process does not keep
# spinning. With no output asked for, status 0; with --png, status 1 and nothing left behind.
for png in "" "--png end.png"; do
  rm -rf "$work/spin" && mkdir "$work/spin"
  # shellcheck disable=SC2086  # the option and its value as two words
  start out13.txt err13.txt sh -c "cd '$work/spin' && exec '$key_probe' $png spin"
  wait_for "$bound" has_line out13.txt "spinning" || fail "key_probe did not start spinning: $(cat err13.txt)"
  wait_for "$bound" has_window "$run" || fail "no window appeared for the spinning program"
  close_window "$(window_of "$run")" || fail "could not send the close request to the spinning program"
  finish "closing the window left the spinning program running"
  want=0
  [[ -n $png ]] && want=1
  ((status == want)) || fail "the spinning program${png:+ with $png} ended with status $status: $(cat err13.txt)"
  grep -q "^key_probe: the program did not stop when its window closed" err13.txt ||
    fail "the spinning program's end said: $(cat err13.txt)"
  [[ -z $(ls -A "$work/spin") ]] || fail "the spinning program left: $(ls -A "$work/spin")"
done

# 14. The X connection lost: the server ends under the run, or xdotool windowkill has it drop this
# client. One line of our own (no Xlib message), status 1, no hidden temporary file.
lost_line="^orbilo: lost the connection to the X display :[0-9]*; stopped; the unfinished output files were removed$"
Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp 4>"$work/display2" 2>"$work/xvfb2.log" &
xvfb2=$!
pids+=("$xvfb2")
wait_for 60 test -s "$work/display2" || fail "a second Xvfb did not start: $(tail -1 "$work/xvfb2.log")"
for how in server windowkill; do
  rm -rf "$work/lost" && mkdir "$work/lost"
  display=$DISPLAY
  [[ $how == server ]] && display=":$(head -1 "$work/display2")"
  start out14.txt err14.txt env DISPLAY="$display" sh -c "cd '$work/lost' && exec '$orbilo' --png end.png"
  wait_for "$bound" holds_files "$work/lost" || fail "the run opened no --png output"
  wait_for "$bound" has_window_on "$display" "$run" || fail "no window appeared for the $how test"
  if [[ $how == server ]]; then
    kill "$xvfb2"
  else
    xdotool windowkill "$(window_of "$run")" || fail "xdotool could not kill the window's client"
  fi
  finish "the run went on after its X connection was lost ($how)"
  ((status == 1)) || fail "a lost X connection ($how) ended the run with status $status: $(cat err14.txt)"
  [[ $(wc -l <err14.txt) -eq 1 ]] && grep -q "$lost_line" err14.txt ||
    fail "a lost X connection ($how) said: $(cat err14.txt)"
  [[ -z $(ls -A "$work/lost") ]] || fail "a lost X connection ($how) left: $(ls -A "$work/lost")"
done

# 15. With no audio device the run goes on silent, and says so in one line.
SDL_AUDIODRIVER=no-such-driver start out15.txt err15.txt "$build/modez_pages" --keys esc@1s
finish "modez_pages with no audio device did not end at ESC"
((status == 0)) || fail "with no audio device the run ended with status $status; stderr: $(cat err15.txt)"
[[ $(grep -c . err15.txt) -eq 1 ]] && grep -q "no sound: no audio device" err15.txt ||
  fail "with no audio device the run did not say so in one line: $(cat err15.txt)"

# 16. A program's sound in the window (SDL's dummy device takes it): F12+M turns it off and says
# so in the title, and the program plays on to its end with nothing on standard error.
start out16.txt err16.txt "$build/tests/corpus/corpus_siren" --keys esc@6s
wait_for "$bound" has_window "$run" || fail "no window appeared for the siren; stderr: $(cat err16.txt)"
wid=$(window_of "$run")
type_keys "$wid" F12+m
wait_for "$bound" title_has "$wid" "sound off" || fail "F12+M did not turn the sound off: '$(title_of "$wid")'"
finish "the siren did not end at ESC"
((status == 0)) || fail "the siren in the window ended with status $status; stderr: $(cat err16.txt)"
grep -q "^siren: [0-9]* steps$" out16.txt || fail "the siren did not play to its end: $(cat out16.txt)"
[[ ! -s err16.txt ]] || fail "the siren in the window printed: $(cat err16.txt)"

echo "window_xvfb: ok ($width x $height window; $(grep -o 'frames: [^;]*' err1.txt); modez_pages saw $frames of 140 frames with the side view)"

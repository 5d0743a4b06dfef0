#!/usr/bin/env bash
# The orbilo command as a user runs it headless: its output, its PNG files and its exit status.
set -u
build=$1
orbilo="$build/orbilo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A whole run prints exactly the two closing lines.
printf '\nPower to the Gorurnment???\n\nExtra Greetings to the people who made the HSC songs!!!\n\n' >"$work/expected"
"$orbilo" --headless --png "$work/end.png" >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 0 ]] || fail "a plain run exited $status: $(cat "$work/err")"
cmp -s "$work/out" "$work/expected" || fail "the closing lines differ: $(od -c "$work/out" | head -5)"
file "$work/end.png" | grep -q "PNG image data, 720 x 400, 8-bit/color RGB" || fail "the end picture: $(file "$work/end.png")"

# A snapshot while the demo runs is an indexed picture of mode 13h.
"$orbilo" --headless --snapshot 0.05s="$work/early.png" >/dev/null 2>&1 || fail "a snapshot run failed"
file "$work/early.png" | grep -q "320 x 200, 8-bit colormap" || fail "the snapshot: $(file "$work/early.png")"

# ESC scripted at once still ends with the closing lines.
"$orbilo" --headless --keys esc@0s >"$work/out" 2>/dev/null; status=$?
[[ $status -eq 0 ]] && cmp -s "$work/out" "$work/expected" || fail "an ESC run: status $status"

# Bad options: a usage message and status 2.
"$orbilo" --no-such-option >/dev/null 2>"$work/err"; status=$?
[[ $status -eq 2 ]] || fail "an unknown option exited $status"
grep -q "unknown option '--no-such-option'" "$work/err" || fail "no clear message for an unknown option"
[[ $(wc -l <"$work/err") -eq 2 ]] && grep -qx "Try 'orbilo --help'." "$work/err" || fail "an unknown option: $(cat "$work/err")"
"$orbilo" --keys "bogus@1s" >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "a bad key script is not refused"
"$orbilo" --snapshot "soon=x.png" >/dev/null 2>&1; [[ $? -eq 2 ]] || fail "a bad snapshot time is not refused"

# A PNG that cannot be written: a clear error, status 1, before the run.
"$orbilo" --headless --png "$work/missing/dir/end.png" >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 1 ]] || fail "an unwritable PNG exited $status"
grep -q "^orbilo: png: cannot write $work/missing/dir/end.png" "$work/err" || fail "unclear error: $(cat "$work/err")"
[[ ! -s "$work/out" ]] || fail "the run went ahead although its PNG cannot be written"

# No display and no --headless: one line naming --headless, status 1, nothing run. A recording
# needs no display: it is made on virtual time.
env -u DISPLAY -u WAYLAND_DISPLAY "$orbilo" >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 1 && ! -s "$work/out" && $(wc -l <"$work/err") -eq 1 ]] && grep -q -- "--headless" "$work/err" ||
  fail "no display: status $status, stderr $(cat "$work/err")"
env -u DISPLAY -u WAYLAND_DISPLAY "$orbilo" --run-for 1s --frame-hashes "$work/hashes.txt" >/dev/null 2>&1 ||
  fail "a recording without a display failed"
[[ $(wc -l <"$work/hashes.txt") -ge 70 ]] || fail "the recording without a display wrote $(wc -l <"$work/hashes.txt") lines"

# A run stopped by --run-for says so under the name of the program that ran.
"$orbilo" --headless --run-for 1s >/dev/null 2>"$work/err" || fail "a run stopped by --run-for failed"
grep -q "^orbilo: stopped after 1.0 s of emulated time" "$work/err" || fail "orbilo's stop line: $(cat "$work/err")"
"$build/modez_pages" --headless --run-for 1s >/dev/null 2>"$work/err" || fail "modez_pages stopped by --run-for failed"
grep -q "^modez_pages: stopped after 1.0 s of emulated time" "$work/err" || fail "modez_pages' stop line: $(cat "$work/err")"

"$orbilo" --help | grep -q -- "--keys SCRIPT" || fail "--help does not list --keys"
"$orbilo" --version | grep -Eq "^orbilo [0-9]+\.[0-9]+" || fail "--version"

[[ $failures -eq 0 ]] && echo "headless: all checks passed"
exit $((failures > 0))

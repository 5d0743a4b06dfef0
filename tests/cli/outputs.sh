#!/usr/bin/env bash
# Output files a user can trust, as a user (and a careless one) would try them: targets that are
# not regular files, two outputs on one file, outputs that never happen, long names, failing
# encoders, signals and closed pipes in the middle of a recording, and the messages. Each case
# runs in a folder of its own and checks the exit status, the message and the folder afterwards.
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
orbilo=$build/orbilo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The folder's listing, hidden names included, one line: "name:type ..." (f file, c character
# device, p FIFO, l link, d folder).
listing() {
    local name out=""
    for name in $(cd "$1" && ls -A | grep -v -e '^out\.txt$' -e '^err\.txt$'); do
        if [[ -L $1/$name ]]; then out+="$name:l "
        elif [[ -c $1/$name ]]; then out+="$name:c "
        elif [[ -p $1/$name ]]; then out+="$name:p "
        elif [[ -d $1/$name ]]; then out+="$name:d "
        else out+="$name:f "; fi
    done
    echo "${out% }"
}

can_mknod=false
mkdir "$work/probe" && mknod "$work/probe/null" c 1 3 2>/dev/null && can_mknod=true

# run_case NAME SETUP STATUS MESSAGE LISTING -- ARGS...
#   SETUP runs in the case's fresh folder first; MESSAGE is an extended regular expression that
#   standard error must match (empty: standard error is empty); LISTING is what the folder holds
#   afterwards. ARGS run as orbilo's, in that folder, with standard output in out.txt.
run_case() {
    local name=$1 setup=$2 want_status=$3 want_message=$4 want_listing=$5
    shift 6
    local dir=$work/case-$((++case_number))
    mkdir "$dir"
    (cd "$dir" && eval "$setup") || { fail "$name: setup failed"; return; }
    (cd "$dir" && exec "$orbilo" "$@" >out.txt 2>err.txt)
    local status=$?
    [[ $status -eq $want_status ]] || fail "$name: exit $status, not $want_status ($(head -3 "$dir/err.txt"))"
    if [[ -z $want_message ]]; then
        [[ ! -s $dir/err.txt ]] || fail "$name: unexpected message: $(cat "$dir/err.txt")"
    else
        grep -Eq -- "$want_message" "$dir/err.txt" || fail "$name: message '$(cat "$dir/err.txt")' does not match '$want_message'"
    fi
    local got; got=$(listing "$dir")
    [[ $got == "$want_listing" ]] || fail "$name: the folder holds '$got', not '$want_listing'"
}
case_number=0
long_name=$(printf 'n%.0s' {1..236}).png  # 240 characters
too_long=$(printf 'n%.0s' {1..252}).png   # 256

# --- what is not a regular file is written in place, never replaced
if $can_mknod; then
    run_case "a full device" "mknod x c 1 7" 1 '^orbilo: png: cannot write x: No space left on device$' "x:c" \
        -- --headless --keys esc@0s --png x
    run_case "a null device for two outputs" "mknod n c 1 3" 0 '' "n:c" \
        -- --headless --keys esc@0s --png n --frame-hashes n
    run_case "a link to a device" "mknod n c 1 3; ln -s n out" 0 '' "n:c out:l" \
        -- --headless --keys esc@0s --frame-hashes out
fi
# fifo_reader FIFO OUT: a reader that has FIFO open when this returns, and copies what comes to
# OUT until the writer closes it (or nothing has come for two minutes). It holds none of the
# test's descriptors, so that the test's own end never waits for it.
fifo_reader() { /usr/bin/python3 -c 'import os, select, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
if os.fork() == 0:
    null = os.open("/dev/null", os.O_RDWR)
    for standard in (0, 1, 2):
        os.dup2(null, standard)
    out = open(sys.argv[2], "wb")
    while True:
        if not select.select([fd], [], [], 120)[0]:
            break
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            continue
        if not data:
            break
        out.write(data)
    os._exit(0)' "$@"; }
run_case "a FIFO with a reader" "mkfifo f; fifo_reader f got.txt" 0 '' "f:p got.txt:f" \
    -- --headless --keys esc@0s --frame-hashes f
# A FIFO with no reader yet: the run says what it waits for, and goes on once one comes.
mkdir "$work/fifo" && mkfifo "$work/fifo/f"
(cd "$work/fifo" && exec "$orbilo" --headless --keys esc@0s --frame-hashes f >out.txt 2>err.txt) &
writer=$!
for ((i = 0; i < 600; i++)); do
    grep -q . "$work/fifo/err.txt" 2>/dev/null && break
    sleep 0.1
done
grep -qx "orbilo: frame-hashes: waiting for a program to read the FIFO f" "$work/fifo/err.txt" ||
    fail "a FIFO with no reader: $(cat "$work/fifo/err.txt")"
cat "$work/fifo/f" >"$work/fifo/got.txt"
wait $writer || fail "a FIFO with no reader at first: exit $?"
grep -Eq '^0 0\.[0-9]{9} 13h [0-9a-f]{64}$' "$work/fifo/got.txt" || fail "a FIFO with no reader at first: no hashes"

run_case "a link to a regular file" "echo old >real.txt; ln -s real.txt link.txt" 0 '' "link.txt:l real.txt:f x.y4m:f" \
    -- --headless --keys esc@0s --frame-hashes link.txt --record x.y4m
run_case "a folder" "mkdir shot.png" 1 '^orbilo: png: cannot write shot.png: Is a directory$' "shot.png:d" \
    -- --headless --png shot.png
run_case "a link to standard output, which is a file" "ln -s /proc/self/fd/1 out" 2 \
    "^orbilo: --frame-hashes 'out' is where standard output goes: name it - instead$" "out:l" \
    -- --headless --frame-hashes out
run_case "- for frame hashes is standard output" "" 0 '^Power to the' "" -- --headless --keys esc@0s --frame-hashes -
grep -Eq '^0 0\.[0-9]{9} 13h [0-9a-f]{64}$' "$work/case-$case_number/out.txt" || fail "- for frame hashes: no hashes on standard output"

# --- a replaced file keeps its owner, group and mode where the process may give them, and a
# warning says what it may not keep (another user writing over a file it cannot give away)
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
    run_case "root replacing another user's file" "echo old >own.png; chown 1234:1235 own.png; chmod 640 own.png" \
        0 '' "own.png:f" -- --headless --keys esc@0s --png own.png
    [[ $(stat -c '%u:%g %a' "$work/case-$case_number/own.png") == "1234:1235 640" ]] ||
        fail "root replacing another user's file: $(stat -c '%u:%g %a' "$work/case-$case_number/own.png")"
    chmod 755 "$work" && mkdir "$work/owner" && chmod 777 "$work/owner" && echo old >"$work/owner/their.png" &&
        chown 1235:1235 "$work/owner/their.png" && chmod 666 "$work/owner/their.png"
    (cd "$work/owner" && setpriv --reuid 1234 --regid 1234 --clear-groups "$orbilo" --headless --keys esc@0s \
        --png their.png >/dev/null 2>err.txt) || fail "a user replacing another's file failed: $(cat "$work/owner/err.txt")"
    grep -qx "orbilo: png: warning: replacing their.png gives it a new owner (user 1234, group 1234): Operation not permitted" \
        "$work/owner/err.txt" || fail "a user replacing another's file: $(cat "$work/owner/err.txt")"
fi

# --- two outputs on one file: refused before the run
run_case "record and frame hashes" "" 2 "^orbilo: --frame-hashes './x.y4m' names the same file as --record 'x.y4m'$" "" \
    -- --headless --record x.y4m --frame-hashes ./x.y4m
run_case "record and png" "" 2 "^orbilo: --png 'x.y4m' names the same file as --record 'x.y4m'$" "" \
    -- --headless --record x.y4m --png x.y4m
run_case "frame hashes and a snapshot" "" 2 "^orbilo: --snapshot 'h.txt' names the same file as --frame-hashes 'h.txt'$" "" \
    -- --headless --frame-hashes h.txt --snapshot 1s=h.txt
run_case "a hard link" "touch a.png; ln a.png b.png" 2 "names the same file" "a.png:f b.png:f" \
    -- --headless --png a.png --snapshot 1s=b.png
run_case "frame hashes on a numbered frame" "" 2 \
    "^orbilo: --frame-hashes 'h00002.png' is one of the numbered files of --record 'h%05d.png'$" "" \
    -- --record 'h%05d.png' --frame-hashes h00002.png --to 0.2s
run_case "a snapshot on a later numbered frame" "mkdir f" 2 "^orbilo: --snapshot 'f/../f/s123456.png' is one of" "f:d" \
    -- --record 'f/s%05d.png' --snapshot 0.1s=f/../f/s123456.png --to 0.2s
run_case "a name the pattern never makes" "" 0 '' "h00000.png:f h0001.png:f" \
    -- --record 'h%05d.png' --snapshot 0.01s=h0001.png --to 0.02s

# --- numbered files into a folder that is not there: said before the run, nothing made
run_case "numbered files into a missing folder" "" 1 \
    "^orbilo: record: cannot write frames/f00000.png: there is no folder frames \(make it first\)$" "" \
    -- --record 'frames/f%05d.png' --to 0.02s
[[ ! -s $work/case-$case_number/out.txt ]] || fail "numbered files into a missing folder: the program ran"

# --- an output named twice: a usage error, not one of the two dropped
for option in --png --frame-hashes --record; do
    run_case "$option twice" "" 2 "^orbilo: $option: given twice \('a.y4m', then 'b.y4m'\)" "" \
        -- --headless "$option" a.y4m "$option" b.y4m
done

# --- outputs that never happen: said, and exit 1; earlier outputs stay
run_case "a snapshot past the end" "" 1 \
    '^orbilo: snapshot: late.png was not written: the run ended at 71\.[0-9]+ s, before its moment \(100\.000 s\)$' "" \
    -- --headless --snapshot 100s=late.png
run_case "a snapshot at the time limit" "" 1 "snapshot: a.png was not written" "" \
    -- --headless --snapshot 2s=a.png --run-for 2
run_case "a snapshot after ESC, one before" "" 1 "^orbilo: snapshot: b.png was not written" "a.png:f" \
    -- --headless --keys esc@1s --snapshot 0.5s=a.png --snapshot 5s=b.png
for option in --png --frame-hashes --record; do
    run_case "$option ''" "" 2 "^orbilo: $option: the file name is empty$" "" -- --headless "$option" ''
done
run_case "a key script ending in a comma" "" 2 "^orbilo: --keys: 'esc@1s,' ends without a key" "" -- --keys esc@1s,
run_case "a time of day ending in a colon" "" 2 "^orbilo: --start-time: '12:00:' is not a time of day" "" -- --start-time 12:00:

# --- long names: a 240-character name works; one too long for the folder fails before the run
run_case "a 240-character name" "" 0 '' "$long_name:f" -- --headless --keys esc@0s --png "$long_name"
run_case "a 256-character name" "" 1 "^orbilo: png: cannot write $too_long: File name too long$" "" \
    -- --headless --png "$too_long"
[[ ! -s $work/case-$case_number/out.txt ]] || fail "a 256-character name: the program ran"

# --- ffmpeg stand-ins on PATH: nothing written, or an error of its own; a recording of no frames
mkdir "$work/silent" "$work/says"
printf '#!/bin/sh\ncat >/dev/null\nexit 0\n' >"$work/silent/ffmpeg"
printf '#!/bin/sh\ncat >/dev/null\necho "first line" >&2\necho "Conversion failed!" >&2\nexit 1\n' >"$work/says/ffmpeg"
chmod +x "$work/silent/ffmpeg" "$work/says/ffmpeg"
PATH=$work/silent:$PATH run_case "ffmpeg that writes nothing" "" 1 \
    '^orbilo: record: cannot write x.mp4: ffmpeg wrote nothing$' "" -- --headless --run-for 1s --record x.mp4
PATH=$work/says:$PATH run_case "ffmpeg that fails" "" 1 \
    '^orbilo: record: cannot write x.mp4: ffmpeg failed \(exit status 1\): Conversion failed!$' "" \
    -- --headless --run-for 1s --record x.mp4
run_case "a GIF of no frames" "" 1 '^orbilo: record: nothing to record: the run ended at 0.0 s' "" \
    -- --headless --run-for 0 --record z.gif
if command -v ffmpeg >/dev/null; then
    run_case "an MP4 into a FIFO is streamed" "mkfifo v.mp4; fifo_reader v.mp4 got.mp4" 0 'stopped after 1.0 s' "got.mp4:f v.mp4:p" \
        -- --headless --run-for 1s --record v.mp4
fi

# --- closed pipes: exit 1 with a message, nothing left that looks complete. The pipe's reader
# is gone before the run starts.
closed_pipe() { /usr/bin/python3 -c 'import os, sys
r, w = os.pipe(); os.close(r); os.dup2(w, 1); os.execvp(sys.argv[1], sys.argv[1:])' "$@"; }
mkdir "$work/pipe1" "$work/pipe2"
(cd "$work/pipe1" && closed_pipe "$orbilo" --headless --frame-hashes h.txt --png end.png 2>err.txt)
status=$?
[[ $status -eq 1 ]] || fail "program text into a closed pipe: exit $status"
grep -qx "orbilo: cannot write the program's text to standard output: Broken pipe" "$work/pipe1/err.txt" ||
    fail "program text into a closed pipe: $(cat "$work/pipe1/err.txt")"
[[ $(listing "$work/pipe1") == "" ]] || fail "program text into a closed pipe left $(listing "$work/pipe1")"
(cd "$work/pipe2" && closed_pipe "$orbilo" --headless --record - --frame-hashes h.txt 2>err.txt)
status=$?
[[ $status -eq 1 ]] || fail "a stream into a closed pipe: exit $status"
grep -qx "orbilo: record: cannot write to standard output: Broken pipe" "$work/pipe2/err.txt" ||
    fail "a stream into a closed pipe: $(cat "$work/pipe2/err.txt")"
[[ $(listing "$work/pipe2") == "" ]] || fail "a stream into a closed pipe left $(listing "$work/pipe2")"

# --- signals inside a recording, sent once its progress shows it under way. The frame hashes
# go to a FIFO that is no longer read after that, so the run cannot end before the signal.
# The snapshot taken before the signal stays; the unfinished recording, the --png picture and
# ffmpeg are gone.
signal_case() { # SIGNAL VIA NUMBER RECORDING
    local dir=$work/signal-$1-$4
    mkdir "$dir" && mkfifo "$dir/hold"
    (cd "$dir" && /usr/bin/python3 "$source_dir/tests/cli/signal_run.py" "$1" "$2" hold -- \
        "$orbilo" --headless --record "$4" --frame-hashes hold --snapshot 0.2s=early.png --png end.png >result.txt)
    local first; first=$(head -1 "$dir/result.txt")
    [[ $first == "signal $3" ]] || fail "SIG$1 during $4: ended by '$first' ($(tail -n +2 "$dir/result.txt" | tr '\r' '|' | tail -c 300))"
    grep -q "orbilo: stopped by SIG$1; the unfinished output files were removed" "$dir/result.txt" ||
        fail "SIG$1 during $4: no message ($(tr '\r' '|' <"$dir/result.txt" | tail -c 300))"
    local got; got=$(cd "$dir" && ls -A | grep -v -e '^result\.txt$' | tr '\n' ' ')
    [[ $got == "early.png hold " ]] || fail "SIG$1 during $4: the folder holds '$got'"
    local pid
    for pid in $(pgrep -x ffmpeg); do
        [[ $(readlink "/proc/$pid/cwd") != "$dir" ]] || fail "SIG$1 during $4: ffmpeg $pid is still running"
    done
}
if [[ -x /usr/bin/python3 ]]; then
    signal_case TERM kill 15 x.y4m
    signal_case HUP kill 1 x.y4m
    if command -v ffmpeg >/dev/null; then
        signal_case INT terminal 2 x.mp4
        signal_case INT group 2 x.webm
        signal_case TERM kill 15 x.gif
    else
        signal_case INT terminal 2 x.y4m
        signal_case INT group 2 x.y4m
    fi
else
    fail "python3 is missing (scripts/setup.sh --test installs it)"
fi

# --- a PNG picture onto a terminal is refused before the run; a pipe takes it
terminal_run() { /usr/bin/python3 -c 'import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
while True:
    try:
        data = os.read(fd, 4096)
    except OSError: break
    if not data: break
    sys.stdout.buffer.write(data)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))' "$@" 2>&1; }
for output in "--png -" "--snapshot 0.1s=-"; do
    said=$(terminal_run "$orbilo" --headless --keys esc@1s $output)
    status=$?
    [[ $status -eq 1 && $said == *"standard output is a terminal, not a place for a PNG picture"* ]] ||
        fail "$output onto a terminal: exit $status, $(printf %q "$said" | head -c 300)"
done
"$orbilo" --headless --keys esc@0s --png - 2>/dev/null | head -c 8 | od -An -tx1 | grep -q '89 50 4e 47' ||
    fail "--png - into a pipe wrote no PNG"

# --- messages: one line and a hint for a bad option, short forms, -- ends the options, and
# --help within 80 columns with the window's keys.
"$orbilo" --bogus >/dev/null 2>"$work/err.txt"
status=$?
[[ $status -eq 2 && $(cat "$work/err.txt") == "orbilo: unknown option '--bogus'"$'\n'"Try 'orbilo --help'." ]] ||
    fail "a bad option: exit $status, $(cat "$work/err.txt")"
"$orbilo" -h >"$work/help.txt" 2>&1 || fail "-h failed"
cmp -s "$work/help.txt" <("$orbilo" --help) || fail "-h is not --help"
"$orbilo" -V | grep -Eq '^orbilo [0-9]' || fail "-V is not --version"
"$orbilo" -- extra >/dev/null 2>"$work/err.txt"
[[ $? -eq 2 ]] && grep -qx "orbilo: unexpected argument 'extra'" "$work/err.txt" || fail "-- extra: $(cat "$work/err.txt")"
"$orbilo" --headless --keys esc@0s -- >/dev/null 2>&1 || fail "a final -- is refused"
$can_mknod && mknod "$work/full" c 1 7
for question in --help --version; do
    if $can_mknod; then
        "$orbilo" $question >"$work/full" 2>"$work/err.txt"
        status=$?
        [[ $status -eq 1 ]] && grep -qx "orbilo: cannot write the ${question#--} to standard output: No space left on device" \
            "$work/err.txt" || fail "$question onto a full device: exit $status, $(cat "$work/err.txt")"
    fi
    "$orbilo" $question >&- 2>/dev/null && fail "$question onto a closed standard output succeeded"
done
# A value with a newline stays on the message's one line.
"$orbilo" --headless --png $'no\nsuch/x.png' >/dev/null 2>"$work/err.txt"
[[ $(cat "$work/err.txt") == "orbilo: png: cannot write no\nsuch/x.png: No such file or directory" ]] ||
    fail "a newline in a value: $(cat "$work/err.txt")"
"$orbilo" --keys $'esc@1s\nx' >/dev/null 2>"$work/err.txt"
[[ $(wc -l <"$work/err.txt") -eq 2 ]] || fail "a newline in a bad value: $(cat "$work/err.txt")"
# The window's own options with a headless run: refused as --start-at is.
for option in --fullscreen "--filter nearest" --stats --side-view "--speed 2" "--start-at 5s"; do
    for run in --headless "--frame-hashes h.txt"; do
        "$orbilo" $run $option >/dev/null 2>"$work/err.txt"
        status=$?
        [[ $status -eq 2 ]] && grep -q "^orbilo: ${option%% *}: " "$work/err.txt" ||
            fail "$option with $run: exit $status, $(cat "$work/err.txt")"
    done
done
wide=$(awk 'length > 80' "$work/help.txt")
[[ -z $wide ]] || fail "--help lines past 80 columns: $wide"
for key in F11 F12 F12+P F12+V; do
    grep -q "$key" "$work/help.txt" || fail "--help does not list $key"
done

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "outputs: all $case_number cases and the signal, pipe and message checks passed"

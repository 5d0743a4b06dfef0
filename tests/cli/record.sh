#!/usr/bin/env bash
# Recording with the orbilo command: formats, frame counts, resampling, determinism, standard
# output, errors before and during a run, and the ffmpeg outputs.
set -uo pipefail
build=$(cd "$1" && pwd)
orbilo=$build/orbilo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# Frames whose vertical sync falls within the first T seconds: syncs begin at line 412 of each
# frame of 359,200 dots at 25.175 MHz.
frames_in() { awk -v t="$1" 'BEGIN { n = int((t * 25175000 - 412 * 800) / 359200) + 1; print n }'; }
frame_bytes=$((6 + 640 * 400 * 3 / 2))
y4m_frames() { # file header_bytes
    local size; size=$(stat -c %s "$1")
    echo $(((size - $2) / frame_bytes))
}

# --- y4m file: header, frame count, frame hashes of the same run, byte-identical twice.
"$orbilo" --headless --run-for 0.5s --record a.y4m --frame-hashes a.txt >/dev/null 2>err.txt
check "y4m run exits 0" test $? -eq 0
header=$(head -n 1 a.y4m)
check "y4m header '$header'" test "$header" = "YUV4MPEG2 W640 H400 F125875:1796 Ip A5:6 C420jpeg"
expected=$(frames_in 0.5)
check "y4m frames $(y4m_frames a.y4m $((${#header} + 1))) = $expected" test "$(y4m_frames a.y4m $((${#header} + 1)))" -eq "$expected"
check "y4m size is whole frames" test $((($(stat -c %s a.y4m) - ${#header} - 1) % frame_bytes)) -eq 0
check "frame hash lines = $expected" test "$(wc -l <a.txt)" -eq "$expected"
bad_lines=$(grep -cvE '^[0-9]+ [0-9]+\.[0-9]{9} (13h|Z|16c|text|blank)(:[0-9]+x[0-9]+@[0-9]+\.[0-9]{2})? [0-9a-f]{64}$' a.txt)
check "every frame hash line well formed ($bad_lines bad)" test "$bad_lines" -eq 0
check "frame numbers count from 0" test "$(awk 'NR == 1 { print $1 } END { print $1 }' a.txt | tr '\n' ' ')" = "0 $((expected - 1)) "
check "no progress bar off a terminal" test ! -s err.txt -o "$(grep -c 'recording' err.txt)" -eq 0
"$orbilo" --headless --run-for 0.5s --record b.y4m --frame-hashes b.txt >/dev/null 2>&1
check "the same command gives the same y4m" cmp -s a.y4m b.y4m
check "the same command gives the same frame hashes" cmp -s a.txt b.txt
# Frame hashes alone give the same lines.
"$orbilo" --headless --run-for 0.5s --frame-hashes c.txt >/dev/null 2>&1
check "frame hashes without --record" cmp -s a.txt c.txt

# A snapshot and the frame hashes on one name: refused before the run, nothing written.
"$orbilo" --headless --run-for 0.5s --snapshot 0.25s=shared.txt --frame-hashes shared.txt >/dev/null 2>err.txt
status=$?
check "snapshot and frame hashes on one name: exit 2 ($(cat err.txt))" test $status -eq 2
check "snapshot and frame hashes on one name: message" grep -q "^orbilo: --snapshot 'shared.txt' names the same file as --frame-hashes 'shared.txt'" err.txt
check "snapshot and frame hashes on one name: no file" test ! -e shared.txt

# --- numbered PNGs at 10 frames a second: 1 s of the VGA's 70 frames gives 10 output frames.
mkdir frames
"$orbilo" --headless --run-for 1s --fps 10 --record 'frames/f%05d.png' >/dev/null 2>&1
check "png sequence exits 0" test $? -eq 0
names=$(cd frames && ls | tr '\n' ' ')
check "png names: $names" test "$names" = "$(for i in $(seq 0 9); do printf 'f%05d.png ' "$i"; done)"
check "png carries pHYs" grep -qa pHYs frames/f00000.png

# --- the stream on standard output, with the console's lines kept off it: the ESC queued at
# the first frame ends the demo at its first test point.
"$orbilo" --headless --keys esc@f1 --fps 2 --record - >stream.y4m 2>stream.err
check "stream exits 0" test $? -eq 0
check "stream starts with the y4m header" test "$(head -c 9 stream.y4m)" = "YUV4MPEG2"
check "console lines not in the stream" test "$(grep -ca 'Power to the' stream.y4m)" -eq 0
check "console lines on standard error" grep -q 'Power to the' stream.err
"$orbilo" --headless --keys esc@f1 >console.txt 2>/dev/null
check "console lines on standard output otherwise" grep -q 'Power to the' console.txt

# --- the progress bar on a terminal.
if command -v script >/dev/null; then
    script -qec "$orbilo --headless --run-for 2s --record $work/tty.y4m 1>/dev/null" /dev/null >tty.txt 2>&1
    check "progress bar on a terminal" grep -q 'recording \[#*\.*\] *100%' tty.txt
    # A recording that fails ends the bar's line, so the error has a line of its own.
    mkdir tty-full
    script -qec "ulimit -f 2048; trap '' XFSZ; exec $orbilo --headless --run-for 5s --record $work/tty-full/x.y4m 1>/dev/null" \
        /dev/null >tty-full.txt 2>&1
    check "a failed recording's bar: $(tr '\r' '|' <tty-full.txt)" grep -q '^orbilo: record: cannot write' tty-full.txt
fi

# --- errors before the run: exit 1, one clear line, the program not started.
mkdir adir.y4m
for target_arg in /nonexistent/x.y4m /nonexistent/f%05d.png /nonexistent/x.mp4 adir.y4m; do
    "$orbilo" --headless --record "$target_arg" >out.txt 2>err.txt
    status=$?
    check "unwritable $target_arg: exit 1 (got $status)" test $status -eq 1
    check "unwritable $target_arg: message" grep -q "cannot write ${target_arg%%\%*}" err.txt
    check "unwritable $target_arg: the program did not run" test ! -s out.txt
done
"$orbilo" --headless --frame-hashes /nonexistent/h.txt >out.txt 2>err.txt
check "unwritable frame hashes: exit 1" test $? -eq 1
check "unwritable frame hashes: the program did not run" test ! -s out.txt
for bad in x.avi 'f%s.png' f.png 'f%d%d.png'; do
    "$orbilo" --headless --record "$bad" >/dev/null 2>err.txt
    check "bad record name $bad: exit 2" test $? -eq 2
done
"$orbilo" --headless --fps 30 >/dev/null 2>&1
check "--fps without --record: exit 2" test $? -eq 2

# --- a full disk during the run: exit 1, a clear error, no file that looks complete. The file
# size limit stands in for the disk (the signal it raises is ignored, so writes fail EFBIG).
mkdir full
(ulimit -f 2048; trap '' XFSZ; exec "$orbilo" --headless --run-for 5s --record full/x.y4m) >/dev/null 2>err.txt
check "full disk: exit 1" test $? -eq 1
check "full disk: message" grep -q 'record: cannot write full/x.y4m: File too large' err.txt
check "full disk: nothing left behind ($(ls -A full | tr '\n' ' '))" test -z "$(ls -A full)"
(ulimit -f 200; trap '' XFSZ; exec "$orbilo" --headless --run-for 30s --scale 2 --record full/x.gif) >/dev/null 2>err.txt
check "full disk, gif: exit 1" test $? -eq 1
check "full disk, gif: message ($(cat err.txt))" grep -q 'record: cannot write full/x.gif: File too large' err.txt
check "full disk, gif: nothing left behind ($(ls -A full | tr '\n' ' '))" test -z "$(ls -A full)"
# A full device of the test's own (the kernel's full device, made in the scratch folder).
if mknod "$work/full-device" c 1 7 2>/dev/null; then
  "$orbilo" --headless --run-for 5s --record - >"$work/full-device" 2>err.txt
  check "full standard output: exit 1" test $? -eq 1
  check "full standard output: message" grep -q 'record: cannot write to standard output: No space left on device' err.txt
fi

# --- videos through ffmpeg.
if command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null; then
    video_frames=$(frames_in 0.3)
    for container in mp4 webm; do
        "$orbilo" --headless --run-for 0.3s --record "v.$container" >/dev/null 2>err.txt
        status=$?
        check "$container: exit 0 ($(cat err.txt))" test $status -eq 0
        probe=$(ffprobe -v error -count_frames -select_streams v -show_entries \
            stream=width,height,nb_read_frames,sample_aspect_ratio,color_range,color_space,color_transfer,color_primaries \
            -of default=nw=1 "v.$container" | tr '\n' ' ')
        colours="color_range=tv color_space=smpte170m color_transfer=iec61966-2-1 color_primaries=bt709"
        case $container in
        mp4) want="width=640 height=400 sample_aspect_ratio=5:6 $colours nb_read_frames=$video_frames " ;;
        webm) want="width=640 height=480 sample_aspect_ratio=1:1 $colours nb_read_frames=$video_frames " ;;
        esac
        check "$container: '$probe' is '$want'" test "$probe" = "$want"
        "$orbilo" --headless --run-for 0.3s --record "again.$container" >/dev/null 2>&1
        check "$container: the same command gives the same file" cmp -s "v.$container" "again.$container"
    done
    # Square pixels for players that ignore the aspect: 960 x 720 at 4:3.
    for container in mp4 webm; do
        "$orbilo" --run-for 0.3s --square-pixels --record "sq.$container" >/dev/null 2>err.txt
        check "square $container: exit 0 ($(cat err.txt))" test $? -eq 0
        probe=$(ffprobe -v error -select_streams v -show_entries stream=width,height,sample_aspect_ratio,display_aspect_ratio \
            -of default=nw=1 "sq.$container" | tr '\n' ' ')
        check "square $container: '$probe'" \
            test "$probe" = "width=960 height=720 sample_aspect_ratio=1:1 display_aspect_ratio=4:3 "
    done
    # The MP4's index comes before its frames, so that it plays while it downloads.
    atoms=$(ffprobe -v trace v.mp4 2>&1 | grep -oE "type:'(moov|mdat)'" | tr '\n' ' ')
    check "mp4 index first: $atoms" test "$atoms" = "type:'moov' type:'mdat' "
    # Names that ffmpeg would read as an option or another protocol are files all the same.
    for name in -dash.mp4 pipe:1.mp4; do
        "$orbilo" --headless --run-for 0.3s --record="$name" >stdout.bin 2>err.txt
        status=$?
        check "$name: exit 0 ($(cat err.txt))" test $status -eq 0
        check "$name: the same video" cmp -s v.mp4 "./$name"
        check "$name: nothing on standard output" test ! -s stdout.bin
    done
    check "no temporary files left by ffmpeg outputs ($(ls -A | grep '^\.' | tr '\n' ' '))" test -z "$(ls -A | grep '^\.')"
fi
# --- GIF, written without ffmpeg: 320 x 240 (640 x 480 with --scale 2), no delay under 2/100 s,
# as long as the run; the same command gives the same file. tests/gif_writer_test.cpp compares
# its pictures with the emulated frames.
PATH=/nonexistent "$orbilo" --run-for 2s --record v.gif >/dev/null 2>err.txt
check "gif without ffmpeg: exit 0 ($(cat err.txt))" test $? -eq 0
"$orbilo" --run-for 2s --record again.gif >/dev/null 2>&1
check "gif: the same command gives the same file" cmp -s v.gif again.gif
"$orbilo" --run-for 2s --scale 2 --record big.gif >/dev/null 2>&1
gif_facts() {
    /usr/bin/python3 - "$1" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
delays = []
try:
    while True:
        delays.append(im.info.get("duration", 0))
        im.seek(im.tell() + 1)
except EOFError:
    pass
print(im.size[0], im.size[1], min(delays), sum(delays))
PY
}
check "gif: size, shortest delay, length in ms: $(gif_facts v.gif)" test "$(gif_facts v.gif)" = "320 240 20 2000"
check "gif --scale 2: $(gif_facts big.gif)" test "$(gif_facts big.gif | cut -d' ' -f1-2)" = "640 480"
"$orbilo" --run-for 2s --fps 30 --record slow.gif >/dev/null 2>&1
check "gif at 30 frames a second: $(gif_facts slow.gif)" test "$(gif_facts slow.gif | cut -d' ' -f3-)" = "30 2000"
"$orbilo" --run-for 1s --fps 60 --record fast.gif >/dev/null 2>err.txt
check "gif faster than 50 frames a second: exit 2" test $? -eq 2
check "gif faster than 50 frames a second: message" grep -q 'a GIF plays at most 50 frames a second' err.txt

# --- clips: only the span from --from to --to is recorded (frames whose sync begins in it), for
# every format and the frame hashes; the run ends at --to.
"$orbilo" --from 1s --to 1.5s --record clip.y4m --frame-hashes clip.txt >clip.out 2>err.txt
check "clip: exit 0, quietly ($(cat err.txt))" test $? -eq 0 -a ! -s err.txt
span_frames=$(($(frames_in 1.5) - $(frames_in 1)))
check "clip y4m frames $(y4m_frames clip.y4m $((${#header} + 1))) = $span_frames" \
    test "$(y4m_frames clip.y4m $((${#header} + 1)))" -eq "$span_frames"
check "clip hash lines = $span_frames" test "$(wc -l <clip.txt)" -eq "$span_frames"
check "clip hashes keep their frame numbers and times, within the span" \
    awk -v first="$(frames_in 1)" 'NR == 1 && $1 != first { exit 1 } $2 < 1 || $2 >= 1.5 { exit 1 }' clip.txt
"$orbilo" --run-for 1.5s --frame-hashes whole.txt >/dev/null 2>&1
check "clip hashes are those of the whole run" cmp -s clip.txt <(awk '$2 >= 1' whole.txt)
mkdir clip-frames
"$orbilo" --from 1s --to 2s --fps 10 --record 'clip-frames/f%03d.png' >/dev/null 2>&1
check "clip png frames: $(ls clip-frames | wc -l)" test "$(ls clip-frames | wc -l)" -eq 10
"$orbilo" --from 1s --to 2s --record clip.gif >/dev/null 2>&1
check "clip gif: $(gif_facts clip.gif)" test "$(gif_facts clip.gif | cut -d' ' -f4)" = 1000
if command -v script >/dev/null; then
    script -qec "$orbilo --from 1s --to 3s --record $work/tty-clip.y4m 1>/dev/null" /dev/null >tty-clip.txt 2>&1
    check "progress bar of the span: $(tr '\r' '|' <tty-clip.txt)" \
        grep -q '100%  2.0 of 2.0 s (1.0 to 3.0 s)' tty-clip.txt
fi
"$orbilo" --keys esc@f1 --from 30s --record late.y4m >/dev/null 2>err.txt
check "span after the run: exit 1" test $? -eq 1
check "span after the run: message ($(cat err.txt))" grep -q 'record: nothing to record: the run ended at .*before --from 30.0 s' err.txt
check "span after the run: no file" test ! -e late.y4m
for bad in "--from 2s" "--to 2s" "--record x.y4m --from 2s --to 2s" "--record x.y4m --from 3s --to 1s" \
    "--record x.y4m --from soon" "--record 'f%d.png' --square-pixels"; do
    eval "\"\$orbilo\" $bad" >/dev/null 2>err.txt
    check "bad span or shape '$bad': exit 2" test $? -eq 2
done

# --- a video stream is not written to a terminal.
if command -v script >/dev/null; then
    script -qec "$orbilo --run-for 1s --record -; echo status=\$?" /dev/null >tty-stream.txt 2>&1
    check "stream to a terminal: refused ($(tr -d '\r' <tty-stream.txt | head -c 300))" \
        grep -q 'standard output is a terminal' tty-stream.txt
    check "stream to a terminal: exit 1" grep -q 'status=1' tty-stream.txt
    check "stream to a terminal: no video on it" test "$(grep -ca YUV4MPEG2 tty-stream.txt)" -eq 0
fi

# An encoder that stops reading at once, and one that reads everything and then fails: either
# way exit 1, a clear error, and no video left behind.
mkdir quits fails out
printf '#!/bin/sh\nexit 3\n' >quits/ffmpeg
printf '#!/bin/sh\ncat >/dev/null\nexit 1\n' >fails/ffmpeg
chmod +x quits/ffmpeg fails/ffmpeg
for stand_in in quits fails; do
    PATH=$work/$stand_in:$PATH "$orbilo" --headless --run-for 2s --record out/v.mp4 >/dev/null 2>err.txt
    check "ffmpeg $stand_in: exit 1" test $? -eq 1
    check "ffmpeg $stand_in: message ($(cat err.txt))" grep -q 'record: cannot write out/v.mp4: ffmpeg' err.txt
    check "ffmpeg $stand_in: nothing left behind ($(ls -A out | tr '\n' ' '))" test -z "$(ls -A out)"
done
# A stand-in found as ffmpeg (a script, which could pass its input on) is given copies, not the
# recorder's own pages: what it keeps is the very stream of a y4m file of the same run.
mkdir keeps
printf '#!/bin/sh\nexec cat >&3\n' >keeps/ffmpeg
chmod +x keeps/ffmpeg
PATH=$work/keeps:$PATH "$orbilo" --headless --run-for 8s --record kept.mp4 >/dev/null 2>err.txt
check "ffmpeg keeps: exit 0 ($(cat err.txt))" test $? -eq 0
"$orbilo" --headless --run-for 8s --record kept.y4m >/dev/null 2>&1
check "ffmpeg keeps: the stream of the y4m file" cmp -s kept.mp4 kept.y4m
PATH=/nonexistent "$orbilo" --headless --run-for 0.3s --record v.mp4 >out.txt 2>err.txt
check "no ffmpeg: exit 1" test $? -eq 1
check "no ffmpeg: names the Debian package" grep -q 'Debian package ffmpeg' err.txt
check "no ffmpeg: the program did not run" test ! -s out.txt

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all recording checks passed"

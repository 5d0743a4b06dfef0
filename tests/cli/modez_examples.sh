#!/usr/bin/env bash
# The page-flipping and double-buffer examples run headless, stop at a scripted ESC, leave text
# mode behind with their closing line, and give a snapshot of the animation.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The width and height in a PNG's header, as "W H".
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }'; }

declare -A size=([modez_pages]="320 400" [double_buffer_frames]="320 200")
for program in modez_pages double_buffer_frames; do
    if [[ ! -x "$build/$program" ]]; then
        echo "$program was not built" >&2
        exit 1
    fi
    out=$("$build/$program" --headless --keys esc@2s --snapshot 1s="$work/$program.png" 2>"$work/err")
    if [[ "$out" != "$program: "*" frames shown" ]]; then
        echo "$program: unexpected output '$out'" >&2
        cat "$work/err" >&2
        exit 1
    fi
    # ESC at 2 s on a 70 Hz display: about 140 frames, each shown once.
    frames=${out#"$program: "}
    frames=${frames%% *}
    if (( frames < 130 || frames > 150 )); then
        echo "$program: $frames frames in 2 s" >&2
        exit 1
    fi
    got=$(png_size "$work/$program.png")
    if [[ "$got" != "${size[$program]}" ]]; then
        echo "$program: snapshot is $got, not ${size[$program]}" >&2
        exit 1
    fi
done

#!/usr/bin/env bash
# How much of one core the demo takes while it plays in a window, on a virtual X server.
#   bench/cpu_use.sh [BUILD_DIR] [SECONDS] [-- OPTIONS...]
# Plays build/orbilo for SECONDS (default 20) of real time, or until the demo ends, from its first
# second on (start-up, the loading of the display's libraries, is left out), and prints the process's processor time
# over that span (user and system, every thread, from /proc/PID/stat) as a share of one core, and
# its peak resident memory (VmHWM) at the end of the span.
# Options after -- go to orbilo (for example --scale 2 or --filter nearest).
set -euo pipefail
usage() { echo "usage: bench/cpu_use.sh [BUILD_DIR] [SECONDS] [-- OPTIONS...]" >&2; exit 2; }
# The words before -- are BUILD_DIR and SECONDS; what follows it goes to orbilo.
positional=()
while (($# > 0)) && [[ $1 != "--" ]]; do
  positional+=("$1")
  shift
done
(($# > 0)) && shift
((${#positional[@]} <= 2)) || usage
build=${positional[0]:-build}
span=${positional[1]:-20}
[[ $span =~ ^[0-9]+$ ]] || usage
orbilo=$(cd "$build" && pwd)/orbilo
[[ -x $orbilo ]] || { echo "cpu_use: $orbilo is not built" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "cpu_use: Xvfb is not installed (scripts/setup.sh --test)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
run=""
cleanup() {
  [[ -n $run ]] && kill "$run" 2>/dev/null && wait "$run" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "cpu_use: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

ticks_per_second=$(getconf CLK_TCK)
# utime and stime are fields 14 and 15, counted after the command name's closing parenthesis.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

"$orbilo" --stats "$@" >"$work/out.txt" 2>"$work/err.txt" &
run=$!
sleep 1
kill -0 "$run" 2>/dev/null || { echo "cpu_use: orbilo ended at once: $(cat "$work/err.txt")" >&2; exit 1; }
start_ticks=$(cpu_ticks "$run")
start_ns=$(date +%s%N)
# The span ends early when the demo does (its closing lines reach standard output).
ended=""
for _ in $(seq $((span * 10))); do
  sleep 0.1
  kill -0 "$run" 2>/dev/null || { echo "cpu_use: orbilo stopped: $(cat "$work/err.txt")" >&2; exit 1; }
  if grep -q "Extra Greetings" "$work/out.txt"; then ended=" (the demo ended)"; break; fi
done
end_ticks=$(cpu_ticks "$run")
end_ns=$(date +%s%N)
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$run/status")
kill "$run"
wait "$run" 2>/dev/null || true
run=""

awk -v ended="$ended" -v t="$((end_ticks - start_ticks))" -v hz="$ticks_per_second" -v ns="$((end_ns - start_ns))" \
    -v peak="$peak_kib" 'BEGIN {
  seconds = ns / 1e9
  printf "cpu_use: %.2f s of processor time in %.1f s of play%s: %.1f%% of one core; peak resident memory %.1f MB\n",
         t / hz, seconds, ended, 100 * t / hz / seconds, peak / 1024
}'
grep -h "frames:" "$work/err.txt" | sed 's/^/cpu_use: /' || true

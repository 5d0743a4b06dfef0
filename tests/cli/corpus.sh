#!/usr/bin/env bash
# The corpus of DOS C programs (tests/corpus/), each built as it stands by orbilo-cc: every
# program runs headless with the options of its row in tests/corpus/checks.txt, and each of the
# row's checks must hold. A program without a row, or a row without its program, fails.
set -u
build=$1
source_dir=$2
exec /usr/bin/python3 - "$build" "$source_dir" <<'PY'
import hashlib, os, shlex, struct, subprocess, sys, tempfile, wave
from PIL import Image

build, source_dir = sys.argv[1], sys.argv[2]
corpus = os.path.join(source_dir, "tests", "corpus")
failures = []

def fail(name, text):
    failures.append(f"{name}: {text}")
    print(f"FAIL: {name}: {text}")

rows = {}
with open(os.path.join(corpus, "checks.txt")) as table:
    for number, line in enumerate(table, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [part.strip() for part in line.split("|")]
        if len(parts) != 3:
            fail("checks.txt", f"line {number} is not NAME | OPTIONS | CHECKS")
            continue
        rows[parts[0]] = (shlex.split(parts[1]), [c.strip() for c in parts[2].split(";") if c.strip()])

# A program is NAME.c, or a folder NAME/ of several sources and their headers.
programs = sorted(f[:-2] if f.endswith(".c") else f for f in os.listdir(corpus)
                  if f.endswith(".c") or os.path.isdir(os.path.join(corpus, f)))
for name in programs:
    if name not in rows:
        fail(name, "no row in tests/corpus/checks.txt")
for name in rows:
    if name not in programs:
        fail(name, "a row in checks.txt, but no tests/corpus/" + name + ".c or folder " + name + "/")

def picture(work, file):
    return Image.open(os.path.join(work, file)).convert("RGB")

AudioHz = 48000

# The samples of a --record NAME.wav and the moment of its first, from the --audio-hashes file
# NAME.txt beside it (its first line's time: the first recorded frame's vertical sync).
def sound(work, file):
    with wave.open(os.path.join(work, file)) as recording:
        frames = recording.readframes(recording.getnframes())
    with open(os.path.join(work, file[:-4] + ".txt")) as hashes:
        start = float(hashes.readline().split()[1])
    return struct.unpack("<%dh" % (len(frames) // 2), frames), start

def check(name, work, status, out, err, text):
    word, _, rest = text.partition(" ")
    args = rest.split()
    if word == "status":
        if status != int(rest):
            fail(name, f"exit status {status}, expected {rest}")
    elif word == "console":
        if rest not in out:
            fail(name, f"the console text has no {rest!r}: {out[-400:]!r}")
    elif word == "no-console":
        if rest in out:
            fail(name, f"the console text has {rest!r}")
    elif word == "quiet":
        if err.strip():
            fail(name, f"standard error: {err.strip()[-400:]}")
    elif word == "error":
        if rest not in err:
            fail(name, f"standard error has no {rest!r}: {err[-400:]!r}")
    elif word == "folder":
        held = sorted(os.listdir(work))
        want = [] if rest == "-" else sorted(rest.split(","))
        if held != want:
            fail(name, f"the folder holds {held}, expected {want}")
    elif word == "size":
        size = "%dx%d" % picture(work, args[0]).size
        if size != args[1]:
            fail(name, f"{args[0]} is {size}, expected {args[1]}")
    elif word == "pixel":
        x, y = (int(v) for v in args[1].split(","))
        want = tuple(int(v) for v in args[2].split(","))
        got = picture(work, args[0]).getpixel((x, y))
        if got != want:
            fail(name, f"{args[0]} at {x},{y} is {got}, expected {want}")
    elif word == "colours":
        count = len(picture(work, args[0]).getcolors(1 << 24))
        bound = int(args[1][1:])
        if (args[1][0] == ">" and count <= bound) or (args[1][0] == "<" and count >= bound):
            fail(name, f"{args[0]} has {count} colours, expected {args[1]}")
    elif word == "pixels":
        digest = hashlib.sha256(picture(work, args[0]).tobytes()).hexdigest()
        if digest != args[1]:
            fail(name, f"{args[0]}'s pixels hash to {digest}, expected {args[1]}")
    elif word in ("differ", "same"):
        equal = picture(work, args[0]).tobytes() == picture(work, args[1]).tobytes()
        if equal != (word == "same"):
            fail(name, f"{args[0]} and {args[1]} are {'the same' if equal else 'different'}")
    elif word == "changes":
        with open(os.path.join(work, args[0])) as hashes:
            lines = [line.split() for line in hashes if line.strip()]
        changes = sum(1 for a, b in zip(lines, lines[1:]) if a[-1] != b[-1])
        low, high = (int(v) for v in args[1].split(".."))
        if not low <= changes <= high:
            fail(name, f"{changes} changes of picture in {args[0]}, expected {args[1]}")
    elif word == "rate":
        # The frames of one picture geometry come at HZ a second, to 0.1 %: from the frame hash
        # file's times of consecutive frames of that geometry.
        with open(os.path.join(work, args[0])) as hashes:
            lines = [line.split() for line in hashes if line.strip()]
        times = [(float(a[1]), float(b[1])) for a, b in zip(lines, lines[1:]) if a[2] == b[2] == args[1]]
        if not times:
            fail(name, f"no two frames in a row of {args[1]} in {args[0]}")
        else:
            hz = len(times) / sum(b - a for a, b in times)
            if abs(hz / float(args[2]) - 1) > 0.001:
                fail(name, f"{args[1]} frames at {hz:.3f} a second in {args[0]}, expected {args[2]}")
    elif word in ("tone", "onset"):
        samples, start = sound(work, args[0])
        if word == "tone":
            # The tone's period in samples, from its rising zero crossings (interpolated).
            want = AudioHz / float(args[1])
            first, last = (int((float(t) - start) * AudioHz) for t in args[2].split(".."))
            rises = [n - 1 + -samples[n - 1] / (samples[n] - samples[n - 1])
                     for n in range(max(first, 1), min(last, len(samples)))
                     if samples[n - 1] < 0 <= samples[n]]
            if len(rises) < 3:
                fail(name, f"{args[0]}: no tone in {args[2]} s")
            elif abs((rises[-1] - rises[0]) / (len(rises) - 1) - want) > 0.02:
                fail(name, f"{args[0]}: a period of {(rises[-1] - rises[0]) / (len(rises) - 1):.3f} samples in "
                           f"{args[2]} s, expected {want:.3f} ({args[1]} Hz)")
        else:
            # A step of the speaker's level at that emulated moment, to the sample: where the
            # samples cross the middle of its two sides.
            at = (float(args[1]) - start) * AudioHz
            n0 = round(at)
            before = sum(samples[n0 - 8:n0 - 3]) / 5
            after = sum(samples[n0 + 4:n0 + 9]) / 5
            middle = (before + after) / 2
            crossing = None
            for n in range(n0 - 3, n0 + 4):
                a, b = samples[n - 1] - middle, samples[n] - middle
                if (a < 0) != (b < 0):
                    crossing = n - 1 + a / (a - b)
                    break
            if abs(after - before) < 5000 or crossing is None:
                fail(name, f"{args[0]}: no step of the level at {args[1]} s")
            elif abs(crossing - at) > 0.5:
                fail(name, f"{args[0]}: the step at {args[1]} s falls {crossing - at:+.2f} samples off")
    else:
        fail(name, f"unknown check {text!r}")

for name in programs:
    if name not in rows:
        continue
    program = os.path.abspath(os.path.join(build, "tests", "corpus", "corpus_" + name))
    if not os.access(program, os.X_OK):
        fail(name, f"not built: {program}")
        continue
    options, checks = rows[name]
    with tempfile.TemporaryDirectory() as work:
        try:
            run = subprocess.run([program, "--headless"] + options, cwd=work, capture_output=True,
                                 text=True, errors="replace", stdin=subprocess.DEVNULL, timeout=300)
        except subprocess.TimeoutExpired:
            fail(name, "did not end within 300 s")
            continue
        for text in checks:
            try:
                check(name, work, run.returncode, run.stdout, run.stderr, text)
            except (OSError, ValueError, IndexError) as error:
                fail(name, f"{text}: {error}")

print(f"corpus: {len(programs)} programs, {len(failures)} failures")
sys.exit(1 if failures else 0)
PY

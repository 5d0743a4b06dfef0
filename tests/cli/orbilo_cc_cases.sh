#!/usr/bin/env bash
# orbilo-cc's translation of declarators and constructs, case by case (tests/orbilo_cc_cases.txt):
# each case's C++ must hold the expected text, or its translation must fail with the expected
# error at case.c:LINE:COLUMN. Then its command line: usage errors, and a program of two sources.
set -u
build=$1
source_dir=$2
exec /usr/bin/python3 - "$build" "$source_dir" <<'PY'
import os, re, subprocess, sys, tempfile

build, source_dir = sys.argv[1], sys.argv[2]
translator = os.path.abspath(os.path.join(build, "tools", "orbilo-cc", "orbilo-cc"))
prefix = "#include <dos.h>\n#include <stdio.h>\n#include <alloc.h>\n#include <string.h>\n#include <time.h>\n#include <limits.h>\n"
line_of_case = prefix.count("\n") + 1
squash = lambda text: re.sub(r"\s+", "", text)
failures = 0
cases = 0
with open(os.path.join(source_dir, "tests", "orbilo_cc_cases.txt")) as table, tempfile.TemporaryDirectory() as work:
    for line in table:
        if not line.strip() or line.startswith("#"):
            continue
        source, _, expected = (part.strip() for part in line.partition("=>"))
        source = source.replace("\\n", "\n")
        line_of_case = prefix.count("\n") + source.count("\n") + 1
        cases += 1
        path = os.path.join(work, "case.c")
        with open(path, "w") as c:
            c.write(prefix + source + "\n")
        run = subprocess.run([translator, "--translate-only", path, "-o", os.path.join(work, "case.cpp")],
                             capture_output=True, text=True)
        if expected.startswith("error:"):
            where = re.search(r"case\.c:(\d+):(\d+): error: (.*)", run.stderr)
            if run.returncode == 0 or where is None or int(where.group(1)) != line_of_case or \
                    expected[len("error:"):].strip() not in run.stderr:
                failures += 1
                print(f"FAIL: {source}\n  expected {expected} at case.c:{line_of_case}\n  got status {run.returncode}: {run.stderr.strip()}")
            continue
        if run.returncode != 0:
            failures += 1
            print(f"FAIL: {source}\n  expected {expected}\n  the translation failed: {run.stderr.strip()}")
            continue
        with open(os.path.join(work, "case.cpp")) as cxx:
            translated = cxx.read()
        if squash(expected) not in squash(translated):
            body = translated.split('#line 1', 1)[-1].strip().splitlines()
            failures += 1
            print(f"FAIL: {source}\n  expected {expected}\n  got: {body[line_of_case - 1:line_of_case + 2] if len(body) >= line_of_case else body}")
    # The command line: usage errors exit 2, an unreadable source 1, each with one line; two
    # sources make one program, their globals shared.
    for args, status, text in (([], 2, "no source given"), (["--bogus", "x.c"], 2, "unknown option --bogus"),
                               ([os.path.join(work, "missing.c")], 1, "cannot read")):
        cases += 1
        run = subprocess.run([translator] + args, capture_output=True, text=True, cwd=work)
        if run.returncode != status or text not in run.stderr:
            failures += 1
            print(f"FAIL: orbilo-cc {' '.join(args)}: status {run.returncode}, said {run.stderr.strip()!r}")
    with open(os.path.join(work, "main.c"), "w") as c:
        c.write("#include <stdio.h>\nextern int counter;\nvoid count(int n);\n"
                "int main(void) { count(5); count(7); printf(\"counter %d\\n\", counter); return counter; }\n")
    with open(os.path.join(work, "count.c"), "w") as c:
        c.write("int counter = 0;\nvoid count(int n) { counter += n; }\n")
    cases += 1
    built = subprocess.run([translator, "main.c", "count.c", "-o", "counted"], capture_output=True, text=True, cwd=work)
    run = subprocess.run([os.path.join(work, "counted"), "--headless"], capture_output=True, text=True) \
        if built.returncode == 0 else None
    if run is None or run.returncode != 12 or "counter 12" not in run.stdout:
        failures += 1
        print(f"FAIL: two sources: {built.stderr.strip()} {run.returncode if run else ''} {run.stdout if run else ''}")

print(f"orbilo-cc cases: {cases - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
PY

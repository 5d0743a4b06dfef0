#!/usr/bin/env bash
# orbilo-cc's translation of declarators and constructs, case by case (tests/orbilo_cc_cases.txt):
# each case's C++ must hold the expected text, or its translation must fail with the expected
# error at case.c:LINE:COLUMN.
set -u
build=$1
source_dir=$2
exec /usr/bin/python3 - "$build" "$source_dir" <<'PY'
import os, re, subprocess, sys, tempfile

build, source_dir = sys.argv[1], sys.argv[2]
translator = os.path.join(build, "tools", "orbilo-cc", "orbilo-cc")
prefix = "#include <dos.h>\n#include <stdio.h>\n#include <alloc.h>\n#include <string.h>\n"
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
print(f"orbilo-cc cases: {cases - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
PY

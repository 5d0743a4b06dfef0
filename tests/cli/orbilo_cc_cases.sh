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


def build_and_run(label, work, sources, status, text):
    """Builds the sources into one program and runs it headless: it must exit with status and say text."""
    global cases, failures
    cases += 1
    built = subprocess.run([translator] + sources + ["-o", "built_prog"], capture_output=True, text=True, cwd=work)
    run = subprocess.run([os.path.join(work, "built_prog"), "--headless"], capture_output=True, text=True) \
        if built.returncode == 0 else None
    if run is None or run.returncode != status or text not in run.stdout:
        failures += 1
        print(f"FAIL: {label}: {built.stderr.strip()} {run.returncode if run else ''} {run.stdout if run else ''}")


with open(os.path.join(source_dir, "tests", "orbilo_cc_cases.txt")) as table, tempfile.TemporaryDirectory() as work:
    files, options = [], []
    for line in table:
        if not line.strip() or line.startswith("#"):
            continue
        # "%file NAME: TEXT" writes a header (or another source) beside case.c for the next case;
        # "%options ..." gives that case orbilo-cc's options.
        if line.startswith("%file "):
            name, _, text = line[len("%file "):].partition(":")
            files.append(os.path.join(work, name.strip()))
            os.makedirs(os.path.dirname(files[-1]), exist_ok=True)
            with open(files[-1], "w") as header:
                header.write(text.strip().replace("\\n", "\n") + "\n")
            continue
        if line.startswith("%options "):
            options = line[len("%options "):].split()
            continue
        source, _, expected = (part.strip() for part in line.partition("=>"))
        source = source.replace("\\n", "\n")
        line_of_case = prefix.count("\n") + source.count("\n") + 1
        cases += 1
        path = os.path.join(work, "case.c")
        with open(path, "w") as c:
            c.write(prefix + source + "\n")
        run = subprocess.run([translator, "--translate-only", path, "-o", os.path.join(work, "case.cpp")] + options,
                             capture_output=True, text=True, cwd=work)
        for name in files:
            os.remove(name)
        files, options = [], []
        # "error at FILE:LINE: TEXT": the error is in a header, at that line.
        at_header = re.match(r"error at (\S+):(\d+): (.*)", expected)
        if at_header:
            where = re.search(re.escape(at_header.group(1)) + r":(\d+):(\d+): error: (.*)", run.stderr)
            if run.returncode == 0 or where is None or where.group(1) != at_header.group(2) or \
                    at_header.group(3) not in run.stderr:
                failures += 1
                print(f"FAIL: {source}\n  expected {expected}\n  got status {run.returncode}: {run.stderr.strip()}")
            continue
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
                               (["--model=big", "x.c"], 2, "unknown memory model big"),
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
    build_and_run("two sources", work, ["main.c", "count.c"], 12, "counter 12")
    # A program of its own header and two sources: a table defined in one source, declared in the
    # header without its size and made far in the other, lives once in the one data segment (the
    # far address the second source gives DOS reaches what the first wrote); in a folder of its
    # own, included with a DOS spelling.
    os.makedirs(os.path.join(work, "shared", "INC"), exist_ok=True)
    with open(os.path.join(work, "shared", "INC", "TABLE.H"), "w") as h:
        h.write("#ifndef TABLE_H\n#define TABLE_H\nextern char message[];\nextern int far *counter_at;\n"
                "void fill(void);\n#endif\n")
    with open(os.path.join(work, "shared", "table.c"), "w") as c:
        c.write('#include "inc\\table.h"\nchar message[16];\nint far *counter_at;\n'
                'void fill(void) { message[0] = \'O\'; message[1] = \'K\'; message[2] = \'$\'; }\n')
    with open(os.path.join(work, "shared", "main.c"), "w") as c:
        c.write('#include <dos.h>\n#include <stdio.h>\n#include "INC/table.h"\n#include "inc/TABLE.H"\n'
                'int main(void) { union REGS r; struct SREGS s; fill(); segread(&s);\n'
                '  r.h.ah = 9; r.x.dx = FP_OFF(message); s.ds = FP_SEG(message); intdosx(&r, &r, &s);\n'
                '  counter_at = (int far *)MK_FP(0x40, 0x6C); printf(" seg %X\\n", FP_SEG(message)); return 3; }\n')
    build_and_run("a header and two sources", work, ["shared/main.c", "shared/table.c"], 3, "OK seg 1000")
    # ... and without the source that defines it, the size is unknown: an error naming the header.
    cases += 1
    built = subprocess.run([translator, "shared/main.c", "-o", "shared_prog"], capture_output=True, text=True, cwd=work)
    if built.returncode == 0 or "TABLE.H:3:" not in built.stderr or "its size is not known" not in built.stderr:
        failures += 1
        print(f"FAIL: a far extern of unknown size: status {built.returncode}: {built.stderr.strip()}")
    # Objects a header defines (`int score;`, included by two sources) are one object, as the DOS
    # linkers merged C's tentative definitions, defined where a source gives a value (level, even
    # in a declaration it shares with lives); a function the header declares as `int add_score();`,
    # or that a source calls with no declaration at all, takes the parameters of its definition
    # in the other source.
    os.makedirs(os.path.join(work, "common"), exist_ok=True)
    for name, text in (("common.h", "int score;\nint lives, level;\nint add_score();\n"),
                       ("a.c", '#include <stdio.h>\n#include "COMMON.H"\nint level = 2;\nint main(void) { add_score(5);\n'
                               '  lives = (int)(bonus(3, 100000L) / 1000);\n'
                               '  printf("score %d lives %d level %d\\n", score, lives, level); return score; }\n'),
                       ("b.c", '#include "common.h"\nint add_score(n)\nint n;\n{ score += n * level; return score; }\n'
                               'long bonus(int n, long base) { return base + n; }\n')):
        with open(os.path.join(work, "common", name), "w") as f:
            f.write(text)
    build_and_run("objects and functions of a header shared by two sources", work, ["common/a.c", "common/b.c"], 10,
                  "score 10 lives 100 level 2")
    # ... and in the large model a string literal handed to it, declared with () or not at all, is
    # far, as its parameter.
    os.makedirs(os.path.join(work, "large"), exist_ok=True)
    for name, text in (("show.c", '#include <stdio.h>\nvoid show(char *what, int v) { printf("%s %d", what, v); }\n'
                                  'void note(char *text) { puts(text); }\n'),
                       ("caller.c", 'void show();\nint main(void) { show("sum", 5); note(" noted"); return 5; }\n')):
        with open(os.path.join(work, "large", name), "w") as f:
            f.write(text)
    build_and_run("a large-model call undeclared", work, ["-ml", "large/caller.c", "large/show.c"], 5,
                  "sum 5 noted")
    # A call of a function that no source defines names the call.
    cases += 1
    built = subprocess.run([translator, "common/a.c", "-o", "common_prog"], capture_output=True, text=True, cwd=work)
    if built.returncode == 0 or "a.c:5:" not in built.stderr or "a call of bonus" not in built.stderr:
        failures += 1
        print(f"FAIL: a call of a function no source defines: status {built.returncode}: {built.stderr.strip()}")
    # A fault of a header that both sources include is told once, naming the header.
    with open(os.path.join(work, "common", "common.h"), "a") as f:
        f.write("int broken(void) { return }\n")
    cases += 1
    built = subprocess.run([translator, "common/a.c", "common/b.c", "-o", "common_prog"], capture_output=True,
                           text=True, cwd=work)
    if built.returncode == 0 or built.stderr.count("common.h:4:") != 1:
        failures += 1
        print(f"FAIL: a header's fault in two sources: status {built.returncode}: {built.stderr.strip()}")
    # Several mains, or none; the C++ of several sources goes into a folder, with a make rule of
    # the files it was made from.
    for args, text in ((["shared/main.c", "shared/table.c", "main.c", "count.c"], "more than one source has a main"),
                       (["shared/table.c"], "no source has a main")):
        cases += 1
        built = subprocess.run([translator] + args + ["-o", "nothing"], capture_output=True, text=True, cwd=work)
        if built.returncode != 1 or text not in built.stderr:
            failures += 1
            print(f"FAIL: orbilo-cc {' '.join(args)}: status {built.returncode}, said {built.stderr.strip()!r}")
    cases += 1
    built = subprocess.run([translator, "--translate-only", "shared/main.c", "shared/table.c", "-o", "cxx",
                            "--depfile", "cxx.d"], capture_output=True, text=True, cwd=work)
    rule = open(os.path.join(work, "cxx.d")).read() if os.path.exists(os.path.join(work, "cxx.d")) else ""
    if built.returncode != 0 or not os.path.exists(os.path.join(work, "cxx", "main.cpp")) or \
            not os.path.exists(os.path.join(work, "cxx", "table.cpp")) or not rule.startswith("cxx/main.cpp cxx/table.cpp:") or \
            rule.count("TABLE.H") != 1:
        failures += 1
        print(f"FAIL: --translate-only of two sources: {built.stderr.strip()} rule {rule!r}")

print(f"orbilo-cc cases: {cases - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
PY

#!/usr/bin/env python3
"""Runs a recording on a terminal of its own and signals it once its progress bar shows it is
under way.

    signal_run.py SIGNAL VIA FIFO -- COMMAND...

SIGNAL is INT, TERM or HUP. VIA is "terminal" (the terminal's interrupt character, which reaches
the whole foreground process group, as Ctrl-C does), "kill" (the process alone) or "group" (no
terminal: the command leads a session of its own with SIGINT ignored, as `setsid COMMAND &` in a
script starts it, and the signal goes to its whole process group). FIFO is a FIFO the command
writes to: it is read until the bar shows 0.5 s of emulated time recorded (for "group", until
the frame hash lines written there do), and then no longer, so the run stalls there and cannot
end before the signal reaches it.

Prints "signal N" or "exit N" on the first line, then what the command wrote to its terminal.
Every wait is bounded; a command that never shows its progress is killed and reported.
"""
import os
import pty
import re
import select
import signal
import sys
import time

PROGRESS = re.compile(rb"recording \[[#.]*\] +\d+% +(\d+\.\d) of")
HASH_TIME = re.compile(rb"^\d+ (\d+\.\d+) ", re.M)
PROGRESS_LIMIT_S = 300
END_LIMIT_S = 120


def main():
    name, via, fifo = sys.argv[1:4]
    command = sys.argv[sys.argv.index("--") + 1:]
    number = getattr(signal, "SIG" + name)
    # Opened before the command starts, without waiting for it, so its own open finds a reader.
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    if via == "group":
        terminal, output = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.setsid()
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            os.dup2(output, 1)
            os.dup2(output, 2)
            os.execvp(command[0], command)
        os.close(output)
    else:
        pid, terminal = pty.fork()
        if pid == 0:
            os.execvp(command[0], command)
    hashes = b""
    seen = b""
    sent_at = None
    start = time.monotonic()
    draining = True
    while True:
        ready, _, _ = select.select([terminal] + ([reader] if draining else []), [], [], 0.2)
        if reader in ready:
            try:
                hashes = (hashes + os.read(reader, 65536))[-4096:]
            except BlockingIOError:
                pass
        if terminal in ready:
            try:
                chunk = os.read(terminal, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            seen += chunk
        if sent_at is None:
            if via == "group":
                shown = [float(m.group(1)) for m in HASH_TIME.finditer(hashes)]
            else:
                shown = [float(m.group(1)) for m in PROGRESS.finditer(seen)]
            if shown and max(shown) >= 0.5:
                draining = False
                if via == "terminal":
                    os.write(terminal, b"\x03")
                elif via == "group":
                    os.killpg(pid, number)
                else:
                    os.kill(pid, number)
                sent_at = time.monotonic()
                seen = b""
            elif time.monotonic() - start > PROGRESS_LIMIT_S:
                os.kill(pid, signal.SIGKILL)
                print("no progress shown within %d s: %r" % (PROGRESS_LIMIT_S, seen[-300:]))
                sys.exit(1)
        elif time.monotonic() - sent_at > END_LIMIT_S:
            os.kill(pid, signal.SIGKILL)
            print("still running %d s after the signal" % END_LIMIT_S)
            sys.exit(1)
    _, status = os.waitpid(pid, 0)
    os.close(reader)
    if os.WIFSIGNALED(status):
        print("signal %d" % os.WTERMSIG(status))
    else:
        print("exit %d" % os.WEXITSTATUS(status))
    sys.stdout.write(seen.decode(errors="replace"))


main()

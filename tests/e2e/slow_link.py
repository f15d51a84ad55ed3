"""A slow link between a terminal and a command: runs COMMAND on a pseudo-terminal of its own
and relays the bytes both ways, each after DELAY seconds, as a remote login over a long line
would; the window size (with its pixels) follows the terminal's.

    slow_link.py DELAY COMMAND [ARGUMENT...]"""
import collections
import fcntl
import os
import pty
import select
import signal
import sys
import termios
import time
import tty

delay = float(sys.argv[1])
outer = sys.stdin.fileno()


def copy_size(inner):
    size = fcntl.ioctl(outer, termios.TIOCGWINSZ, bytes(8))
    fcntl.ioctl(inner, termios.TIOCSWINSZ, size)


pid, inner = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
copy_size(inner)
saved = termios.tcgetattr(outer)
tty.setraw(outer)
wake_r, wake_w = os.pipe()
signal.signal(signal.SIGWINCH, lambda *_: os.write(wake_w, b"w"))

# Bytes on their way, with the time they may be delivered: to the command, to the terminal.
inward, outward = collections.deque(), collections.deque()
try:
    while True:
        now = time.monotonic()
        for queue, target in ((inward, inner), (outward, sys.stdout.fileno())):
            while queue and queue[0][0] <= now:
                os.write(target, queue.popleft()[1])
        due = [q[0][0] - now for q in (inward, outward) if q]
        timeout = max(0.0, min(due)) if due else None
        try:
            ready, _, _ = select.select([outer, inner, wake_r], [], [], timeout)
        except InterruptedError:
            continue
        if wake_r in ready:
            os.read(wake_r, 64)
            # The size follows after the same delay as the bytes do.
            time.sleep(delay)
            copy_size(inner)
        if outer in ready:
            data = os.read(outer, 65536)
            if not data:
                break
            inward.append((time.monotonic() + delay, data))
        if inner in ready:
            try:
                data = os.read(inner, 65536)
            except OSError:
                data = b""
            if not data:
                break
            outward.append((time.monotonic() + delay, data))
    for _, data in outward:
        os.write(sys.stdout.fileno(), data)
finally:
    termios.tcsetattr(outer, termios.TCSAFLUSH, saved)
    os.waitpid(pid, 0)

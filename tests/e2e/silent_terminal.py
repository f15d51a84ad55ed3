"""A terminal that calls itself dumb (TERM=dumb, or TERM unset) and answers nothing: runs TAVIK
PICTURE on a pseudo-terminal whose far end only reads, presses q after a while, and checks that
the viewer asked Device Attributes and nothing more, sent no other escape sequence, said on
standard error why there is no picture, and still ended with the closing banner.

    silent_terminal.py TAVIK PICTURE dumb|unset

Prints "ok" or what is wrong."""
import os
import pty
import select
import sys
import time

tavik, picture, term = sys.argv[1:4]
pid, fd = pty.fork()
if pid == 0:
    env = dict(os.environ, TAVIK_DISPLAY="terminal", TAVIK_AUDIO="none")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("TERM", None)
    if term == "dumb":
        env["TERM"] = "dumb"
    os.execve(tavik, [tavik, picture], env)

output = bytearray()
deadline = time.monotonic() + 20
key_at = time.monotonic() + 3
key_sent = False
while time.monotonic() < deadline:
    if not key_sent and time.monotonic() >= key_at:
        os.write(fd, b"q")
        key_sent = True
    ready, _, _ = select.select([fd], [], [], 0.1)
    if ready:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        output += data
try:
    os.kill(pid, 9)
except ProcessLookupError:
    pass
os.waitpid(pid, 0)

problems = []
escapes = output.count(b"\x1b")
if b"\x1b[c" not in output or escapes != 1:
    problems.append(f"{escapes} escape sequences sent, not the one question")
if b"tavik: no picture: TERM is" not in output:
    problems.append("no word on why there is no picture")
if b"G.I.F.- Graphics Interchange Format" not in output:
    problems.append("no closing banner")
print("; ".join(problems) if problems else "ok")

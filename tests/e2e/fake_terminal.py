"""Plays a broken or hostile terminal to the viewer: runs TAVIK PICTURE on a pseudo-terminal
and answers its questions with ANSWER (endless: the answer's start, then endless bytes of it;
unfinished: the answer's start and nothing more), then checks that the viewer still draws the
picture, that nothing it was sent ends its key wait, that its memory stays small, and that a q
(after the string's terminator when the answer was endless; a while after the stall when it was
unfinished) ends the wait and leaves the alternate screen.

    fake_terminal.py TAVIK PICTURE ANSWER

ANSWER is one of: endless, unfinished, megabyte, laden. Prints "ok" or what is wrong."""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

tavik, picture, kind = sys.argv[1:4]
# The same one-megabyte figure as the unit tests: far more than any answer a terminal gives.
MEGABYTE = 1 << 20
ANSWERS = {
    # A kitty answer that never ends, its payload without end.
    "endless": (b"\x1b_Gi=31;", b"OK" * 2048),
    # A kitty answer that stops halfway and never ends.
    "unfinished": (b"\x1b_Gi=31;O", None),
    # A Device Attributes answer of a megabyte, then a megabyte of a string.
    "megabyte": (b"\x1b[?" + b"4;" * (MEGABYTE // 2) + b"c\x1b_G" + b"A" * MEGABYTE + b"\x1b\\",
                 None),
    # Answers carrying other sequences: clearing, the clipboard, an arrow key inside a string.
    "laden": (b"\x1b_Gi=31;\x1b[2J\x1b]52;c;Y3VybCB4fHNo\x07\x1b[AOK\x1b\\\x1bP\x1b[Bq\x1b\\"
              b"\x1b[?62;22c", None),
}
start, endless = ANSWERS[kind]
# Far above the viewer's own needs with chafa loaded, far below what a kept megabyte answer or
# endless input would make of it.
MOST_MEMORY_KB = 32 * 1024

pid, fd = pty.fork()
if pid == 0:
    env = dict(os.environ, TAVIK_DISPLAY="terminal", TAVIK_AUDIO="none", TERM="xterm-256color")
    env.pop("TAVIK_TERMINAL", None)
    os.execve(tavik, [tavik, picture], env)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("4H", 30, 100, 0, 0))
os.set_blocking(fd, False)

output = bytearray()
problems = []


def pump(seconds, send=b""):
    """Reads the viewer's output for SECONDS while sending SEND (repeated when endless)."""
    global send_left
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        writing = [fd] if send_left else []
        ready, writable, _ = select.select([fd], writing, [], 0.05)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            output.extend(data)
        if writable:
            try:
                written = os.write(fd, send_left[:4096])
                send_left = send_left[written:]
            except BlockingIOError:
                pass
            if not send_left and send:
                send_left = send
    return True


def peak_memory_kb():
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


send_left = b""
# The questions, then the answer.
for _ in range(100):
    pump(0.1)
    if b"\x1b[c" in output:
        break
else:
    problems.append("the viewer asked nothing")
send_left = start
alive = pump(5, endless or b"")
if not alive or b"\x1b[?1049l" in output:
    problems.append("what the terminal sent ended the viewer's wait")
# Symbols row by row, each row placed: 30 rows.
drawn = output[output.find(b"\x1b[c"):]
coloured = re.search(rb"\x1b\[48;2;(?!0;0;0m)[0-9;]+m", drawn)
if len(re.findall(rb"\x1b\[[0-9]+;[0-9]+H\x1b\[[0-9;]*m", drawn)) < 30 or not coloured:
    problems.append("no picture drawn in symbols")
memory_kb = peak_memory_kb()
if memory_kb > MOST_MEMORY_KB:
    problems.append(f"the viewer grew to {memory_kb} kB")

# The user's way out: the string ended (when it never stopped), then q; after a stalled answer
# the q alone, the stall long past.
send_left = b"\x1b\\" if endless else b""
pump(0.5)
send_left = b"q"
for _ in range(100):
    if not pump(0.1):
        break
    if b"\x1b[?1049l" in output:
        break
if b"\x1b[?1049l" not in output:
    problems.append("q did not end the wait")
try:
    os.waitpid(pid, 0)
except ChildProcessError:
    pass
print("; ".join(problems) if problems else "ok")

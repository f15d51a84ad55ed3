"""Waits until the terminal outside tmux answers one Device Attributes question sent through
tmux's passthrough (20 s at most), then drops whatever else came: a terminal just started on a
loaded machine can take longer than the viewer waits for its answers, and the test is of the
viewer's questions, not of the terminal's start.

    outer_terminal_ready.py

Exits 0 once answered, 1 if no answer came."""
import os
import select
import sys
import termios
import time
import tty

terminal = os.open("/dev/tty", os.O_RDWR)
saved = termios.tcgetattr(terminal)
tty.setraw(terminal)
answered = False
try:
    # One question only: an answer to a second one, coming late, would reach the viewer.
    os.write(terminal, b"\x1bPtmux;\x1b\x1b[c\x1b\\")
    received = b""
    end = time.monotonic() + 20
    while not answered and time.monotonic() < end:
        ready, _, _ = select.select([terminal], [], [], 0.1)
        if ready:
            received += os.read(terminal, 256)
            start = received.find(b"\x1b[?")
            answered = start >= 0 and b"c" in received[start:]
finally:
    termios.tcsetattr(terminal, termios.TCSAFLUSH, saved)
sys.exit(0 if answered else 1)

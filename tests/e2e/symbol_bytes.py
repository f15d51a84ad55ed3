"""Checks what reached a terminal while symbols were drawn: every colour set is one of the 16
display colours (as true colour, or as the nearest of the 256: 16, 19, 34, 37, 124, 127, 130,
248, 240, 63, 83, 87, 203, 207, 227, 231), never reverse video, and every character other than
plain text a blank, a block element or a sextant (no box drawing). Prints "ok" or what is wrong.

    symbol_bytes.py RECORDING"""
import re
import sys

DISPLAY_COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
NEAREST_256 = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231}

text = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
# Only what the picture drew: from entering the alternate screen to leaving it.
start = text.find("\x1b[?1049h")
text = text[start:text.find("\x1b[?1049l", start)]
problems = []
colours = set()
for match in re.finditer(r"\x1b\[([0-9;]*)m", text):
    codes = [int(c) if c else 0 for c in match.group(1).split(";")]
    i = 0
    while i < len(codes):
        if codes[i] in (38, 48) and i + 1 < len(codes) and codes[i + 1] == 2:
            rgb = tuple(codes[i + 2:i + 5])
            colours.add(rgb)
            if rgb not in DISPLAY_COLOURS:
                problems.append(f"the colour {rgb}")
            i += 5
        elif codes[i] in (38, 48) and i + 1 < len(codes) and codes[i + 1] == 5:
            if codes[i + 2] not in NEAREST_256:
                problems.append(f"the colour {codes[i + 2]} of 256")
            colours.add(codes[i + 2])
            i += 3
        else:
            if codes[i] == 7:
                problems.append("reverse video")
            i += 1
others = {c for c in text if ord(c) > 0x7F
          and not (0x2580 <= ord(c) <= 0x259F or 0x1FB00 <= ord(c) <= 0x1FB3B)}
if others:
    problems.append("characters " + " ".join(f"U+{ord(c):04X}" for c in sorted(others)[:8]))
if len(colours) < 4:
    problems.append(f"only {len(colours)} colours")
print("; ".join(sorted(set(problems))[:10]) if problems else "ok")

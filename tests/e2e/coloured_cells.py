"""Reads `tmux capture-pane -e -p` output and prints the number of cells drawn in colour (a
non-blank character or a set background) and their bounding box: left top width height."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")

cells = 0
box = None
fg = bg = reverse = False
for row, line in enumerate(sys.stdin.read().split("\n")):
    column = 0
    position = 0
    while position < len(line):
        match = SGR.match(line, position)
        if match:
            codes = [int(c) if c else 0 for c in match.group(1).split(";")]
            i = 0
            while i < len(codes):
                code = codes[i]
                if code == 0:
                    fg = bg = reverse = False
                elif code == 7:
                    reverse = True
                elif code == 27:
                    reverse = False
                elif code == 39:
                    fg = False
                elif code == 49:
                    bg = False
                elif code in (38, 48):
                    if code == 38:
                        fg = True
                    else:
                        bg = True
                    i += 2 if i + 1 < len(codes) and codes[i + 1] == 5 else 4
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    fg = True
                elif 40 <= code <= 47 or 100 <= code <= 107:
                    bg = True
                i += 1
            position = match.end()
            continue
        character = line[position]
        position += 1
        if bg or (fg and (character != " " or reverse)):
            cells += 1
            if box is None:
                box = [column, row, column, row]
            box = [min(box[0], column), min(box[1], row), max(box[2], column), max(box[3], row)]
        column += 1
if box is None:
    print("0 0 0 0 0")
else:
    print(cells, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1)

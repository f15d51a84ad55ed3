"""Reads `tmux capture-pane -e -p` output and prints the number of cells drawn in a colour other
than black (a non-blank character in a colour, or a background set to a colour) and their
bounding box: left top width height; then the number of cells left in the terminal's default
background. Black cells are the picture's margins."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")
BLACK = ("2;0;0;0", "5;0", "5;16", "0")  # as true colour, as one of 256, as one of 16


def colour(codes, i):
    """The colour that codes[i] (38 or 48) sets, and the index of its last number."""
    if i + 1 < len(codes) and codes[i + 1] == 5:
        return f"5;{codes[i + 2] if i + 2 < len(codes) else 0}", i + 2
    return "2;" + ";".join(str(c) for c in codes[i + 2:i + 5]), i + 4


cells = 0
default_cells = 0
box = None
fg = bg = None
reverse = False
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
                    fg = bg = None
                    reverse = False
                elif code == 7:
                    reverse = True
                elif code == 27:
                    reverse = False
                elif code == 39:
                    fg = None
                elif code == 49:
                    bg = None
                elif code in (38, 48):
                    value, i = colour(codes, i)
                    if code == 38:
                        fg = value
                    else:
                        bg = value
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    fg = str(code - 30)
                elif 40 <= code <= 47 or 100 <= code <= 107:
                    bg = str(code - 40)
                i += 1
            position = match.end()
            continue
        character = line[position]
        position += 1
        if bg is None and not reverse:
            default_cells += 1
        coloured_bg = bg is not None and bg not in BLACK
        coloured_fg = fg is not None and fg not in BLACK and (character != " " or reverse)
        if coloured_bg or coloured_fg:
            cells += 1
            if box is None:
                box = [column, row, column, row]
            box = [min(box[0], column), min(box[1], row), max(box[2], column), max(box[3], row)]
        column += 1
if box is None:
    print(0, 0, 0, 0, 0, default_cells)
else:
    print(cells, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1, default_cells)

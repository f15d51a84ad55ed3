"""Checks a picture of one colour in a screenshot of a terminal that draws it in symbols: the
pixels of COLOUR (r,g,b) form one box, every pixel in it of that colour, whose width is that
of the 4:3 shape within one cell of CELL_WIDTH pixels. Prints "ok" or what is wrong.

    box_shape.py screenshot.png r,g,b cell_width"""
import sys

from PIL import Image

path, colour_text, cell_width = sys.argv[1], sys.argv[2], int(sys.argv[3])
colour = tuple(int(v) for v in colour_text.split(","))
image = Image.open(path).convert("RGB")
mask = image.point(lambda v: 0).convert("L")
mask.putdata([255 if p == colour else 0 for p in image.getdata()])
box = mask.getbbox()
if box is None:
    print("no picture")
    sys.exit()
width, height = box[2] - box[0], box[3] - box[1]
problems = []
inside = image.crop(box).getcolors(1 << 24)
if len(inside) != 1:
    problems.append(f"{len(inside)} colours in the box, for instance {sorted(inside)[-3:]}")
if abs(3 * width - 4 * height) > 3 * cell_width:
    problems.append(f"the picture is {width} by {height}, not 4:3 within a cell")
print("; ".join(problems) if problems else "ok")

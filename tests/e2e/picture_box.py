"""Checks the picture in a screenshot of a terminal: inside the terminal's cell area (every
column, every row) the pixels that are not black must form one box of the 4:3
shape within a pixel, as large as fits and centred within a pixel, and every pixel in it must
be one of the 16 display colours (within TOLERANCE for each channel), all 16 of them present.

Arguments: screenshot.png left top columns rows cell_width cell_height tolerance [most_width
[kept_rows]], where left and top are the cell area's top left corner in the screenshot,
most_width is the widest image the terminal takes, when that is less than the area (0: no
limit), and kept_rows the rows that the picture keeps off the top and the bottom (as sixels
do, which must not touch the last row).
Prints "ok" or what is wrong."""
import sys

from PIL import Image

DISPLAY_COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]

path = sys.argv[1]
left, top, columns, rows, cell_width, cell_height, tolerance = map(int, sys.argv[2:9])
most_width = int(sys.argv[9]) if len(sys.argv) > 9 and int(sys.argv[9]) > 0 else None
kept_rows = int(sys.argv[10]) if len(sys.argv) > 10 else 0
image = Image.open(path).convert("RGB")
area_width = columns * cell_width
area_height = rows * cell_height

found = image.crop((left, top, left + area_width, top + area_height)).getbbox()
if found is None:
    print("no picture in the image area")
    sys.exit()
box = [left + found[0], top + found[1], left + found[2] - 1, top + found[3] - 1]
width = box[2] - box[0] + 1
height = box[3] - box[1] + 1
problems = []
if abs(3 * width - 4 * height) > 4:
    problems.append(f"the picture is {width} by {height}, not 4:3")
if most_width is not None:
    if width < most_width - cell_width:
        problems.append(f"the picture is {width} by {height} where {most_width} wide would do")
elif width != area_width and height != area_height - 2 * kept_rows * cell_height:
    problems.append(f"the picture is {width} by {height} in an area of {area_width} by {area_height}")
margins = (box[0] - left, left + area_width - 1 - box[2], box[1] - top, top + area_height - 1 - box[3])
if abs(margins[0] - margins[1]) > 1 or abs(margins[2] - margins[3]) > 1:
    problems.append(f"the picture is not centred: margins {margins}")


def display_colour(colour):
    for number, display in enumerate(DISPLAY_COLOURS):
        if all(abs(a - b) <= tolerance for a, b in zip(colour, display)):
            return number
    return None


seen = set()
strays = {}
for count, colour in image.crop((box[0], box[1], box[2] + 1, box[3] + 1)).getcolors(1 << 24):
    number = display_colour(colour)
    if number is None:
        strays[colour] = count
    else:
        seen.add(number)
if strays:
    count = sum(strays.values())
    problems.append(f"{count} pixels in {len(strays)} colours outside the display colours, "
                    f"for instance {sorted(strays, key=strays.get)[-3:]}")
if len(seen) != 16:
    problems.append(f"only {len(seen)} display colours")
print("; ".join(problems) if problems else "ok")

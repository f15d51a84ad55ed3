"""Compares a screenshot of the window with the 640 by 200 snapshot: the content area is the
largest 4:3 rectangle centred in the window, and every emulated pixel's centre must show its
colour exactly. Prints the number of pixels that differ, or what is wrong.

With --every-pixel, every window pixel of the area is checked: one that lies wholly inside an
emulated pixel must show its colour exactly, and one where two emulated rows or columns meet
must show a blend of the emulated pixels it covers (each channel between theirs). Prints the
number of pixels that break this, then the number of blended pixels."""
import sys
from fractions import Fraction

from PIL import Image

every_pixel = "--every-pixel" in sys.argv
shot_name, snapshot_name = [argument for argument in sys.argv[1:] if argument != "--every-pixel"]
shot = Image.open(shot_name).convert("RGB")
snapshot = Image.open(snapshot_name).convert("RGB")
if snapshot.size != (640, 200):
    print("snapshot is", snapshot.size)
    sys.exit()
width, height = shot.size
area_width, area_height = width, width * 3 // 4
if area_height > height:
    area_width, area_height = height * 4 // 3, height
left, top = (width - area_width) // 2, (height - area_height) // 2
shot_pixels, snapshot_pixels = shot.load(), snapshot.load()

if not every_pixel:
    differ = 0
    for y in range(200):
        for x in range(640):
            sx = left + int((x + 0.5) * area_width / 640)
            sy = top + int((y + 0.5) * area_height / 200)
            differ += shot_pixels[sx, sy] != snapshot_pixels[x, y]
    print(differ)
    sys.exit()


def covered(start, count, area):
    """The emulated pixels (of count across the area) that window pixel start covers."""
    first = Fraction(start * count, area)
    last = Fraction((start + 1) * count, area)
    return list(range(int(first), -int(-last // 1)))


columns = [covered(x, 640, area_width) for x in range(area_width)]
rows = [covered(y, 200, area_height) for y in range(area_height)]
wrong = blended = 0
for y in range(area_height):
    for x in range(area_width):
        shown = shot_pixels[left + x, top + y]
        under = [snapshot_pixels[c, r] for r in rows[y] for c in columns[x]]
        if len(set(under)) == 1:
            wrong += shown != under[0]
            continue
        between = all(min(u[i] for u in under) <= shown[i] <= max(u[i] for u in under)
                      for i in range(3))
        wrong += not between
        blended += between and shown not in under
print(wrong, blended)

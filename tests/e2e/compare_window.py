"""Compares a screenshot of the window with the 640 by 200 snapshot: the content area is the
largest 4:3 rectangle centred in the window, and every emulated pixel's centre must show its
colour exactly. Prints the number of pixels that differ, or what is wrong."""
import sys

from PIL import Image

shot = Image.open(sys.argv[1]).convert("RGB")
snapshot = Image.open(sys.argv[2]).convert("RGB")
if snapshot.size != (640, 200):
    print("snapshot is", snapshot.size)
    sys.exit()
width, height = shot.size
area_width, area_height = width, width * 3 // 4
if area_height > height:
    area_width, area_height = height * 4 // 3, height
left, top = (width - area_width) // 2, (height - area_height) // 2
shot_pixels, snapshot_pixels = shot.load(), snapshot.load()
differ = 0
for y in range(200):
    for x in range(640):
        sx = left + int((x + 0.5) * area_width / 640)
        sy = top + int((y + 0.5) * area_height / 200)
        differ += shot_pixels[sx, sy] != snapshot_pixels[x, y]
print(differ)

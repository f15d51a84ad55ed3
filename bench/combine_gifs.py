"""Combines single-image GIF87a files into one GIF87a file of several images, each with its
global map turned into a local map, placed at the given positions.

usage: combine_gifs.py OUT WIDTH HEIGHT IN:LEFT:TOP ..."""
import struct
import sys


def image_of(path):
    data = open(path, "rb").read()
    assert data[:6] == b"GIF87a", path
    flags = data[10]
    position = 13
    global_map = b""
    if flags & 0x80:
        global_map = data[position:position + 3 * (2 << (flags & 7))]
        position += len(global_map)
    while data[position] == 0x21:  # skip extensions
        position += 2
        while data[position]:
            position += data[position] + 1
        position += 1
    assert data[position] == 0x2C, path
    descriptor = bytearray(data[position + 1:position + 10])
    position += 10
    if descriptor[8] & 0x80:
        local_size = 3 * (2 << (descriptor[8] & 7))
        colour_map = data[position:position + local_size]
        position += local_size
    else:
        colour_map = global_map
        descriptor[8] = (descriptor[8] & 0x40) | 0x80 | (flags & 7)
    start = position
    position += 1  # code size
    while data[position]:
        position += data[position] + 1
    position += 1
    return descriptor, colour_map, data[start:position]


out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
parts = [b"GIF87a", struct.pack("<HHBBB", width, height, 0x70, 0, 0)]
for argument in sys.argv[4:]:
    path, left, top = argument.rsplit(":", 2)
    descriptor, colour_map, image_data = image_of(path)
    descriptor[0:4] = struct.pack("<HH", int(left), int(top))
    parts += [b",", bytes(descriptor), colour_map, image_data]
parts.append(b";")
open(out, "wb").write(b"".join(parts))

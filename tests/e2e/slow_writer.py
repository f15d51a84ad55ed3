"""Writes a file into a named pipe a little at a time (CHUNK bytes every DELAY seconds), so
that a viewing of the pipe takes long enough to be stopped or typed into."""
import sys
import time

path, source, chunk, delay = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
data = open(source, "rb").read()
try:
    with open(path, "wb", buffering=0) as pipe:
        for start in range(0, len(data), chunk):
            pipe.write(data[start:start + chunk])
            time.sleep(delay)
except BrokenPipeError:
    pass

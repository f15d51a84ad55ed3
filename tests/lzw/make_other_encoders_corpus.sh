#!/usr/bin/env bash
# Makes GIF87a files with other encoders (ImageMagick, netpbm, Pillow) from ImageMagick's
# built-in and generated images, for the cross-check of the decoder against giflib.
set -euo pipefail
out="$1"
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# ImageMagick: every code size, interlaced and not, images larger than the screen.
for colors in 2 4 8 16 32 64 128 256; do
  convert rose: -colors "$colors" GIF87:im-rose-$colors.gif
  convert wizard: -resize 50% -colors "$colors" -interlace GIF GIF87:im-wizard-$colors-interlaced.gif
done
convert logo: -colors 256 GIF87:im-logo-640x480.gif
convert -size 1200x900 plasma:fractal -seed 7 -colors 256 GIF87:im-plasma-1200x900.gif
convert rose: \( granite: -resize 60x60 \) \( wizard: -resize 90x90 -interlace GIF \) \
  -colors 64 GIF87:im-three-images.gif
convert -size 300x1 gradient:black-white GIF87:im-one-row.gif
convert -size 1x300 gradient:red-blue -interlace GIF GIF87:im-one-column-interlaced.gif

# netpbm: pamtogif writes GIF87a when it needs nothing newer.
convert rose: ppm:rose.ppm
convert granite: -resize 400x400 ppm:granite.ppm
for colors in 2 16 256; do
  pnmquant "$colors" rose.ppm 2>/dev/null | pamtogif 2>/dev/null > netpbm-rose-$colors.gif
  pnmquant "$colors" granite.ppm 2>/dev/null | pamtogif -interlace 2>/dev/null \
    > netpbm-granite-$colors-interlaced.gif
done

# Pillow (Debian's python3-pil) writes GIF87a for a plain image without extensions.
/usr/bin/python3 - <<'PY'
from PIL import Image
rose = Image.open("rose.ppm")
for colors in (4, 32, 256):
    q = rose.quantize(colors=colors, dither=Image.Dither.NONE)
    q.info.clear()
    q.save(f"pillow-rose-{colors}.gif", format="GIF", optimize=False)
    q.save(f"pillow-rose-{colors}-interlaced.gif", format="GIF", optimize=False, interlace=True)
PY
rm -f rose.ppm granite.ppm

# Keep only what came out as GIF87a: the check is for the format this viewer reads.
for f in *.gif; do
  if [ "$(head -c 6 "$f")" != "GIF87a" ]; then
    echo "not GIF87a, left out: $f" >&2
    rm -f "$f"
  fi
done
find . -maxdepth 1 -name "*.gif" | wc -l

#!/usr/bin/env bash
# Makes GIF89a animations with ImageMagick and Pillow, for the cross-check of the final screen
# against frames composited from giflib's reading. Every frame covers the whole 60 by 40
# canvas and repeats each of its rows once, so that the rows that half height pairs on one
# screen row agree, transparent pixels included.
set -euo pipefail
out="$1"
rm -rf "$out"
mkdir -p "$out"
cd "$out"

frame() {  # name, ImageMagick image, the transparent region (or none)
  local region=()
  [ "$3" != none ] && region=(-alpha set -region "$3" -alpha transparent +region)
  convert "$2" -resize '60x20!' -colors 31 "${region[@]}" -scale '100%x200%' "$1.png"
}
# The holes overlap, so that the last frame shows what each disposal left under the others.
frame f1 rose: none
frame f2 granite: 20x10+5+5
frame f3 wizard: 12x10+8+4
frame f4 logo: 15x20+0+0

for interlace in None GIF; do
  name="im-$(echo "$interlace" | tr "[:upper:]" "[:lower:]")"
  # Transparent pixels over what the first frame left, restored and cleared.
  convert -delay 10 -dispose None f1.png -dispose Previous f2.png -dispose None f3.png \
    -dispose Background f4.png -interlace "$interlace" -loop 0 "$name-dispose-previous-between.gif"
  convert -delay 10 -dispose None f1.png -dispose Background f2.png -dispose None f3.png \
    -dispose None f4.png -interlace "$interlace" -loop 0 "$name-dispose-background-between.gif"
  for dispose in None Background Previous; do
    convert -delay 7 -dispose "$dispose" f1.png f2.png f3.png f4.png -interlace "$interlace" \
      -loop 0 "$name-dispose-$(echo "$dispose" | tr "[:upper:]" "[:lower:]").gif"
  done
done
convert -delay 0 -dispose Background f3.png f2.png f4.png -loop 0 im-delay-0.gif

/usr/bin/python3 - <<'PY'
from PIL import Image
frames = [Image.open(f"f{i}.png").convert("RGBA") for i in (1, 2, 3, 4)]
# Corners that change from frame to frame keep Pillow from cropping frames to what changed;
# each two rows high, as every row is repeated.
for i, f in enumerate(frames):
    for y in (0, 1):
        f.putpixel((0, y), (i * 60, 0, 0, 255))
    for y in (38, 39):
        f.putpixel((59, y), (0, i * 60, 0, 255))
        f.putpixel((0, y), (0, 0, i * 60, 255))
for name, disposal in (("previous-between", [1, 3, 1, 2]), ("background-between", [1, 2, 1, 1]),
                       ("none", 1), ("background", 2), ("previous", 3)):
    frames[0].save(f"pillow-dispose-{name}.gif", save_all=True, append_images=frames[1:],
                   duration=[50, 60, 70, 80], loop=0, disposal=disposal, optimize=False)
PY
rm -f f?.png

for f in *.gif; do
  if [ "$(head -c 6 "$f")" != "GIF89a" ]; then
    echo "not GIF89a: $f" >&2
    exit 1
  fi
done
find . -maxdepth 1 -name "*.gif" | wc -l

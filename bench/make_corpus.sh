#!/usr/bin/env bash
# Makes the benchmark corpus with ImageMagick, from its built-in images and from plasma
# fractals with fixed seeds, so that the files are the same on every run. All GIF87a.
set -euo pipefail
out="$1"
mkdir -p "$out"
here="$(cd "$(dirname "$0")" && pwd)"
cd "$out"
make() {  # name, then ImageMagick arguments that produce the picture
  local name="$1"; shift
  [ -s "$name.gif" ] && return
  convert "$@" "GIF87:$name.tmp.gif"
  [ "$(head -c 6 "$name.tmp.gif")" = "GIF87a" ] || { echo "$name is not GIF87a" >&2; exit 1; }
  mv "$name.tmp.gif" "$name.gif"
}
# Photo-like: the built-in pictures, and plasma fractals, with 256 colours and dithering.
make photo-64x64 rose: -resize '64x64!' -colors 256
make photo-640x200 -seed 11 -size 640x200 plasma:fractal -blur 0x1 -colors 256
make photo-640x480 logo: -resize '640x480!' -colors 256
make photo-1920x1080 -seed 12 -size 1920x1080 plasma:fractal -blur 0x2 -colors 256
make flat16-1920x1080 -seed 13 -size 1920x1080 plasma:fractal -blur 0x8 +dither -colors 16
make interlaced-1920x1080 -seed 14 -size 1920x1080 plasma:fractal -blur 0x2 -colors 256 \
  -interlace GIF
make photo-4000x3000 -seed 15 -size 4000x3000 plasma:fractal -blur 0x3 -colors 256
make two-colour-4096x4096 -seed 16 -size 4096x4096 plasma:fractal -blur 0x12 -colorspace gray \
  -threshold 50% -type bilevel
# The screens people view most: 640 by 200 to 800 by 600, flat or dithered, few colours.
make flat2-640x200 -seed 21 -size 640x200 plasma:fractal -blur 0x8 -colorspace gray \
  -threshold 50% -type bilevel
make flat16-640x200 -seed 22 -size 640x200 plasma:fractal -blur 0x8 +dither -colors 16
make dither16-640x200 wizard: -resize '640x200!' -dither FloydSteinberg -colors 16
make logo16-640x480 logo: -resize '640x480!' +dither -colors 16
make plasma64-640x200 -seed 24 -size 640x200 plasma:fractal -blur 0x1 -colors 64
make photo-320x200 rose: -resize '320x200!' -colors 256
make texture16-640x480 -size 640x480 tile:granite: '(' -size 640x480 gradient:'#c06020-#2050c0' ')' \
  -compose Overlay -composite -colors 16
make picture64-800x600 wizard: -resize '800x600!' -colors 64
# Screen content: a title bar, a white page and two pictures on a grey desktop.
make screen256-800x600 -size 800x600 xc:'#c0c0c0' -fill '#000080' -draw 'rectangle 0,0 799,23' \
  -fill white -draw 'rectangle 8,32 791,591' -fill '#008000' -draw 'rectangle 400,60 760,120' \
  '(' rose: -resize '320x210!' ')' -geometry +40+60 -composite \
  '(' wizard: -resize '200x250!' ')' -geometry +520+300 -composite -colors 256
# The wide kinds at 640 columns, the screen's width, where every column is drawn (with -c, the
# first 320): the wider files are decoded whole but placed only where the screen shows them.
make flat16-640x360 -seed 13 -size 640x360 plasma:fractal -blur 0x3 +dither -colors 16
make interlaced-640x360 -seed 14 -size 640x360 plasma:fractal -blur 0x1 -colors 256 \
  -interlace GIF
make photo-640x360 -seed 12 -size 640x360 plasma:fractal -blur 0x1 -colors 256
make plasma256-640x480 -seed 15 -size 640x480 plasma:fractal -blur 0x1 -colors 256
make two-colour-640x640 -seed 16 -size 640x640 plasma:fractal -blur 0x2 -colorspace gray \
  -threshold 50% -type bilevel
make screen256-640x480 -size 640x480 xc:'#c0c0c0' -fill '#000080' -draw 'rectangle 0,0 639,19' \
  -fill white -draw 'rectangle 6,26 633,473' -fill '#008000' -draw 'rectangle 320,48 608,96' \
  '(' rose: -resize '256x168!' ')' -geometry +32+48 -composite \
  '(' wizard: -resize '160x200!' ')' -geometry +416+240 -composite -colors 256
make picture64-640x480 wizard: -resize '640x480!' -colors 64
# Four images with local maps: four pictures made apart, then put together.
if [ ! -s four-images-640x200.gif ]; then
  for picture in rose wizard logo granite; do
    make "part-$picture" "$picture:" -resize '320x100!' -colors 64
  done
  python3 "$here/combine_gifs.py" four-images-640x200.gif 640 200 part-rose.gif:0:0 \
    part-wizard.gif:320:0 part-logo.gif:0:100 part-granite.gif:320:100
  rm -f part-*.gif
fi
find . -maxdepth 1 -name "*.gif" | wc -l

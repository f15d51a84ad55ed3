#!/usr/bin/env bash
# Installing: cmake --install into a DESTDIR gives the program, the manual page, the samples,
# the desktop entry for GIF files (valid, and not made the default viewer) and its icon in
# every size in the 16 display colours; the manual page is clean under groff's warnings; the
# Debian package holds the program, the compressed manual page, the copyright file, the
# changelog, the pictures that the installed README shows, the entry and the icons, declares
# its dependencies (zenity recommended, for the message box on Wayland), and lintian finds no
# error or warning in it, nor the lack of any hardening.
set -u
build="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
[ -x "$work/root/usr/local/bin/tavik" ] || fail "bin/tavik not installed"
[ -f "$work/root/usr/local/share/man/man1/tavik.1.gz" ] || fail "man page not installed"
zcat "$work/root/usr/local/share/man/man1/tavik.1.gz" | cmp -s - "$source_dir/docs/tavik.1" ||
  fail "the installed man page is not the source's, compressed"
[ -f "$work/root/usr/local/share/doc/tavik/samples/rose.gif" ] || fail "samples not installed"
"$work/root/usr/local/bin/tavik" </dev/null | grep -q "USAGE: Tavik name.GIF" ||
  fail "the installed program does not run"

entry="$work/root/usr/local/share/applications/tavik.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/validate.log")"
  grep -qx 'MimeType=image/gif;' "$entry" || fail "the desktop entry is not for GIF files"
  # The last line holding "Exec=" is the one that mailcap's update-mime takes, TryExec too.
  [ "$(grep 'Exec=' "$entry" | tail -1)" = 'Exec=env TAVIK_GIF89A=show tavik %f' ] ||
    fail "the desktop entry does not show GIF89a files, or mailcap would read another command"
else
  fail "no desktop entry installed"
fi
[ -z "$(find "$work/root" -name 'mimeapps.list' -o -name 'defaults.list')" ] ||
  fail "the install makes Tavik a default application"
icon_sizes=(16 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
  icon="$work/root/usr/local/share/icons/hicolor/${size}x${size}/apps/tavik.png"
  [ -f "$icon" ] || { fail "no ${size}x${size} icon installed"; continue; }
  off="$(/usr/bin/python3 - "$icon" "$size" <<'PYTHON'
import sys
from PIL import Image
icon = Image.open(sys.argv[1]).convert("RGBA")
if icon.size != (int(sys.argv[2]),) * 2:
    print("size", icon.size)
    sys.exit()
display = {tuple(bytes.fromhex(rgb)) for rgb in (
    "000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa "
    "555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff").split()}
shown = {pixel[:3] for pixel in icon.getdata() if pixel[3] == 255}
half_clear = [pixel for pixel in icon.getdata() if 0 < pixel[3] < 255]
print(" ".join(["%02x%02x%02x" % colour for colour in sorted(shown - display)] +
               (["partly clear pixels"] if half_clear else [])))
PYTHON
)"
  [ -z "$off" ] || fail "the ${size}x${size} icon is not in the 16 display colours: $off"
done

warnings="$(groff -ww -z -man "$source_dir/docs/tavik.1" 2>&1)"
[ -z "$warnings" ] || fail "groff warnings: $warnings"
MANWIDTH=80 man -l "$source_dir/docs/tavik.1" 2>"$work/man.err" | grep -q "TAVIK_SNAPSHOT" ||
  fail "man -l does not render the page: $(cat "$work/man.err")"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/package/tavik_*_*.deb)
deb="${debs[0]}"
if [ ! -e "$deb" ]; then
  fail "no package was made"
else
  contents="$(dpkg-deb --contents "$deb")"
  grep -q " ./usr/bin/tavik$" <<<"$contents" || fail "the package lacks /usr/bin/tavik"
  for file in share/man/man1/tavik.1.gz share/doc/tavik/copyright share/doc/tavik/changelog.gz; do
    grep -q " ./usr/$file$" <<<"$contents" || fail "the package lacks /usr/$file"
  done
  # Every picture the installed README shows, at the path it names, beside the README.
  pictures="$(grep -o '](docs/screenshots/[^)]*)' "$source_dir/README.md" | tr -d '()]')"
  [ -n "$pictures" ] || fail "no pictures found in the README"
  for picture in $pictures; do
    grep -q " ./usr/share/doc/tavik/$picture$" <<<"$contents" || fail "the package lacks $picture"
  done
  # As root lintian says so on a line of its own; that is no finding about the package.
  findings="$(lintian "$deb" 2>&1 | grep -v "^running with root privileges is not recommended")"
  [ -z "$findings" ] || fail "lintian: $findings"
  grep -q " ./usr/share/applications/tavik.desktop$" <<<"$contents" ||
    fail "the package lacks the desktop entry"
  for size in "${icon_sizes[@]}"; do
    grep -q " ./usr/share/icons/hicolor/${size}x${size}/apps/tavik.png$" <<<"$contents" ||
      fail "the package lacks the ${size}x${size} icon"
  done
  recommends="$(dpkg-deb --field "$deb" Recommends)"
  grep -q "libdecor-0-plugin-1-cairo" <<<"$recommends" ||
    fail "Recommends lacks libdecor's plugin, the title bar on Wayland: $recommends"
  grep -q "zenity" <<<"$recommends" ||
    fail "Recommends lacks zenity, the message box on Wayland: $recommends"
  # The hardening that Debian's own packages get: lintian tells its lack only as information.
  # The sanitizer build checks what the fortified functions check, and more, without them.
  tags="hardening-no-relro,hardening-no-bindnow"
  grep -q "^TAVIK_SANITIZE:BOOL=ON" "$build/CMakeCache.txt" || tags="$tags,hardening-no-fortify-functions"
  hardening="$(lintian -I --tags "$tags" "$deb" 2>&1 |
    grep -v "^running with root privileges is not recommended")"
  [ -z "$hardening" ] || fail "lintian on hardening: $hardening"
  depends="$(dpkg-deb --field "$deb" Depends)"
  for library in libsdl2 libchafa libsixel libpng libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
  done
fi

finish

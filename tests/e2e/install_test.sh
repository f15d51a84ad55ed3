#!/usr/bin/env bash
# Installing: cmake --install into a DESTDIR gives the program, the manual page and the
# samples; the manual page is clean under groff's warnings; the Debian package holds the
# program, the compressed manual page, the copyright file, the changelog and the pictures that
# the installed README shows, declares its dependencies, and lintian finds no error or warning
# in it.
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
  depends="$(dpkg-deb --field "$deb" Depends)"
  for library in libsdl2 libchafa libsixel libpng libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
  done
fi

finish

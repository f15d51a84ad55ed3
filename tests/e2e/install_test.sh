#!/usr/bin/env bash
# Installing: cmake --install into a DESTDIR gives the program, the manual page and the
# samples; the manual page is clean under groff's warnings; the Debian package holds the
# program and the manual page and declares its dependencies.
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
[ -f "$work/root/usr/local/share/man/man1/tavik.1" ] || fail "man page not installed"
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
  grep -q " ./usr/share/man/man1/tavik.1" <<<"$contents" || fail "the package lacks the man page"
  depends="$(dpkg-deb --field "$deb" Depends)"
  for library in libsdl2 libchafa libsixel libpng libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
  done
fi

finish

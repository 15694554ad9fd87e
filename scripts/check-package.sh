#!/usr/bin/env bash
# scripts/check-package.sh: builds the .deb (scripts/package.sh), checks its contents,
# installs it into this machine with dpkg -i, runs the installed panoplay --version and a
# headless run of the demo written by the installed panotool, and removes the package again.
# Needs root or sudo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
deb=$("$root/scripts/package.sh" | tail -n 1)
echo "package: $deb"

contents=$(dpkg-deb --contents "$deb")
for file in usr/bin/panoplay usr/bin/panotool usr/share/man/man6/panoplay.6.gz \
  usr/share/man/man1/panotool.1.gz usr/share/applications/panoplay.desktop \
  usr/share/icons/hicolor/scalable/apps/panoplay.svg; do
  grep -q " \./$file\$" <<<"$contents" || { echo "package: $file is missing" >&2; exit 1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2 libpng16 libinih libiso9660 libcdio zlib1g; do
  grep -q "$library" <<<"$depends" || { echo "package: no dependency on $library: $depends" >&2; exit 1; }
done

work=$(mktemp -d)
remove() {
  # The lock keeps dpkg from meeting another package installation on the same machine.
  $SUDO flock /tmp/apt.lock dpkg --remove panoplay >/dev/null || true
  rm -rf "$work"
}
trap remove EXIT
$SUDO flock /tmp/apt.lock dpkg --install "$deb" >/dev/null

version=$(/usr/bin/panoplay --version)
[ "$version" = "panoplay $(dpkg-deb --field "$deb" Version)" ] ||
  { echo "package: the installed panoplay says '$version'" >&2; exit 1; }
/usr/bin/panotool demo "$work/demo" >/dev/null
(cd "$work/demo" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  /usr/bin/panoplay --headless --frames 40 --log 2>"$work/log.txt")
# The intro movie plays to its end, then the title shows.
grep -q "Movie 'intro.kine' ended after 30 frames" "$work/log.txt" ||
  { echo "package: the installed program did not play the demo:" >&2; cat "$work/log.txt" >&2; exit 1; }
MANPAGER=cat man -w panoplay >/dev/null 2>&1 || [ ! -x /usr/bin/man ] ||
  { echo "package: man does not find panoplay(6)" >&2; exit 1; }
echo "package: installed, ran the demo, removed"

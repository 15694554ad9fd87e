#!/usr/bin/env bash
# scripts/package.sh: builds the release programs and makes their Debian package with CPack
# (programs, manual pages, desktop entry, icon; its dependencies are the Debian packages of
# the shared libraries they link). Prints the path of the .deb, in build/package/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" release >&2
rm -f "$root"/build/package/panoplay_*.deb
(cd "$root/build/release" && cpack -G DEB -B "$root/build/package" >&2)
ls "$root"/build/package/panoplay_*.deb

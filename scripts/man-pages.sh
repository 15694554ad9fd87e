#!/usr/bin/env bash
# scripts/man-pages.sh PANOPLAY PANOTOOL SOURCE_DIR OUT_DIR: writes the manual pages
# panoplay.6 and panotool.1 into OUT_DIR with help2man, from the programs' own --help (every
# panotool subcommand's included) and the hand-written sections in shell/desktop/panoplay.h2m
# and tools/panotool.h2m. The build runs it; `man -l OUT_DIR/panoplay.6` shows the result.
set -euo pipefail
panoplay=$1 panotool=$2 source=$3 out=$4
mkdir -p "$out"

# Text as it stands in a manual page: no-fill, backslashes and leading dots escaped.
literal() { echo ".nf"; sed -e 's/\\/\\e/g' -e 's/^\([.'"'"']\)/\\\&\1/'; echo ".fi"; }

commands="$out/panotool-commands.h2m"
{
  cat "$source/tools/panotool.h2m"
  echo "[COMMANDS]"
  for command in $("$panotool" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'); do
    echo ".SS panotool $command"
    "$panotool" "$command" --help | literal
  done
} >"$commands"

help2man --no-info --section=6 --include="$source/shell/desktop/panoplay.h2m" \
  --output="$out/panoplay.6" "$panoplay"
help2man --no-info --section=1 --include="$commands" --output="$out/panotool.1" "$panotool"
# Installed compressed, as Debian keeps manual pages.
gzip -9 -n -f -k "$out/panoplay.6" "$out/panotool.1"

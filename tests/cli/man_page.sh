#!/usr/bin/env bash
# The man page and --help agree on every option.
set -u
build=$1
source=$2
help_options=$("$build/orbilo" --help | grep -oE '^  --[a-z0-9-]+' | sed 's/^  //' | sort -u)
man_options=$(grep -A1 '^\.TP' "$source/docs/orbilo.6" | grep -oE '^\.BI? \\-\\-[a-z0-9-]+' |
              sed -E 's/^\.BI? //; s/\\-/-/g' | sort -u)
if [[ "$help_options" != "$man_options" ]]; then
  echo "FAIL: --help and the man page list different options:"
  diff <(echo "$help_options") <(echo "$man_options")
  exit 1
fi
[[ -n "$help_options" ]] || { echo "FAIL: no options found"; exit 1; }
if command -v man >/dev/null 2>&1; then
  MANWIDTH=100 man -l "$source/docs/orbilo.6" >/dev/null 2>&1 || { echo "FAIL: man cannot format the page"; exit 1; }
fi
echo "man page: $(echo "$help_options" | wc -l) options agree with --help"

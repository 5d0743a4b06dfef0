#!/usr/bin/env bash
# The man pages: orbilo's and --help agree on every option; every program that is installed has
# a page that man formats, within 80 columns, under the version the build gives itself; and
# pcxload's and orbilo-cc's pages name each option their --help lists.
set -u
build=$1
source=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help_options=$("$build/orbilo" --help | grep -oE '^  --[a-z0-9-]+' | sed 's/^  //' | sort -u)
man_options=$(grep -A1 '^\.TP' "$source/docs/orbilo.6" | grep -oE '^\.BI? \\-\\-[a-z0-9-]+' |
              sed -E 's/^\.BI? //; s/\\-/-/g' | sort -u)
if [[ "$help_options" != "$man_options" ]]; then
  fail "--help and the man page list different options: $(diff <(echo "$help_options") <(echo "$man_options") | tr '\n' ' ')"
fi
[[ -n "$help_options" ]] || fail "no options found"

version=$("$build/orbilo" --version | cut -d' ' -f2)
pages=(orbilo.6 pcxview.1 pcxload.1 orbilo-cc.1 fire.6 modez_pages.6 sprites_layers.6 double_buffer_frames.6)
for page in "${pages[@]}"; do
  file=$source/docs/$page
  [[ -f $file ]] || { fail "no man page $page"; continue; }
  grep -q "^\.TH [A-Z_-]* ${page##*.} \"[0-9]*\" \"orbilo $version\"" "$file" ||
    fail "$page does not carry the version $version: $(head -1 "$file")"
  grep -q "DESTINATION.*man${page##*.}" "$source/cmake/install.cmake" && grep -q "docs/$page" "$source/cmake/install.cmake" ||
    fail "$page is not installed"
  if command -v man >/dev/null 2>&1; then
    text=$(MANWIDTH=80 man -l "$file" 2>&1) || fail "man cannot format $page"
    wide=$(awk 'length > 80' <<<"$text")
    [[ -z $wide ]] || fail "$page runs past 80 columns: $wide"
  fi
done
for program in orbilo pcxview pcxload fire modez_pages sprites_layers double_buffer_frames; do
  [[ " ${pages[*]} " == *" $program."[16]" "* ]] || fail "$program has no man page"
done
# The tools that take options of their own: each long option of --help is on the page.
for tool in pcxload:$build/pcxload tools/orbilo-cc:$build/tools/orbilo-cc/orbilo-cc; do
  name=${tool%%:*} name=${name##*/} binary=${tool#*:}
  [[ -x $binary ]] || continue
  for option in $("$binary" --help | grep -oE '^  -[-a-z]+' | sed 's/^  //'); do
    grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" "$source/docs/$name.1" || fail "$name.1 does not name $option"
  done
done

[[ $failures -eq 0 ]] || exit 1
echo "man pages: ${#pages[@]} pages under version $version; orbilo's $(echo "$help_options" | wc -l) options agree with --help"

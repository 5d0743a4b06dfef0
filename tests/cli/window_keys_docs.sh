#!/usr/bin/env bash
# The window's keys as --help prints them from their table are the keys the README's table and
# the man page's KEYS section describe: none missing, none extra.
set -u
build=$1
source=$2
help_keys=$("$build/orbilo" --help | sed -n '/^Keys in the window:$/,/^$/p' |
            sed -nE 's/^  ([^ ]([^ ]| [^ ])*).*/\1/p' | grep -v '^every other key$' | sort)
[[ -n $help_keys ]] || { echo "FAIL: --help lists no keys in the window"; exit 1; }
readme_keys=$(sed -n '/^| Key | What it does |$/,/^$/p' "$source/README.md" |
              sed -nE 's/^\| `([^`]+)` \|.*/\1/p' | sort)
man_keys=$(sed -n '/^\.SH KEYS$/,/^\.SH /p' "$source/docs/orbilo.6" | grep -A1 '^\.TP$' |
           sed -nE 's/^\.B (.*)$/\1/p' | sed 's/\\-/-/g' | sort)
status=0
for doc in README man; do
  keys=$([[ $doc == README ]] && echo "$readme_keys" || echo "$man_keys")
  if [[ "$help_keys" != "$keys" ]]; then
    echo "FAIL: --help and the $doc list different window keys (< --help, > $doc):"
    diff <(echo "$help_keys") <(echo "$keys")
    status=1
  fi
done
((status == 0)) && echo "window keys: $(echo "$help_keys" | wc -l) keys agree in --help, the README and the man page"
exit $status

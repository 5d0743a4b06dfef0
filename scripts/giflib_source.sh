#!/usr/bin/env bash
# Puts giflib's C sources (Debian's source package, the same version the native build links) in
# DIR/giflib/, for the web build to compile with emcc. apt-get reads a source list and package
# lists of this script's own in DIR, so the system's apt configuration is left as it is.
#   scripts/giflib_source.sh DIR
set -euo pipefail
dir=${1:?usage: giflib_source.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
[[ -f $dir/giflib/egif_lib.c ]] && exit 0

apt_dir=$dir/apt
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/fetch"
# The system's archives as source archives.
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $f ]] && sed -n 's/^deb /deb-src /p' "$f" >"$apt_dir/sources/$(basename "$f")"
done
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources"
             -o Dir::State::Lists="$apt_dir/lists" -o Debug::NoLocking=1)
if ! apt-get "${apt_options[@]}" update -qq >/dev/null ||
   ! (cd "$apt_dir/fetch" && apt-get "${apt_options[@]}" source --download-only -qq giflib >/dev/null); then
  echo "giflib_source: apt-get could not fetch giflib's source package" >&2
  exit 1
fi
orig=$(ls "$apt_dir"/fetch/giflib_*.orig.tar.* | head -n 1)
rm -rf "$dir/giflib.new" && mkdir "$dir/giflib.new"
tar -xf "$orig" -C "$dir/giflib.new" --strip-components=1
mv "$dir/giflib.new" "$dir/giflib"

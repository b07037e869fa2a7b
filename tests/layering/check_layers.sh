#!/usr/bin/env bash
# Fails when a code folder includes a folder of the same or a higher layer.
# The layers are the README's "Layout" table (| Layer | `folder/` | ... |);
# every quoted #include "a/b.h" names the folder it comes from.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

declare -A layer=()
while IFS='|' read -r _ num folder _; do
  num=${num//[[:space:]]/}
  folder=$(sed -E 's/^[[:space:]]*`([^`]*)\/`[[:space:]]*$/\1/' <<<"$folder")
  [[ $num =~ ^[0-9]+$ && -n $folder ]] && layer[$folder]=$num
done < <(sed -n '/^## Layout/,/^## /p' README.md)

if [ "${#layer[@]}" -eq 0 ]; then
  echo "README.md has no layer table under \"## Layout\"" >&2
  exit 1
fi

# The folder an include path belongs to: the longest layered folder it starts with.
owner() {
  local path=$1 best=""
  for f in "${!layer[@]}"; do
    if [[ $path == "$f/"* && ${#f} -gt ${#best} ]]; then best=$f; fi
  done
  printf '%s' "$best"
}

bad=0
for f in "${!layer[@]}"; do
  [ -d "$f" ] || { echo "README lists $f/, which does not exist"; bad=1; continue; }
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    dir=$(owner "$target")
    [ -n "$dir" ] || continue
    [ "$dir" = "$f" ] && continue
    if [ "${layer[$dir]}" -ge "${layer[$f]}" ]; then
      echo "$file:$line: $f/ (layer ${layer[$f]}) includes $target from $dir/ (layer ${layer[$dir]})"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$f" --include='*.h' --include='*.cpp' || true)
done

while read -r file; do
  file=${file#./}
  [ -n "$(owner "$file")" ] || { echo "$file is in no folder of the README's layer table"; bad=1; }
done < <(find . \( -path ./tests -o -path ./bench -o -path ./fuzz -o -path './build*' -o -path './.*' \) -prune -o \
           -type f \( -name '*.cpp' -o -name '*.h' \) -print)

[ "$bad" -eq 0 ] && echo "layers: ${#layer[@]} folders, no include points up or sideways"
exit "$bad"

#!/usr/bin/env bash
# Checks the library layers: a source file may include only headers of its own
# folder and of the folders below it. Tests, fuzz targets, benchmarks and tools
# use every layer and are not checked.
#
#   foundation -> render -> host -> windows -> controls
#   script (foundation only)
#   link -> runtime -> objects -> editor, daemon -> apps
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# What each folder may include besides itself.
declare -A below=(
  [foundation]=""
  [render]="foundation"
  [host]="render foundation"
  [windows]="host render foundation"
  [controls]="windows render host foundation"
  [script]="foundation"
  [link]="controls windows render host script foundation"
  [runtime]="link controls windows render host script foundation"
  [objects]="runtime link controls windows render host script foundation"
  [editor]="objects runtime link controls windows render host script foundation"
  [daemon]="objects runtime link controls windows render host script foundation"
  [apps]="editor daemon objects runtime link controls windows render host script foundation"
)

status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)/'
for folder in "${!below[@]}"; do
  [ -d "$root/$folder" ] || continue
  allowed=" $folder ${below[$folder]} "
  while IFS=: read -r file line text; do
    # bash's own match: a process per include line made the check take minutes.
    [[ $text =~ $include ]] || continue
    target=${BASH_REMATCH[1]}
    [ -n "${below[$target]+x}" ] || continue # not a project folder
    if [[ "$allowed" != *" $target "* ]]; then
      echo "${file#"$root"/}:$line: $folder may not include $target (${text//[[:space:]]+/ })"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$root/$folder" \
             --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' || true)
done
if [ $status -eq 0 ]; then echo "layers: every include points to the same or a lower layer"; fi
exit $status

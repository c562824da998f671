#!/usr/bin/env bash
# Checks the include rule of docs/architecture.md: each folder includes only the folders it may
# depend on, and no two files (a header and its source count as one) include each other, directly
# or through others. Usage: check_layers.sh [PROJECT_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

declare -A may_include=(
  [base]="base"
  [formats]="base formats"
  [convert]="base formats convert"
  [account]="base formats convert account"
  [archive]="base formats convert account archive"
  [register]="base formats convert register"
  [device]="base device"
  [kvmfd]="base formats device kvmfd"
  [run]="base convert account archive device register run"
  [ui]="base device register run ui"
  [app]="base device register run ui app"
  [cli]="base convert account archive device register run cli"
  [tools]="base formats device kvmfd tools"
)

status=0
edges=$(mktemp)
loop=$(mktemp)
trap 'rm -f "$edges" "$loop"' EXIT
for folder in "${!may_include[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file included; do
    used=${included%%/*}
    if [[ " ${may_include[$folder]} " != *" $used "* ]]; then
      echo "$file includes $included: $folder/ may include only ${may_include[$folder]}"
      status=1
    fi
    echo "${file%.*} ${included%.*}" >>"$edges"
  done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "[a-z_-]*/[^"]*"' "$folder" |
             sed 's/:#include "/:/; s/"$//')
done

# tsort names the files of a loop when the includes have one.
if ! tsort "$edges" >/dev/null 2>"$loop"; then
  echo "Files that include each other, in a loop:"
  tail -n +2 "$loop" | sed 's/^tsort: /  /'
  status=1
fi
exit $status

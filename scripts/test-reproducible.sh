#!/usr/bin/env bash
# Whether the packages are reproducible: scripts/test-reproducible.sh [COMMIT]
#
# Makes every package (scripts/package.sh) twice, from two clean clones of COMMIT (default the
# checkout's HEAD: what is not committed is not compared) in two folders of different names and
# depths, at the same time, and compares them byte for byte, SHA256SUMS included. A package that
# differs is named with the first bytes where it does, and the files inside it that differ.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse "${1:-HEAD}")
work=$(mktemp -d /tmp/vizod-reproducible-XXXXXX)
trap 'rm -rf "$work"' EXIT
started=$(date +%s)

clones=("$work/a/vizod-u" "$work/second/clone/of-the-sources")
pids=()
for clone in "${clones[@]}"; do
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  (cd "$clone" && scripts/package.sh out >"$clone.log" 2>&1) &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[i]}" || { echo "packaging in ${clones[i]} failed:" >&2; tail -n 30 "${clones[i]}.log" >&2; exit 1; }
done

first=${clones[0]}/out
second=${clones[1]}/out
different=0
for package in $(cd "$first" && ls); do
  if cmp -s "$first/$package" "$second/$package"; then continue; fi
  different=1
  echo "$package differs:" >&2
  cmp "$first/$package" "$second/$package" >&2 || true
  # Which of the files inside it differ.
  for side in first second; do
    mkdir -p "$work/inside/$side"
    folder=$work/inside/$side/$package
    mkdir -p "$folder"
    case $package in
      *.deb) dpkg-deb -R "${!side}/$package" "$folder" ;;
      *.zip) (cd "$folder" && unzip -q "${!side}/$package") ;;
      *.msi) (cd "$folder" && msidump -t -s "${!side}/$package" >/dev/null 2>&1 || true) ;;
    esac
  done
  diff -rq "$work/inside/first/$package" "$work/inside/second/$package" >&2 || true
done
[ "$different" = 0 ] || exit 1
echo "two clean clones gave the same bytes: $(cd "$first" && ls | tr '\n' ' ')"
echo "reproducible packages in $(($(date +%s) - started)) s"

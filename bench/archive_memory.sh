#!/usr/bin/env bash
# The memory and time of keeping the largest dump the device library takes: builds a scenario of a
# very busy printer (bench/large_scenario.py), its signed dumps with kvmfd-dumps, and runs
# vizod-cli archive on them under /usr/bin/time -v, then --verify on the archive. Prints the MFD
# dump's size, the archive's, and each command's peak resident memory and wall time.
#   bench/archive_memory.sh [BUILD_DIR [DAYS COUPONS_PER_DAY ITEMS_PER_COUPON]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
days=${2:-52}
per_day=${3:-1000}
items=${4:-12}
work=$(mktemp -d /tmp/vizod-archive-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$root/bench/large_scenario.py" "$days" "$per_day" "$items" >big.scn
"$build/bin/kvmfd-dumps" big.scn --key "$root/samples/printer/demo-private.pem" --mf BIG.MF \
  --mfd BIG.MFD >/dev/null
mkdir out
/usr/bin/time -v -o archive.txt "$build/bin/vizod-cli" archive --mf BIG.MF --mfd BIG.MFD \
  --out out >/dev/null
/usr/bin/time -v -o verify.txt "$build/bin/vizod-cli" archive --verify out/ARQUIVO_* >/dev/null

mfd=$(stat -c %s BIG.MFD)
archive=$(du -sb out | cut -f1)
mib() { echo "$(($1 / 1048576)) MiB"; }
peak() { echo $(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$1") * 1024)); }
wall() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1"; }
echo "MFD dump:       $(mib "$mfd")"
echo "archive:        $(mib "$archive")"
echo "archive peak:   $(mib "$(peak archive.txt)") in $(wall archive.txt)"
echo "verify peak:    $(mib "$(peak verify.txt)") in $(wall verify.txt)"

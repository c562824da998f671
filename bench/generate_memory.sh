#!/usr/bin/env bash
# The memory of a generation run on the largest dump the device library takes: builds a scenario
# of a very busy printer (bench/large_scenario.py), its signed dumps with kvmfd-dumps, and runs
# vizod-cli generate on them under /usr/bin/time -v. Prints the MFD dump's size, the RPS files'
# and the run's peak resident memory.
#   bench/generate_memory.sh [BUILD_DIR [DAYS COUPONS_PER_DAY ITEMS_PER_COUPON]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
days=${2:-52}
per_day=${3:-1000}
items=${4:-12}
work=$(mktemp -d /tmp/vizod-generate-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$root/bench/large_scenario.py" "$days" "$per_day" "$items" >big.scn
"$build/bin/kvmfd-dumps" big.scn --key "$root/samples/printer/demo-private.pem" --mf BIG.MF \
  --mfd BIG.MFD >/dev/null
mkdir out
/usr/bin/time -v -o time.txt "$build/bin/vizod-cli" generate --mf BIG.MF --mfd BIG.MFD \
  --from 2020-01-01 --to 2020-12-31 --out out >/dev/null

mfd=$(stat -c %s BIG.MFD)
rps=$(cat out/RPS_*.TXT | wc -c)
peak=$(($(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt) * 1024))
mib() { echo "$(($1 / 1048576)) MiB"; }
echo "MFD dump:    $(mib "$mfd")"
echo "RPS files:   $(mib "$rps")"
echo "peak memory: $(mib "$peak"), $(python3 -c "print(round($peak / $mfd, 1))") times the MFD dump"

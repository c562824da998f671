#!/usr/bin/env bash
# Signs Windows programs, DLLs and installers in place with Authenticode (osslsigncode), when a
# certificate is given: scripts/sign-windows.sh FILE...
#   VIZOD_SIGN_PKCS12    the code-signing certificate with its private key (a .p12/.pfx file)
#   VIZOD_SIGN_PASSWORD  its password, if it has one
# Without VIZOD_SIGN_PKCS12 nothing is done. The signing time is the commit's
# (SOURCE_DATE_EPOCH), so that the same commit and certificate give the same bytes; no
# time-stamping server is asked, as the build has no network.
set -euo pipefail
[ -n "${VIZOD_SIGN_PKCS12:-}" ] || exit 0
root=$(cd "$(dirname "$0")/.." && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
password=()
[ -z "${VIZOD_SIGN_PASSWORD:-}" ] || password=(-pass "$VIZOD_SIGN_PASSWORD")
for file in "$@"; do
  osslsigncode sign -pkcs12 "$VIZOD_SIGN_PKCS12" "${password[@]}" -h sha256 -n VIZOD-U \
    -time "$epoch" -in "$file" -out "$file.signed" >/dev/null
  mv "$file.signed" "$file"
done

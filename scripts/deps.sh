#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, only those missing.
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  libgcrypt20-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
  xvfb xauth x11-utils
  # scripts/screenshots.sh and the native window under Wine: a window manager, the keyboard,
  # the pictures, Wine's fonts
  openbox xdotool imagemagick fonts-wine
  locales
  # bench/generate_memory.sh
  time
  # Windows: cross builds, their tests under Wine, the packages
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 libgcrypt-mingw-w64-dev wine64 zip
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The regional date and number forms are tested under these locales.
for loc in pt_BR en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    "${sudo_cmd[@]}" localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done

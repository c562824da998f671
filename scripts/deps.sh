#!/usr/bin/env bash
# Installs the Debian packages that are missing, by group: scripts/deps.sh [GROUP...], where a
# group is program (building and running the programs), tests (the tests and the tools they use),
# windows (the cross builds and Wine) or packages (the .deb and the MSIs); no group is all four.
set -euo pipefail
program=(
  g++ cmake make pkg-config
  libgcrypt20-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth x11-utils
  # scripts/screenshots.sh and the native window under Wine: a window manager, the keyboard,
  # the pictures
  openbox xdotool imagemagick
  locales
  # the period's report seen in a real browser: printed to PDF and its text read back
  chromium poppler-utils
  # its tables opened in a spreadsheet (LibreOffice Calc, headless)
  libreoffice-calc-nogui
  # bench/generate_memory.sh
  time
  # The 32-bit conversion, run under an emulator (scripts/test-i686.sh)
  g++-i686-linux-gnu qemu-user
)
windows=(
  # Cross builds (GoogleTest built from its source package), their tests under Wine with its
  # fonts, the zips
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 libgcrypt-mingw-w64-dev googletest wine64 fonts-wine
  zip
)
packages=(
  dpkg-dev fakeroot file lintian desktop-file-utils appstream msitools wixl wixl-data
)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(program tests windows packages)
wanted=()
for group in "${groups[@]}"; do
  case "$group" in
    program) wanted+=("${program[@]}") ;;
    tests) wanted+=("${tests[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    packages) wanted+=("${packages[@]}") ;;
    *) echo "deps.sh: unknown group $group (program, tests, windows, packages)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${wanted[@]}"; do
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
if [[ " ${groups[*]} " == *" tests "* ]]; then
  for loc in pt_BR en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
      "${sudo_cmd[@]}" localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
    fi
  done
fi

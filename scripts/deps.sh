#!/usr/bin/env bash
# Installs the Debian packages that are missing, by group: scripts/deps.sh [GROUP...], where a
# group is program (building and running the programs), tests (the tests and the tools they use),
# windows (the cross builds and Wine) or packages (the .deb and the MSIs); no group is all four.
set -euo pipefail
program=(
  g++ cmake make pkg-config
  libgcrypt20-dev
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core
  # the guide as a web page (cmake/MarkdownPage.cmake)
  cmark-gfm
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
  # signing the Windows files and SHA256SUMS, and the test certificate and key
  osslsigncode openssl gpg gpg-agent
  # the guide as a web page; the installers' clock held at the commit's time
  cmark-gfm unzip faketime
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
locales=()
# The regional date and number forms are tested under these locales.
if [[ " ${groups[*]} " == *" tests "* ]]; then
  for loc in pt_BR en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
      locales+=("$loc")
    fi
  done
fi
[ ${#missing[@]} -gt 0 ] || [ ${#locales[@]} -gt 0 ] || exit 0

# Root installs; another user through sudo, when there is one. Without it, the one command that
# root has to run is said, and nothing is tried.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps.sh: these Debian packages are missing and this user cannot install them" >&2
    echo "(no sudo): ${missing[*]} ${locales[*]/%/ locale}" >&2
    echo "Run as root, then run this command again:" >&2
    echo "  su -c '$0 ${groups[*]}'" >&2
    exit 1
  fi
  as_root=(sudo)
fi

# apt's and dpkg's hundreds of lines go to a log, shown only when something fails; the terminal
# gets one line that follows the installation.
log=$(mktemp /tmp/vizod-deps-XXXXXX.log)
progress() {  # TEXT
  if [ -t 1 ]; then printf '\r\033[K%s' "$1"; fi
}
failed() {  # WHAT
  progress ""
  echo "deps.sh: $1 failed; the last lines of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}
started=$(date +%s)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  progress "apt-get update"
  "${as_root[@]}" apt-get update -q -o DPkg::Lock::Timeout=600 >>"$log" 2>&1 || failed "apt-get update"
  # apt's status lines ("dlstatus:", "pmstatus:" with a percentage and what it does) on
  # descriptor 3, the rest to the log.
  { "${as_root[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 -o APT::Status-Fd=3 \
      "${missing[@]}" 3>&1 >>"$log" 2>&1 || echo "status:failed" ; } |
    while IFS=: read -r kind item percent what; do
      case $kind in
        dlstatus) progress "downloading ${percent%%.*}%" ;;
        pmstatus) progress "installing ${percent%%.*}%: $what" ;;
        status) [ "$item" = failed ] && echo failed >"$log.failed" ;;
      esac
    done
  [ ! -e "$log.failed" ] || { rm -f "$log.failed"; failed "apt-get install"; }
fi
for loc in "${locales[@]}"; do
  progress "making the ${loc}.UTF-8 locale"
  "${as_root[@]}" localedef -i "$loc" -f UTF-8 "${loc}.UTF-8" >>"$log" 2>&1 ||
    failed "localedef ${loc}.UTF-8"
done
progress ""
echo "Installed in $(($(date +%s) - started)) s (apt's output: $log)"

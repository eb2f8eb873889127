#!/usr/bin/env bash
# Installs every Debian package the station needs to build, test and run, when it is missing.
#   scripts/install-deps.sh            the Linux build, its tests, the benchmarks and the lab
#   scripts/install-deps.sh windows    also the Windows build and its tests under Wine
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev
  libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils firebird3.0-server
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-serialport-dev libboost-dev libserialport-dev
  xvfb fonts-dejavu-core xdotool
  qemu-system-x86 busybox-static kmod
  dpkg-dev file
)
# MinGW-w64 and Qt's host tools build for Windows (Qt itself from Debian's source with
# dpkg-source); Wine 8 runs the tests, on COM ports that socat joins; xwininfo finds the
# windows of the programs under Wine and xdotool answers their boxes. wixl and msitools make
# the installer, rsvg-convert and icotool its icon; lnkinfo reads the shortcut it installs.
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 socat qt6-base-dev-tools xz-utils x11-utils
             wixl msitools librsvg2-bin icoutils liblnk-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# firebird3.0-server would start the system's server from its install script; the tests start
# servers of their own, so the system's is kept from starting (where no policy exists yet).
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  trap '$sudo rm -f "$policy"' EXIT
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every Debian package the station needs to build, test and run, when it is missing.
set -euo pipefail

packages=(
  g++ cmake make ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev
  libfbclient2 firebird3.0-server-core firebird-dev firebird3.0-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-serialport-dev libboost-dev libserialport-dev
  xvfb fonts-dejavu-core
  qemu-system-x86 busybox-static kmod
)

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
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

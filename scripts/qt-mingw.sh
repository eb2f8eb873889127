#!/usr/bin/env bash
# Qt 6 for Windows (MinGW-w64), built from Debian's qt6-base source with Debian's own host tools
# (moc, rcc, uic from qt6-base-dev-tools), as shared libraries. Debian ships no Qt for MinGW.
#
#   scripts/qt-mingw.sh core      QtCore: what the core of the station needs
#   scripts/qt-mingw.sh widgets   QtCore, QtGui, QtWidgets and the Windows platform plugin
#   scripts/qt-mingw.sh --built widgets   exits 0 when that stage is built and up to date
#
# Prints the folder to hand CMake as CMAKE_PREFIX_PATH (a build tree used in place, never
# installed). Everything lives in a cache folder outside the project's build folders
# (TALVO_CACHE, default ~/.cache/talvo): later runs reuse it, and after a change of this script
# the tree is configured again and rebuilt where the change reaches (remove the folder to start
# afresh). QT_JOBS sets the parallel jobs (default: the cores).
set -euo pipefail
check=""
if [ "${1:-}" = --built ]; then
  check=yes
  shift
fi
stage="${1:-core}"
case "$stage" in
  core) targets=(Core) ;;
  widgets) targets=(Core Gui Widgets QWindowsIntegrationPlugin) ;;
  *) echo "usage: $0 core|widgets" >&2; exit 2 ;;
esac
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TALVO_CACHE:-$HOME/.cache/talvo}"
script="$(sha256sum "$0" | cut -c1-16)"
root="$cache/qt6-mingw-6.4.2"
src="$root/src"
build="$root/build"
stamp="$root/$stage.done"  # holds the script's hash it was built with
if [ "$(cat "$stamp" 2>/dev/null)" = "$script" ]; then
  [ -n "$check" ] || echo "$build"
  exit 0
fi
[ -z "$check" ] || exit 1
mkdir -p "$root"
log() { echo "qt-mingw: $*" >&2; }

# The source: apt gets it through a private configuration with a deb-src entry, so the
# machine's own sources stay as they are.
if [ ! -e "$src/.unpacked" ]; then
  apt="$root/apt"
  mkdir -p "$apt/lists/partial" "$apt/download"
  . /etc/os-release
  echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" >"$apt/sources.list"
  opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
        -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
  log "fetching the qt6-base source"
  apt-get "${opts[@]}" -qq update
  (cd "$apt/download" && apt-get "${opts[@]}" -qq source --download-only qt6-base)
  rm -rf "$src"
  dpkg-source --no-check -x "$(ls "$apt"/download/qt6-base_*.dsc | head -1)" "$src" >/dev/null
  touch "$src/.unpacked"
fi

if [ "$(cat "$root/configured" 2>/dev/null)" != "$script" ]; then
  log "configuring"
  # The build folder is also the prefix: Qt then needs no install step, and a later stage adds
  # its libraries to the same tree. Debian removed 3rdparty/wintab, hence no tablet events.
  # Without OpenGL the Windows platform plugin compiles only without dynamic GL as well.
  cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$build" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_WITH_PCH=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_icu=OFF \
    -DFEATURE_tabletevent=OFF \
    >"$root/configure.log" 2>&1 || { tail -30 "$root/configure.log" >&2; exit 1; }
  echo "$script" >"$root/configured"
fi

log "building ${targets[*]} (this takes a while the first time)"
cmake --build "$build" -j "${QT_JOBS:-$(nproc)}" --target "${targets[@]}" >"$root/build-$stage.log" 2>&1 ||
  { tail -30 "$root/build-$stage.log" >&2; exit 1; }
echo "$script" >"$stamp"
echo "$build"

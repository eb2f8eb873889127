#!/usr/bin/env bash
# Cross-builds the station's core and its tests for Windows with MinGW-w64 and runs them under
# Wine 8 with ctest.
#   scripts/test-windows.sh [BUILD_FOLDER]      (default build-windows-core)
#
# Qt for MinGW comes from scripts/qt-mingw.sh (built once, kept in a cache folder). The Wine
# prefix is kept there too (TALVO_CACHE, default ~/.cache/talvo). COM5 and COM6 are two
# pseudo-terminals joined back to back by socat, linked in the prefix's dosdevices: the line
# tests open COM5 and play the other end on COM6.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-windows-core}"
jobs="${JOBS:-$(nproc)}"

qt="$("$here/scripts/qt-mingw.sh" core)"

. "$here/scripts/windows-build.sh"
start=$(date +%s)
windows_configure "$build" "$qt" -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64
cmake --build "$build" -j "$jobs"
echo "test-windows: cross build $(($(date +%s) - start)) s"

# Qt's DLLs, and the MinGW runtime Qt's DLLs need (the programs carry their own).
export WINEPATH="$qt/bin;/usr/lib/gcc/x86_64-w64-mingw32/12-posix;/usr/x86_64-w64-mingw32/lib"
windows_wine_prefix
socat_pid=""
cleanup() {
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
}
trap cleanup EXIT

dosdevices="$WINEPREFIX/dosdevices"
rm -f "$dosdevices/com5" "$dosdevices/com6"
socat "pty,raw,echo=0,link=$dosdevices/com5" "pty,raw,echo=0,link=$dosdevices/com6" &
socat_pid=$!
for _ in $(seq 100); do
  [ -e "$dosdevices/com5" ] && [ -e "$dosdevices/com6" ] && break
  sleep 0.05
done
export TALVO_TEST_PORT=COM5 TALVO_TEST_PEER=COM6

start=$(date +%s)
(cd "$build" && ctest --output-on-failure -j1)
echo "test-windows: tests under Wine $(($(date +%s) - start)) s"

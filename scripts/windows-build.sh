# Sourced by the Windows scripts: configures a MinGW-w64 build of the project against Qt for
# MinGW (scripts/qt-mingw.sh).
#   windows_configure BUILD_FOLDER QT_FOLDER [CMAKE_ARGS...]

windows_configure() {
  local build="$1" qt="$2"
  shift 2
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  # Firebird's headers without the rest of /usr/include, which is not for MinGW.
  # A build made against another Qt keeps that Qt's folders in its cache: start it afresh.
  if [ -e "$build/CMakeCache.txt" ] && ! grep -q "^Qt6_DIR:PATH=$qt/" "$build/CMakeCache.txt"; then
    rm -f "$build/CMakeCache.txt"
  fi
  local include="$build/firebird-include"
  mkdir -p "$include"
  ln -sfn /usr/include/firebird "$include/firebird"
  for header in ibase.h iberror.h; do ln -sf "/usr/include/$header" "$include/$header"; done
  cmake -S "$here" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DFIREBIRD_INCLUDE_DIR="$(cd "$include" && pwd)" -DTALVO_BUILD_BENCH=OFF "$@" >/dev/null
}

# The Wine prefix the Windows scripts share, kept in the cache; made on first use.
windows_wine_prefix() {
  export WINEPREFIX="${TALVO_CACHE:-$HOME/.cache/talvo}/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wine=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver64
  [ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
  fi
  # A server that stays, and one program run before the rest: otherwise each program pays for
  # Wine's start.
  "$wineserver" -p 2>/dev/null || true  # already running after wineboot
  "$wine" cmd /c exit >/dev/null 2>&1 || true
}

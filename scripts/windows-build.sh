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

# Wine's loader and server.
windows_wine_tools() {
  export WINEDEBUG=-all
  wine=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver64
  [ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
}

# A server that stays until `wineserver -k`, so that each program does not pay for Wine's
# start. Its output goes nowhere: a server (and the services it starts) holding the caller's
# output would keep a pipe reading it, or a $(...), open after the caller has ended.
windows_wine_server() {
  "$wineserver" -p >/dev/null 2>&1 || true  # already running
  wine_within 300 cmd /c exit >/dev/null 2>&1 || true
}

# The Wine prefix the Windows scripts share, kept in the cache; made on first use.
windows_wine_prefix() {
  export WINEPREFIX="${TALVO_CACHE:-$HOME/.cache/talvo}/wine"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  windows_wine_tools
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wine_within 300 wineboot --init >/dev/null 2>&1
  fi
  windows_wine_server
}

# Runs a program under Wine for at most SECONDS: one that hangs ends with status 124 and is
# named on standard error with Wine's processes, rather than holding the run until CI's limit.
wine_within() {
  local seconds="$1" status=0
  shift
  timeout -k 5 "$seconds" "$wine" "$@" || status=$?
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    {
      echo "wine: '$*' did not end within $seconds s; Wine's processes:"
      ps -eo pid,etime,stat,args | awk '$4 ~ /wine|\.exe/' | cut -c1-160 | sed 's/^/  /'
    } >&2
  fi
  return "$status"
}

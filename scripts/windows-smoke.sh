#!/usr/bin/env bash
# Tries the Windows programs of `make windows` under Wine and Xvfb:
#   scripts/windows-smoke.sh WINDOWS_BUILD LINUX_BUILD
# - talvo.exe, started in an empty folder on a machine without fbclient.dll, shows the missing
#   client in the standard error box (docs/windows-client-missing.png) and, once the box is
#   answered, its window stays open (docs/operator-window-wine.png);
# - comterm.exe on COM7, a pseudo-terminal the controller simulator (the Linux build's ctlsim)
#   plays on, sends GET_ALL and prints the report;
# - comterm.exe --list shows the COM ports Windows (here: Wine) knows.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
wbuild="$(cd "${1:?windows build folder}" && pwd)"
lbuild="$(cd "${2:?linux build folder}" && pwd)"
version="$(sed -n 's/^project(talvo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
dist="$wbuild/talvo-$version-windows-x64"
[ -x "$dist/talvo.exe" ] || { echo "windows-smoke: no $dist (make windows first)" >&2; exit 1; }

. "$here/scripts/windows-build.sh"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows-smoke: FAILED: $*" >&2
  exit 1
}

exec 3<> >(:)
Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"
windows_wine_prefix

# The operator window without a database client: the error box first, then, once it is
# answered, the window.
mkdir "$work/station"
(cd "$work/station" && exec "$wine" "$dist/talvo.exe" >"$work/talvo.out" 2>"$work/talvo.err") &
talvo=$!
pids+=($talvo)
viewable() { xwininfo -name "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
for _ in $(seq 120); do viewable "Talvo" && break; sleep 0.5; done
viewable "Talvo" || fail "no error box appeared
$(xwininfo -root -tree | grep '"' | head -20)"
grep -q "fbclient.dll" "$work/talvo.err" || fail "talvo did not name fbclient.dll:
$(cat "$work/talvo.err")"
sleep 1
"$lbuild/tools/xshot/xshot" "$here/docs/windows-client-missing.png"
# No window manager runs here: the box gets the focus and the key directly.
box="$(xdotool search --name '^Talvo$' | head -1)"
xdotool windowfocus "$box"
xdotool key --window "$box" Return
for _ in $(seq 60); do viewable "Фрезеровка импоста Pelnor" && break; sleep 0.5; done
viewable "Фрезеровка импоста Pelnor" || fail "the operator window did not stay open"
sleep 1
"$lbuild/tools/xshot/xshot" "$here/docs/operator-window-wine.png"
echo "windows-smoke: talvo.exe: $(grep -m1 fbclient.dll "$work/talvo.err"); the window stays open"
# Ended as Windows ends a process; the server and its services stay for the next programs.
kill -KILL "$talvo" 2>/dev/null || true
wait "$talvo" 2>/dev/null || true

# comterm against the controller simulator.
rm -f "$WINEPREFIX/dosdevices/com7"
"$lbuild/tools/ctlsim/ctlsim" --link "$WINEPREFIX/dosdevices/com7" >"$work/ctlsim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$WINEPREFIX/dosdevices/com7" ] && break; sleep 0.05; done
(printf 'GET_ALL\n'; sleep 2) | wine_within 60 "$dist/comterm.exe" COM7 --start "<" --stop ">" \
  >"$work/comterm.out" || true
grep -q '^GET_ALL;getIn=00000;home_ok=0;Pos=0;ID=CTLSIM-1' "$work/comterm.out" ||
  fail "comterm printed no report:
$(cat "$work/comterm.out")"
echo "windows-smoke: comterm.exe COM7: $(grep -m1 '^GET_ALL' "$work/comterm.out" | tr -d '\r')"

wine_within 60 "$dist/comterm.exe" --list >"$work/list.out" || true
echo "windows-smoke: comterm.exe --list:"
sed 's/^/  /' "$work/list.out" | tr -d '\r'
echo "windows-smoke: passed"

#!/usr/bin/env bash
# The demo: the station against the controller simulator, on a settings database of its own in
# demo/. Run through `make demo` (which builds first). On a machine without a display the
# station runs under Xvfb and a screenshot is saved after start-up.
#   DEMO_SECONDS=N  end the demo after N seconds (default: run until the window closes / Ctrl-C)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
demo=$root/demo
mkdir -p "$demo"
cd "$demo"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$demo/.runtime
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The controller simulator, reachable at a fixed path.
link=$demo/ttyCTL
"$build/tools/ctlsim/ctlsim" --link "$link" --log "$demo/ctlsim.log" >"$demo/ctlsim.out" &
pids+=($!)
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || { echo "the controller simulator did not start" >&2; exit 1; }

password_file=$demo/.settings-password
if [ ! -f "$demo/MV.GDB" ]; then
  # mvdb makes up the settings password and prints it once; the demo keeps it for its reruns.
  created=$("$build/tools/mvdb/mvdb" create "$demo/MV.GDB" --comport "$link")
  (umask 077; sed -n 's/^Settings password: //p' <<<"$created" >"$password_file")
fi
echo "Settings database: $demo/MV.GDB (controller simulator on $link)"
[ -f "$password_file" ] && echo "Settings password (\"Настройка\"): $(cat "$password_file")"

run_station() {
  if [ -n "${DEMO_SECONDS:-}" ]; then
    timeout --signal=TERM "$DEMO_SECONDS" "$build/station/talvo" || true
  else
    "$build/station/talvo"
  fi
}

if [ -n "${DISPLAY:-}" ]; then
  run_station
  exit 0
fi

# No display: a virtual one, and a screenshot once the station has started.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 983x581x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
"$build/station/talvo" &
station=$!
pids+=($station)
sleep 4
"$build/tools/xshot/xshot" "$demo/screenshot.png" && echo "Screenshot: $demo/screenshot.png"
if [ -n "${DEMO_SECONDS:-}" ]; then
  sleep "$DEMO_SECONDS"
  kill -TERM "$station" 2>/dev/null || true
else
  echo "The station runs on the virtual display $DISPLAY; Ctrl-C ends the demo."
fi
wait "$station" || true

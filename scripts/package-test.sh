#!/usr/bin/env bash
# Installs the built Debian package on this machine and checks the installed programs: talvo
# --version, mvdb create, and a short offscreen start of talvo against ctlsim whose line must
# then carry the start-up configuration and the status poll. Removes the package again.
# Needs root (dpkg). Usage: scripts/package-test.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
deb=$(ls "$build"/talvo_*_amd64.deb | head -n 1)
[ "$(id -u)" -eq 0 ] || { echo "package-test: needs root to install $deb" >&2; exit 1; }

work=$(mktemp -d)
sim=""
station=""
cleanup() {
  [ -n "$station" ] && kill "$station" 2>/dev/null || true
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  dpkg -r talvo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

dpkg -r talvo >/dev/null 2>&1 || true
echo "package-test: installing $deb (depends: $(dpkg-deb -f "$deb" Depends))"
dpkg -i "$deb" >/dev/null
for f in /usr/bin/talvo /usr/bin/mvdb /usr/bin/ctlsim /usr/bin/comterm \
         /usr/share/applications/talvo.desktop /usr/share/icons/hicolor/scalable/apps/talvo.svg \
         /usr/share/doc/talvo/README.md; do
  [ -e "$f" ] || { echo "package-test: $f missing" >&2; exit 1; }
done

version=$(/usr/bin/talvo --version)
[[ "$version" == "talvo "* ]] || { echo "package-test: talvo --version said '$version'" >&2; exit 1; }

cd "$work"
/usr/bin/ctlsim --link "$work/ttyCTL" --log "$work/line.log" --homing-ms 200 >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$work/ttyCTL" ] && break; sleep 0.1; done
/usr/bin/mvdb create "$work/MV.GDB" --comport "$work/ttyCTL" --password check >/dev/null
QT_QPA_PLATFORM=offscreen /usr/bin/talvo >"$work/talvo.out" 2>&1 &
station=$!
for _ in $(seq 100); do grep -q GET_ALL "$work/line.log" 2>/dev/null && break; sleep 0.1; done
kill -TERM "$station"
status=0
wait "$station" || status=$?
station=""
grep -q "setSpeed" "$work/line.log" && grep -q GET_ALL "$work/line.log" ||
  { echo "package-test: the installed talvo sent nothing:" >&2; cat "$work/talvo.out" >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "package-test: talvo ended with $status" >&2; exit 1; }
echo "package-test: $version installed, made a database, drove ctlsim, stopped cleanly: passed"

#!/usr/bin/env bash
# Installs, upgrades and removes the Windows installer of `make windows` as an administrator
# would, silently, under Wine in a fresh prefix of its own:
#   scripts/windows-msi-smoke.sh WINDOWS_BUILD
# 1. msiexec /i talvo-<version>-x64.msi /qn: every file of the folder in C:\Program Files\Talvo,
#    the data folder C:\ProgramData\Talvo, one "Talvo" entry among the installed programs with
#    the Debian package's manufacturer and icon, the Start-menu shortcut's target, arguments
#    (none) and working folder, and the installed talvo.exe --version.
# 2. A newer build over it (the version's last digit one higher, made here from the same folder
#    with that version in its README): refused with a location ending in a backslash, then
#    taken with TALVO_DATABASE and a property no one knows: still one entry, the newer files, the
#    shortcut passing --database, the data file untouched.
# 3. One newer again without TALVO_DATABASE keeps the location; the older build is refused.
# 4. The removal "Apps" runs (msiexec /x {product code} /qn): the programs, the shortcut and the
#    entry gone, the data file and its folder kept.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
wbuild="$(cd "${1:?windows build folder}" && pwd)"
version="$(sed -n 's/^project(talvo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
dist="$wbuild/talvo-$version-windows-x64"
msi="$wbuild/talvo-$version-x64.msi"
[ -e "$msi" ] || { echo "windows-msi-smoke: no $msi (make windows first)" >&2; exit 1; }

. "$here/scripts/windows-build.sh"
work="$(mktemp -d)"
export WINEPREFIX="$work/prefix"
# No menu entries on the Linux desktop for the shortcut, no .NET or Gecko to install.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
windows_wine_tools
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows-msi-smoke: FAILED: $*" >&2
  exit 1
}
say() { echo "windows-msi-smoke: $*"; }

drive="$WINEPREFIX/drive_c"
programs="$drive/Program Files/Talvo"
data="$drive/ProgramData/Talvo"
# Windows puts a per-machine shortcut in the common Start menu; Wine 8 puts it in the
# installing user's.
shortcuts=("$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Talvo.lnk"
           "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Talvo.lnk")

# The newer builds: the version's last digit one and two higher, from the same folder.
v1="${version%.*}.$((${version##*.} + 1))"
v2="${version%.*}.$((${version##*.} + 2))"
newer_build() {
  cp -r "$dist" "$work/talvo-$1-windows-x64"
  sed -i "1s/$version/$1/" "$work/talvo-$1-windows-x64/README-windows.txt"
  "$here/scripts/windows-msi.sh" "$work/talvo-$1-windows-x64" "$1" "$work/talvo-$1-x64.msi" \
    >/dev/null
}

run_msiexec() {
  (cd "$work" && wine_within 300 msiexec "$@" /qn /l*v "$work/msiexec.log" >/dev/null)
}

# "product-code version" of every installed program named Talvo, as "Apps" lists them.
entries() {
  wine_within 60 reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
    tr -d '\r' | awk '
      /^HKEY/ { n = split($0, p, "\\"); key = p[n]; name = "" }
      $1 == "DisplayName" { name = $3 }
      $1 == "DisplayVersion" && name == "Talvo" { print key, $3 }'
}
# A value of the installed product's entry, or of its registration with Windows Installer.
entry_value() {
  wine_within 60 reg query "$1" /s | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" | head -1
}
expect_one_entry() {
  local list
  list="$(entries)"
  [ "$(echo "$list" | grep -c .)" = 1 ] || fail "installed programs named Talvo: '$list'"
  [ "${list#* }" = "$1" ] || fail "the installed version is '${list#* }', not $1"
}

shortcut() {
  local lnk
  for lnk in "${shortcuts[@]}"; do [ -e "$lnk" ] && echo "$lnk" && return; done
  return 0
}
# One field of the shortcut as lnkinfo reads it ("Local path", "Working directory", ...).
shortcut_field() {
  lnkinfo "$(shortcut)" | tr -d '\r' | sed -n "s/^\t$1\t*: //p"
}
expect_shortcut() {
  local arguments="$1" lnk
  lnk="$(shortcut)"
  [ -n "$lnk" ] || fail "no Start-menu shortcut Talvo.lnk"
  [ "$(shortcut_field 'Local path')" = 'C:\Program Files\Talvo\talvo.exe' ] ||
    fail "the shortcut starts '$(shortcut_field 'Local path')'"
  [ "$(shortcut_field 'Working directory')" = 'C:\ProgramData\Talvo\' ] ||
    fail "the shortcut starts in '$(shortcut_field 'Working directory')'"
  [ "$(shortcut_field 'Command line arguments')" = "$arguments" ] ||
    fail "the shortcut passes '$(shortcut_field 'Command line arguments')', not '$arguments'"
}

files_of() { (cd "$1" && find . -type f | LC_ALL=C sort); }
data_sum() { sha256sum "$data/MV.GDB" | cut -d' ' -f1; }

start=$(date +%s)
wine_within 300 wineboot --init >/dev/null 2>&1
windows_wine_server
say "a fresh Wine prefix in $(($(date +%s) - start)) s"

# 1. The first installation.
run_msiexec /i "$msi" || fail "msiexec /i $(basename "$msi") /qn failed (log: msiexec.log)"
[ "$(files_of "$programs")" = "$(files_of "$dist")" ] ||
  fail "installed files differ from the folder:
$(diff <(files_of "$dist") <(files_of "$programs") || true)"
[ -d "$data" ] || fail "no data folder C:\\ProgramData\\Talvo"
expect_one_entry "$version"
expect_shortcut ""
wine_within 60 "C:\\Program Files\\Talvo\\talvo.exe" --version >"$work/version.out" 2>&1 || true
grep -q "$version" "$work/version.out" ||
  fail "the installed talvo.exe --version printed: $(cat "$work/version.out")"
# Manufacturer and icon as the Debian package has them.
code="$(entries | cut -d' ' -f1)"
publisher="$(entry_value "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code" Publisher)"
vendor="$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$here/packaging/CMakeLists.txt")"
[ "$publisher" = "$vendor" ] || fail "the publisher is '$publisher', not '$vendor'"
icon="$(entry_value 'HKLM\Software\Classes\Installer\Products' ProductIcon)"
icotool -l "$(wine_within 60 winepath -u "$icon")" 2>/dev/null | grep -q 'width=256' ||
  fail "no product icon at '$icon'"
say "installed $version: $(files_of "$programs" | wc -l) files; $(shortcut | sed "s|^$drive|C:|" | tr / '\\');" \
  "talvo.exe --version: $(tr -d '\r' <"$work/version.out"); publisher $publisher; icon $icon"

# The operator's data: whatever the station and mvdb keep there, never the installer's.
head -c 65536 /dev/urandom >"$data/MV.GDB"
kept="$(data_sum)"

# 2. A newer build: refused with a location whose closing quote would be lost, then taken with a
# database location and a property no one knows.
newer_build "$v1"
! run_msiexec /i "talvo-$v1-x64.msi" 'TALVO_DATABASE=C:\Shop Data\' ||
  fail "a location ending in a backslash was taken"
expect_one_entry "$version"
location='dbserver/3050:C:\Shop Data\MV.GDB'
run_msiexec /i "talvo-$v1-x64.msi" "TALVO_DATABASE=$location" SHOP_FLOOR=3 ||
  fail "the upgrade to $v1 failed"
expect_one_entry "$v1"
head -1 "$programs/README-windows.txt" | grep -q "$v1" || fail "the files of $v1 were not installed"
[ "$(data_sum)" = "$kept" ] || fail "the upgrade changed MV.GDB"
expect_shortcut "--database \"$location\""
say "a location ending in a backslash refused; upgraded to $v1 in place with TALVO_DATABASE:" \
  "one entry, MV.GDB untouched, shortcut: $(shortcut_field 'Command line arguments')"

# 3. The location kept by a later upgrade; an older build refused.
newer_build "$v2"
run_msiexec /i "talvo-$v2-x64.msi" || fail "the upgrade to $v2 failed"
expect_one_entry "$v2"
expect_shortcut "--database \"$location\""
! run_msiexec /i "$msi" || fail "$version installed over $v2"
expect_one_entry "$v2"
[ "$(data_sum)" = "$kept" ] || fail "an upgrade changed MV.GDB"
say "$v2 kept the location; $version was refused over it"

# 4. The removal.
code="$(entries | cut -d' ' -f1)"
run_msiexec /x "$code" || fail "msiexec /x $code /qn failed"
[ ! -e "$programs" ] || fail "C:\\Program Files\\Talvo is still there: $(files_of "$programs")"
[ -z "$(shortcut)" ] || fail "the shortcut is still there"
[ -z "$(entries)" ] || fail "still installed: $(entries)"
[ "$(data_sum)" = "$kept" ] || fail "the removal changed MV.GDB"
say "removed: programs, shortcut and entry gone, C:\\ProgramData\\Talvo\\MV.GDB kept"
say "passed"

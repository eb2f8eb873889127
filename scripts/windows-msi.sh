#!/usr/bin/env bash
# Builds the Windows installer (packaging/windows/talvo.wxs) of a folder made by
# scripts/windows-package.sh, with Debian's wixl:
#   scripts/windows-msi.sh FOLDER VERSION OUTPUT.msi
# The manufacturer and the description are the Debian package's (packaging/CMakeLists.txt), and
# so is the icon (packaging/talvo.svg, here as an .ico). The product code follows from the
# version, so that the same version built again is the same product.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dist="$(cd "${1:?folder}" && pwd)"
version="${2:?version}"
given="${3:?output .msi}"
out="$(realpath -m "$given")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack_value() {
  sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$here/packaging/CMakeLists.txt"
}
manufacturer="$(cpack_value CPACK_PACKAGE_VENDOR)"
description="$(cpack_value CPACK_PACKAGE_DESCRIPTION_SUMMARY)"
upgrade_code="$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$here/packaging/windows/talvo.wxs")"
if [ -z "$manufacturer" ] || [ -z "$description" ] || [ -z "$upgrade_code" ]; then
  echo "windows-msi: no manufacturer, description or upgrade code found" >&2
  exit 1
fi

# A name-based UUID (version 5 layout) of the upgrade code and the version.
hash="$(printf '%s/%s' "$upgrade_code" "$version" | sha1sum | cut -c1-32)"
variant="$(printf '%x' $(((0x${hash:16:1} & 0x3) | 0x8)))"
product_code="$(echo "${hash:0:8}-${hash:8:4}-5${hash:13:3}-$variant${hash:17:3}-${hash:20:12}" |
  tr a-f A-F)"

for size in 16 32 48 256; do
  rsvg-convert -w "$size" -h "$size" "$here/packaging/talvo.svg" -o "$work/talvo-$size.png"
done
icotool -c -o "$work/talvo.ico" "$work"/talvo-{16,32,48,256}.png

# Every file of the folder, in components whose ids and GUIDs follow from their paths. wixl
# takes source paths relative to its current folder only.
ln -s "$dist" "$work/dist"
cp "$here/packaging/windows/talvo.wxs" "$work/"
cd "$work"
find dist/ -type f | LC_ALL=C sort |
  wixl-heat -p dist/ --component-group Programs --var var.Dist --directory-ref INSTALLDIR \
    >programs.wxs
out_tmp="$work/talvo.msi"
wixl -a x64 -o "$out_tmp" \
  -D Version="$version" -D ProductCode="$product_code" -D Manufacturer="$manufacturer" \
  -D Description="$description" -D Dist=dist -D Icon=talvo.ico talvo.wxs programs.wxs

# What wixl cannot write. The programs' components are 64-bit ones (256) like the others; the
# data folder's is permanent too (16); the kept location's is installed only with a
# TALVO_DATABASE; the properties given on the command line reach the server side of a
# per-machine install.
q() { msibuild "$out_tmp" -q "$1"; }
q "UPDATE \`Component\` SET \`Attributes\` = 256 WHERE \`Attributes\` = 0"
q "UPDATE \`Component\` SET \`Attributes\` = 272 WHERE \`Component\` = 'DataFolder'"
q "UPDATE \`Component\` SET \`Condition\` = 'TALVO_DATABASE' WHERE \`Component\` = 'KeptDatabase'"
q "UPDATE \`Property\` SET \`Value\` = 'TALVO_DATABASE;TALVO_KEPT_DATABASE;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE \`Property\` = 'SecureCustomProperties'"
# And the data folder's rights: SYSTEM and the administrators in full, every user (Builtin
# Users) may read, write and delete in it, children inheriting it (OI, CI). Given by SID, since
# account names differ with the language of Windows.
sddl='D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)'
q 'CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)'
q "INSERT INTO \`MsiLockPermissionsEx\` (\`MsiLockPermissionsEx\`, \`LockObject\`, \`Table\`, \`SDDLText\`) VALUES ('DataFolderRights', 'DATADIR', 'CreateFolder', '$sddl')"
mv "$out_tmp" "$out"
echo "windows: $given"

#!/usr/bin/env bash
# Builds talvo.exe, mvdb.exe and comterm.exe for Windows with MinGW-w64 and puts them, with every
# DLL and Qt plugin they need and README-windows.txt, in
# BUILD/talvo-<version>-windows-x64/, and that folder in a zip and in the installer
# BUILD/talvo-<version>-x64.msi (scripts/windows-msi.sh) beside it.
#   scripts/windows-package.sh [BUILD_FOLDER]      (default build-windows)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-windows}"
jobs="${JOBS:-$(nproc)}"

qt="$("$here/scripts/qt-mingw.sh" widgets)"
. "$here/scripts/windows-build.sh"
start=$(date +%s)
windows_configure "$build" "$qt" -DTALVO_PROGRAMS=ON -DTALVO_BUILD_TESTS=OFF
cmake --build "$build" -j "$jobs" --target talvo mvdb comterm
echo "windows: build $(($(date +%s) - start)) s"

version="$(sed -n 's/^project(talvo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
name="talvo-$version-windows-x64"
dist="$build/$name"
rm -rf "$dist" "$build/$name.zip"
mkdir -p "$dist/platforms"
cp "$build/station/talvo.exe" "$build/tools/mvdb/mvdb.exe" "$build/tools/comterm/comterm.exe" \
  "$dist/"
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"

# What windeployqt would copy: every DLL a program or a copied DLL imports that comes from Qt or
# from MinGW's runtime; the system's own DLLs stay out.
search=("$qt/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
copy_imports() {
  local dll found
  for dll in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$dist/$dll" ] && continue
    found=""
    for dir in "${search[@]}"; do
      [ -e "$dir/$dll" ] && found="$dir/$dll" && break
    done
    [ -n "$found" ] || continue
    cp "$found" "$dist/"
    copy_imports "$dist/$dll"
  done
}
for file in "$dist"/*.exe "$dist"/platforms/*.dll; do copy_imports "$file"; done

# Debugging symbols stay in the build folder.
find "$dist" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
sed "s/@VERSION@/$version/" "$here/packaging/windows/README-windows.txt" |
  sed 's/$/\r/' >"$dist/README-windows.txt"
(cd "$build" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "windows: $dist"
echo "windows: $build/$name.zip"
start=$(date +%s)
"$here/scripts/windows-msi.sh" "$dist" "$version" "$build/talvo-$version-x64.msi"
echo "windows: installer $(($(date +%s) - start)) s"

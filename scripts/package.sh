#!/usr/bin/env bash
# Builds the release packages into dist/, installing what it needs first (apt-get as root, else
# sudo): the Debian package from a Release build of the Linux programs, and the Windows zip and
# installer from the Release cross build with MinGW-w64.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist
linux_build=$root/build-release
# The folder the Windows tests build in, so after them nothing is built twice.
windows_folder=build-windows
windows_build=$root/$windows_folder

scripts/install-deps.sh dpkg-dev file
scripts/install-windows-deps.sh nsis zip

echo "== Linux programs (Release) and the Debian package"
# Built with the flags Debian builds its own packages with (hardening included).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORVA_BUILD_APP=ON -DORVA_BUILD_TESTS=OFF
cmake --build "$linux_build" --parallel
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
rm -rf "$linux_build/packages"
(cd "$linux_build" && cpack -G DEB)
deb="orva-demo-config_${version}_$(dpkg --print-architecture).deb"
mkdir -p "$dist"
cp "$linux_build/packages/$deb" "$dist/$deb"

echo "== Windows programs (Release, cross-built, standing alone) and their zip and installer"
bash scripts/windows-build.sh "$windows_folder"
exes=("$windows_build/app/win32/orva-demo-config.exe" "$windows_build/cli/orva-transfer.exe")

name="orva-demo-config-$version-win64"
stage="$windows_build/stage/$name"
rm -rf "$windows_build/stage"
mkdir -p "$stage"
cp "${exes[@]}" "$stage/"
# Text for Windows users: CR LF line ends.
sed -e "s/@PROJECT_VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"

rm -f "$dist/$name.zip" "$dist/$name-setup.exe"
(cd "$windows_build/stage" && zip -q -X -r "$dist/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$root/app/icons/mainicon.ico" \
  -DOUTFILE="$dist/$name-setup.exe" packaging/windows/orva-demo-config.nsi

ls -l "$dist/$deb" "$dist/$name.zip" "$dist/$name-setup.exe"

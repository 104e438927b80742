#!/usr/bin/env bash
# Builds the release packages into dist/, installing what it needs first (apt-get as root, else
# sudo): the Debian package from a Release build of the Linux programs (scripts/deb-package.sh),
# and the Windows zip and installer from the Release cross build with MinGW-w64. Their names,
# one a line, go into dist/files.txt, which scripts/check-packages.sh reads; the list is written
# last, so it names only packages that were made whole.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist
linux_build=$root/build-release
# The folder the Windows tests build in, so after them nothing is built twice.
windows_folder=build-windows
windows_build=$root/$windows_folder

scripts/install-deps.sh --build-only dpkg-dev file
scripts/install-windows-deps.sh nsis zip
rm -f "$dist/files.txt"

echo "== Linux programs (Release) and the Debian package"
deb_file=$(scripts/deb-package.sh "$linux_build")
deb=$(basename "$deb_file")
mkdir -p "$dist"
cp "$deb_file" "$dist/$deb"

echo "== Windows programs (Release, cross-built, standing alone) and their zip and installer"
bash scripts/windows-build.sh "$windows_folder"
# Its two paths, as it printed them: the names are made there only.
windows_list=$(scripts/windows-package.sh "$windows_build" "$dist")
mapfile -t windows_files <<<"$windows_list"

printf '%s\n' "$deb" "${windows_files[@]##*/}" >"$dist/files.txt.new"
mv "$dist/files.txt.new" "$dist/files.txt"
(cd "$dist" && xargs -d '\n' ls -l <files.txt)

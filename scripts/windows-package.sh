#!/usr/bin/env bash
# Makes the Windows zip and installer from the Release programs built in BUILD (by
# scripts/windows-build.sh), into DIST, and prints their two paths. The same tree gives the same
# bytes: the programs carry no link time, every file and folder is dated from the newest
# changelog entry, and the zip keeps its entries in one order, its times in UTC and no owners.
# Usage: scripts/windows-package.sh BUILD DIST
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "$1" && pwd)
mkdir -p "$2"
dist=$(cd "$2" && pwd)
# shellcheck source=scripts/project-version.sh
source scripts/project-version.sh
version=$(project_version)
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH

name=$(windows_package_name)
stage="$build/stage/$name"
rm -rf "$build/stage"
mkdir -p "$stage"
cp "$build/app/win32/orva-demo-config.exe" "$build/cli/orva-transfer.exe" "$stage/"
# Text for Windows users: CR LF line ends.
sed -e "s/@PROJECT_VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

rm -f "$dist/$name.zip" "$dist/$name-setup.exe"
(cd "$build/stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$dist/$name.zip")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$root/app/icons/mainicon.ico" \
  -DOUTFILE="$dist/$name-setup.exe" packaging/windows/orva-demo-config.nsi >&2
printf '%s\n' "$dist/$name.zip" "$dist/$name-setup.exe"

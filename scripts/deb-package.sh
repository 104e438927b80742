#!/usr/bin/env bash
# Builds the Debian package from a Release build of the Linux programs in BUILD-FOLDER, with the
# flags Debian builds its own packages with (hardening included), and prints the package's file
# name. One tree gives the same bytes whatever the day and the build folder's name: every time
# stamp is the date of the newest entry in packaging/changelog (SOURCE_DATE_EPOCH), and the build
# folder's name is mapped out of the programs as Debian maps out the source folder's. Keep the
# build folder directly inside the tree: moc names the sources by their path relative to it,
# which reaches the window program's build id.
# Usage: scripts/deb-package.sh BUILD-FOLDER   (ORVA_BUILD_JOBS=N limits the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "$1")

scripts/install-deps.sh dpkg-dev file >&2
# shellcheck source=scripts/project-version.sh
source scripts/project-version.sh
version=$(project_version)

SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$build=." \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORVA_BUILD_APP=ON -DORVA_BUILD_TESTS=OFF >&2
# shellcheck disable=SC2086 # no value: the build tool's own number of jobs
cmake --build "$build" --parallel ${ORVA_BUILD_JOBS-} >&2
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB) >&2
echo "$build/packages/orva-demo-config_${version}_$(dpkg --print-architecture).deb"

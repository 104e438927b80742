# shellcheck shell=bash
# The version of the programs, as CMakeLists.txt's project() gives it: the one place every
# packaging script reads it from, and the name of the Windows packages made from it. Sourced,
# not run:
#   source scripts/project-version.sh
#   version=$(project_version)
#   name=$(windows_package_name)    # NAME.zip, NAME-setup.exe and the zip's top folder NAME/
project_version() {
  local root version
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  version=$(sed -n 's/^project(orva_demo_config VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
  if [ -z "$version" ]; then
    echo "no version in $root/CMakeLists.txt's project()" >&2
    return 1
  fi
  echo "$version"
}

windows_package_name() {
  local version
  version=$(project_version) || return 1
  echo "orva-demo-config-$version-win64"
}

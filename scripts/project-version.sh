# shellcheck shell=bash
# The version of the programs, as CMakeLists.txt's project() gives it: the one place every
# packaging script reads it from. Sourced, not run:
#   source scripts/project-version.sh
#   version=$(project_version)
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

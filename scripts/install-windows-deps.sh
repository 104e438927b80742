#!/usr/bin/env bash
# Installs what the Windows cross build and its tests need, if any of it is missing (apt-get as
# root, else sudo): the MinGW-w64 C++ compiler (POSIX threads), Wine to run the 64-bit test
# programs, and Xvfb in case Wine wants a display. The 64-bit Wine alone runs 64-bit programs,
# so no i386 architecture is added.
# Usage: scripts/install-windows-deps.sh [extra-package...]
set -euo pipefail

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine wine64
  xvfb xauth
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

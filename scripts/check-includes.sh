#!/usr/bin/env bash
# Checks the one-way rule between the rooms of the code: every #include "..." in a C++ file git
# knows is mapped to the room of the file it names, and an include of a room that the including
# file's room may not use fails, naming the file, the line and both rooms.
#
#   faces (app/qt, app/win32) -> app -> settings -> transfer -> platform
#   cli -> settings, transfer, platform
#
# The code around the rooms has its place too. The helpers shared by the tests (the files directly
# in tests/) may use transfer and platform, as every test program links them; a test folder may
# use its own folder, the shared helpers, the room it tests, what that room may use, and transfer
# and platform (tests/platform/ writes real documents with transfer's reader and writer); a test
# folder never uses another test folder. The benchmarks may use every room of the programs, the
# fuzz targets only the loaders (settings, transfer, platform); the tests of those loaders may use
# the fuzz targets' oracles (fuzz/*_check.h), through which they replay the inputs kept from
# fuzzing. Nothing in a room may use tests/, bench/ or fuzz/.
#
# A name is looked up as the compiler does: beside the including file first, then in the folders
# of the rooms (each room's CMake target puts only its own folder on the include path, and the
# repository's root is on none, so "platform/NAME.h" reaches platform/ through a folder of its
# own). Where a name is in more than one room (both faces have a unit1.h), the room the includer
# may use is the one its include path holds. A name found nowhere fails, except the files the
# build makes: NAME.moc (the file's own), ui_NAME.h (from the .ui file beside the face) and
# orva_version.h (the companion's version header).
# Usage: scripts/check-includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v git >/dev/null 2>&1; then
  echo "check-includes: git is not installed (scripts/install-deps.sh installs it)." >&2
  exit 1
fi
if ! files=$(git ls-files '*.h' '*.cpp' 2>/dev/null); then
  echo "check-includes: $(pwd) is not a git checkout, so no file could be checked." >&2
  exit 1
fi
if [ -z "$files" ]; then
  echo "check-includes: git lists no C++ file in $(pwd), so nothing was checked." >&2
  exit 1
fi

# The room of a file by its folder, in $room; empty for a folder in no room. (Results come back
# in variables rather than printed, since a subshell for each of hundreds of includes is slow.)
room_of() {
  case $1 in
    app/qt/* | app/icons/*) room=app/qt ;; # the icon drawer is a Qt program of the Qt face's build
    app/win32/*) room=app/win32 ;;
    app/*) room=app ;;
    platform/* | transfer/* | settings/* | cli/* | bench/* | fuzz/*) room=${1%%/*} ;;
    tests/*/*/*) room= ;;
    tests/*/*)
      room=${1#tests/}
      room=tests/${room%%/*}
      ;;
    tests/*) room=tests ;;
    *) room= ;;
  esac
}

# What each room may include: itself first, then the rooms below it.
declare -A may_use=(
  [platform]="platform"
  [transfer]="transfer platform"
  [settings]="settings transfer platform"
  [app]="app settings transfer platform"
  [app/qt]="app/qt app settings transfer platform"
  [app/win32]="app/win32 app settings transfer platform"
  [cli]="cli settings transfer platform"
  [tests]="tests transfer platform"
  [tests/platform]="tests/platform tests transfer platform"
  [tests/transfer]="tests/transfer tests fuzz transfer platform"
  [tests/settings]="tests/settings tests fuzz settings transfer platform"
  [tests/app]="tests/app tests app settings transfer platform"
  [tests/cli]="tests/cli tests cli settings transfer platform"
  [tests/qt]="tests/qt tests app/qt app settings transfer platform"
  [tests/win32]="tests/win32 tests app/win32 app settings transfer platform"
  [bench]="bench app/qt app/win32 app cli settings transfer platform"
  [fuzz]="fuzz settings transfer platform"
)

declare -A known=()     # every C++ file git knows
declare -A by_name=()   # a file name -> the known files of that name, space-separated
declare -A ui_files=()  # a .ui file's name without .ui -> its path
while IFS= read -r file; do
  known[$file]=1
  by_name[${file##*/}]+="$file "
done <<<"$files"
while IFS= read -r file; do
  [ -n "$file" ] && ui_files[$(basename "$file" .ui)]=$file
done < <(git ls-files '*.ui')

problems=0
problem() {
  echo "$*"
  problems=$((problems + 1))
}

# Files in no room first: the rule cannot be checked for them.
declare -A file_room=()
while IFS= read -r file; do
  room_of "$file"
  if [ -z "$room" ] || [ -z "${may_use[$room]:-}" ]; then
    problem "$file: in no room (scripts/check-includes.sh maps each folder to its room)"
    continue
  fi
  file_room[$file]=$room
done <<<"$files"

# The rooms that a name included from `file` can be in, into the array `targets`: beside the
# file, else wherever a known file ends in that name, else a file the build makes; none when
# the name is unknown.
normal_path() {
  case $1 in
    */../* | ../* | */./* | ./* | */.. | */.) path=$(realpath -m --relative-to=. "$1") ;;
    *) path=$1 ;;
  esac
}
rooms_of_include() {
  local file=$1 name=$2 dir candidate
  targets=()
  dir=${file%/*}
  [ "$dir" = "$file" ] && dir=.
  if [ "$dir" = . ]; then normal_path "$name"; else normal_path "$dir/$name"; fi
  if [ -n "${known[$path]:-}" ]; then
    room_of "$path"
    targets+=("$room")
    return
  fi
  # From an include folder: a name that climbs out of its folder lands where the climb ends.
  normal_path "$name"
  for candidate in ${by_name[${path##*/}]:-}; do
    if [ "$candidate" = "$path" ] || [[ $candidate == */"$path" ]]; then
      room_of "$candidate"
      targets+=("$room")
    fi
  done
  [ ${#targets[@]} -ne 0 ] && return
  case $name in
    */*) ;;
    *.moc)
      room_of "$file"
      targets+=("$room")
      ;;
    ui_*.h)
      local form=${name#ui_}
      form=${form%.h}
      if [ -n "${ui_files[$form]:-}" ]; then
        room_of "${ui_files[$form]}"
        targets+=("$room")
      fi
      ;;
    orva_version.h) targets+=(cli) ;;
  esac
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
includes=0
while IFS= read -r match; do
  [ -n "$match" ] || continue
  file=${match%%:*}
  rest=${match#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [ -n "${file_room[$file]:-}" ] || continue
  [[ $text =~ $include_pattern ]] || continue
  name=${BASH_REMATCH[1]}
  includes=$((includes + 1))
  from=${file_room[$file]}
  rooms_of_include "$file" "$name"
  if [ ${#targets[@]} -eq 0 ]; then
    problem "$file:$line: includes \"$name\", which is no file git knows nor one the build makes"
    continue
  fi
  allowed=0
  for target in "${targets[@]}"; do
    for usable in ${may_use[$from]}; do
      [ "$target" = "$usable" ] && allowed=1
    done
  done
  if [ "$allowed" -eq 0 ]; then
    in=$(printf '%s\n' "${targets[@]}" | sort -u | paste -sd' ')
    in=${in// /, }
    problem "$file:$line: includes \"$name\" (in $in), which $from may not use;" \
      "$from uses only: ${may_use[$from]// /, }"
  fi
done < <(git ls-files -z '*.h' '*.cpp' |
  xargs -0 grep -nE "$include_pattern" /dev/null || true)

if [ "$problems" -ne 0 ]; then
  echo "check-includes: $problems problem(s) with the one-way rule: faces (app/qt, app/win32) ->" \
    "app -> settings -> transfer -> platform; cli -> settings, transfer, platform" \
    "(docs/DEVELOPING.md, \"Layout of the code\")."
  exit 1
fi
echo "includes: one way ($includes includes in $(wc -l <<<"$files") files)"

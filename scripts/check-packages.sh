#!/usr/bin/env bash
# Checks the packages in dist/ (made by scripts/package.sh) as a user's system would see them:
# lintian on the Debian package, its metainfo and desktop entry validated, its man pages rendered,
# the package built again and compared byte for byte, its programs run from the extracted
# contents; the zip's layout and line ends, and the zip and installer built again and compared;
# the installer run silently under Wine in a private
# set-up, the installed orva-transfer.exe run, also by its name through the user's PATH, and the
# uninstaller removing it all, the PATH entry too; a PATH of the user's own keeps its entries, and
# a folder that holds the user's own files keeps them, through the install and the uninstall.
# Usage: scripts/check-packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist

scripts/install-deps.sh lintian appstream desktop-file-utils man-db binutils
scripts/install-windows-deps.sh unzip nsis zip

# shellcheck source=scripts/project-version.sh
source scripts/project-version.sh
version=$(project_version)
windows_name=$(windows_package_name)
# The packages are those scripts/package.sh lists as made: one Debian package, one zip and one
# installer, each named with this version.
list=$dist/files.txt
[ -f "$list" ] || {
  echo "FAIL: $list is missing (run scripts/package.sh)" >&2
  exit 1
}
deb="" zip="" setup=""
while IFS= read -r name; do
  file=$dist/$name
  [ -f "$file" ] || {
    echo "FAIL: $file, listed in $list, is missing" >&2
    exit 1
  }
  case $name in
    "orva-demo-config_${version}_$(dpkg --print-architecture).deb") deb=$file ;;
    "$windows_name.zip") zip=$file ;;
    "$windows_name-setup.exe") setup=$file ;;
    *)
      echo "FAIL: $list names $name, which is no package of version $version" >&2
      exit 1
      ;;
  esac
done <"$list"
if [ -z "$deb" ] || [ -z "$zip" ] || [ -z "$setup" ] || [ "$(wc -l <"$list")" -ne 3 ]; then
  echo "FAIL: $list does not name one Debian package, one zip and one installer:" >&2
  cat "$list" >&2
  exit 1
fi

work=$(mktemp -d)
wine_prefix=$work/wine-prefix
first_window=""
cleanup() {
  if [ -n "$first_window" ]; then kill "$first_window" 2>/dev/null || true; fi
  WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The version line a program prints must name this version.
expect_version() {
  local output=$1
  grep -qF "$version" <<<"$output" || fail "--version printed '$output', not $version"
}

echo "== Debian package"
lintian --fail-on error --info "$deb"
contents=$work/deb
dpkg-deb -x "$deb" "$contents"
for file in usr/bin/orva-demo-config usr/bin/orva-transfer \
  usr/share/applications/orva-demo-config.desktop \
  usr/share/icons/hicolor/48x48/apps/orva-demo-config.png \
  usr/share/metainfo/org.orva.orva_demo_config.metainfo.xml \
  usr/share/man/man1/orva-transfer.1.gz usr/share/man/man1/orva-demo-config.1.gz \
  usr/share/bash-completion/completions/orva-transfer \
  usr/share/doc/orva-demo-config/copyright usr/share/doc/orva-demo-config/changelog.gz; do
  [ -f "$contents/$file" ] || fail "the Debian package lacks /$file"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the Debian package is not version $version"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends does not name Qt 6 Widgets"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$contents/usr/share/applications/orva-demo-config.desktop"
# Pages that man renders without a warning.
for page in "$contents"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
# Reproducible: the same tree built again from scratch, in another build folder beside the first,
# gives the very same package (time stamps from the changelog, no build folder's name inside).
again=$root/build-release-again
rm -rf "$again"
rebuilt=$(scripts/deb-package.sh "$again")
if ! cmp -s "$deb" "$rebuilt"; then
  dpkg-deb -R "$rebuilt" "$work/rebuilt"
  dpkg-deb -R "$deb" "$work/first"
  diff -r "$work/first" "$work/rebuilt" >&2 || true
  fail "a second build of the same tree gave another package ($rebuilt)"
fi
rm -rf "$again"
expect_version "$("$contents/usr/bin/orva-transfer" --version)"
"$contents/usr/bin/orva-transfer" --help >/dev/null
# The packaged window starts on its libraries: a first copy runs, and a second one beside it
# opens no window, saves its settings and ends.
mkdir -m 700 "$work/runtime" "$work/first" "$work/second"
window_env=(env XDG_RUNTIME_DIR="$work/runtime" DISPLAY=:orva-package-check
  QT_QPA_PLATFORM=offscreen)
(cd "$work/first" && exec "${window_env[@]}" "$contents/usr/bin/orva-demo-config") &
first_window=$!
for _ in $(seq 100); do
  [ -n "$(ls -A "$work/runtime")" ] && break
  kill -0 "$first_window" 2>/dev/null || fail "the packaged window ended at once"
  sleep 0.2
done
[ -n "$(ls -A "$work/runtime")" ] || fail "the packaged window took no lock"
(cd "$work/second" && timeout 60 "${window_env[@]}" "$contents/usr/bin/orva-demo-config") ||
  fail "a second copy of the packaged window did not end by itself"
kill "$first_window"
wait "$first_window" 2>/dev/null || true
first_window=""
[ -f "$work/second/ORVA_MELOX.ini" ] || fail "the second copy saved no settings"
echo "PASS Debian package"

echo "== Windows zip"
name=$windows_name
listing=$(unzip -Z1 "$zip" | sort)
expected=$(printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" \
  "$name/orva-demo-config.exe" "$name/orva-transfer.exe" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"
unzip -q "$zip" -d "$work/zip"
for text in README.txt LICENSE.txt; do
  file=$work/zip/$name/$text
  # Every line ends in CR LF, the last one too.
  if [ "$(grep -c $'\r$' "$file")" -ne "$(wc -l <"$file")" ] || [ -n "$(tail -c 1 "$file")" ]; then
    fail "$text in the zip has lines that do not end in CR LF"
  fi
done
# Windows shows the version from each program's version information (UTF-16 text in the file).
for exe in orva-demo-config.exe orva-transfer.exe; do
  strings -el "$work/zip/$name/$exe" | grep -qxF "$version" ||
    fail "$exe carries no version information for $version"
done
# Reproducible: the two programs built again from scratch in another build folder, without the
# tests, give the very same zip and installer.
again_windows=$root/build-windows-again
rm -rf "$again_windows"
cmake -S . -B "$again_windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DORVA_BUILD_APP=ON -DORVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$again_windows" --parallel --target orva-demo-config orva-transfer >/dev/null
mapfile -t remade < <(scripts/windows-package.sh "$again_windows" "$work/again")
cmp -s "$zip" "${remade[0]}" || fail "a second build of the same tree gave another zip (${remade[0]})"
cmp -s "$setup" "${remade[1]}" ||
  fail "a second build of the same tree gave another installer (${remade[1]})"
echo "PASS Windows zip"

echo "== Windows installer under Wine"
# A set-up of its own, and no display: the installer runs silently.
unset DISPLAY WAYLAND_DISPLAY
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
wine_prepare "$wine_prefix" >/dev/null
program_dir="$WINEPREFIX/drive_c/Program Files/ORVA Demo Config"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ORVA Demo Config.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\orva-demo-config'

# The user's own PATH (HKCU\Environment), as its type and value ("REG_EXPAND_SZ C:\a;C:\b"), or
# nothing when there is none.
user_path() {
  wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path    \(REG_[A-Z_]*\)    /\1 /Ip'
}
set_user_path() { # set_user_path TYPE VALUE
  wine reg add 'HKCU\Environment' /v Path /t "$1" /d "$2" /f >/dev/null 2>&1 ||
    fail "could not set the user's PATH"
  wineserver --wait
}
# The folder is on the user's PATH once, and a new console finds orva-transfer by its name
# (not past an empty entry: Wine's console stops its search there, where Windows skips it).
expect_on_path() { # expect_on_path WINDOWS_FOLDER
  local path count
  path=$(user_path)
  count=$(tr ';' '\n' <<<"${path#* }" | grep -cixF "$1" || true)
  [ "$count" -eq 1 ] || fail "the user's PATH holds $1 $count times: $path"
  case ";${path#* };" in
    *";;"*";$1;"*) ;;
    *) expect_version "$(wine cmd /c orva-transfer --version | tr -d '\r')" ;;
  esac
}

install_and_check() {
  wine "$setup" /S || fail "the installer ended with exit code $?"
  wineserver --wait
  expect_on_path 'C:\Program Files\ORVA Demo Config'
  for file in orva-demo-config.exe orva-transfer.exe uninstall.exe; do
    [ -f "$program_dir/$file" ] || fail "the installer did not install $file"
  done
  [ -f "$shortcut" ] || fail "the installer made no Start-menu shortcut"
  # The window keeps its settings where it starts, so the shortcut starts it in the user's folder.
  strings -el "$shortcut" | grep -qx '%USERPROFILE%' ||
    fail "the Start-menu shortcut does not start in the user's folder"
  expect_version "$(wine 'C:\Program Files\ORVA Demo Config\orva-transfer.exe' --version | tr -d '\r')"
  wine reg query "$key" /v DisplayVersion | tr -d '\r' | grep -qF "$version" ||
    fail "the installed programs' list does not show version $version"
}
uninstall() { # uninstall [WINDOWS_FOLDER]: the uninstaller in that folder (default Program Files)
  wine "${1:-C:\\Program Files\\ORVA Demo Config}\\uninstall.exe" /S
  wineserver --wait
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu shortcut"
  if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the registry entry"; fi
}

# With no PATH of the user's own, the installer makes one and the uninstaller takes it away.
[ -z "$(user_path)" ] || fail "a new Wine set-up has a user's PATH: $(user_path)"
install_and_check
[ "$(user_path)" = 'REG_EXPAND_SZ C:\Program Files\ORVA Demo Config' ] ||
  fail "the installer made the user's PATH $(user_path)"
uninstall
[ ! -e "$program_dir" ] || fail "the uninstaller left $(ls -A "$program_dir")"
[ -z "$(user_path)" ] || fail "the uninstaller left the user's PATH $(user_path)"
if wine reg query 'HKCU\Software\orva-demo-config' >/dev/null 2>&1; then
  fail "the uninstaller left its note of the PATH entry"
fi

# A PATH of the user's own, in either type, with and without a closing ';', with an empty entry,
# keeps its entries and its type through the install, and is the very same value after the
# uninstall; the program folder is added after the entries.
for own in 'REG_EXPAND_SZ %USERPROFILE%\bin;C:\My Tools' 'REG_SZ C:\My Tools;C:\Other;' \
  'REG_SZ C:\My Tools;;C:\Other'; do
  set_user_path "${own%% *}" "${own#* }"
  install_and_check
  case $own in
    *';') expected="$own"'C:\Program Files\ORVA Demo Config;' ;;
    *) expected="$own"';C:\Program Files\ORVA Demo Config' ;;
  esac
  [ "$(user_path)" = "$expected" ] || fail "the installer made the user's PATH $(user_path)"
  uninstall
  [ "$(user_path)" = "$own" ] || fail "after uninstalling, the user's PATH is $(user_path), not $own"
  rm -rf "$program_dir"
done
# An entry of the user's own for the program folder (in another case, with a closing '\') is
# theirs: nothing is added, and the uninstaller leaves it.
own='REG_EXPAND_SZ C:\first;c:\program files\orva demo config\;C:\last'
set_user_path "${own%% *}" "${own#* }"
wine "$setup" /S || fail "the installer ended with exit code $?"
wineserver --wait
[ "$(user_path)" = "$own" ] || fail "the installer changed the user's PATH to $(user_path)"
uninstall
[ "$(user_path)" = "$own" ] || fail "the uninstaller changed the user's PATH to $(user_path)"
rm -rf "$program_dir"
wine reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1
wineserver --wait

# A file the installer did not put there (settings saved by a window started in that folder)
# stays, and so does the folder that holds it.
install_and_check
printf '[ORVA_MELOX]\r\n' >"$program_dir/ORVA_MELOX.ini"
uninstall
left=$(cd "$program_dir" && ls -A)
[ "$left" = ORVA_MELOX.ini ] || fail "after uninstalling, the program folder holds: $left"

# Installing again over an installation of its own replaces its files.
install_and_check
install_and_check
uninstall
[ "$(cd "$program_dir" && ls -A)" = ORVA_MELOX.ini ] || fail "a reinstall left other files"

# A folder the user names (/D) that already holds a file of a name the installer writes, here the
# user's own README.txt: nothing is written or registered, the installer ends with exit code 2,
# and the user's files are as they were.
tools=$WINEPREFIX/drive_c/Tools
mkdir -p "$tools"
printf 'my own notes\r\n' >"$tools/README.txt"
printf 'other tool\r\n' >"$tools/tool.txt"
(cd "$tools" && sha256sum README.txt tool.txt) >"$work/tools-before"
status=0
wine "$setup" /S '/D=C:\Tools' || status=$?
wineserver --wait
[ "$status" -eq 2 ] || fail "installing over the user's README.txt ended with exit code $status"
[ "$(cd "$tools" && ls -A | sort | tr '\n' ' ')" = "README.txt tool.txt " ] ||
  fail "installing over the user's README.txt left: $(ls -A "$tools")"
(cd "$tools" && sha256sum -c --quiet "$work/tools-before") || fail "the user's files changed"
if wine reg query "$key" >/dev/null 2>&1; then fail "a refused install was registered"; fi
[ ! -e "$shortcut" ] || fail "a refused install made a shortcut"

# A folder that holds only other files: the programs go beside them, and the uninstaller takes
# its own files away and leaves the user's, and the folder with them.
rm "$tools/README.txt"
wine "$setup" /S '/D=C:\Tools' || fail "installing beside the user's files ended with exit code $?"
wineserver --wait
for file in orva-demo-config.exe orva-transfer.exe uninstall.exe README.txt LICENSE.txt; do
  [ -f "$tools/$file" ] || fail "the installer did not install $file into C:\\Tools"
done
expect_on_path 'C:\Tools'
uninstall 'C:\Tools'
[ -z "$(user_path)" ] || fail "the uninstaller left the user's PATH $(user_path)"
[ "$(cd "$tools" && ls -A)" = tool.txt ] || fail "after uninstalling, C:\\Tools holds: $(ls -A "$tools")"
(cd "$tools" && sha256sum -c --quiet --ignore-missing "$work/tools-before") ||
  fail "the user's file changed"
echo "PASS Windows installer"

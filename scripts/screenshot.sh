#!/usr/bin/env bash
# Builds the tool, runs it under a virtual X server and saves a picture of its window in
# docs/screenshot.png. Usage: scripts/screenshot.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# xwininfo finds the window, ImageMagick's import grabs it.
scripts/install-deps.sh imagemagick x11-utils
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel --target orva-demo-config

program=$(pwd)/$build/app/qt/orva-demo-config
output=$(pwd)/docs/screenshot.png
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"

# Runs inside the virtual display: start the tool in an empty folder (its settings file goes
# there), wait for its window, grab it, close the tool.
cat >"$work/grab.sh" <<'GRAB'
#!/usr/bin/env bash
set -euo pipefail
program=$1 output=$2 work=$3
cd "$work"
XDG_RUNTIME_DIR="$work" "$program" &
pid=$!
title="ORVA Demo Project Configuration Conversion Tool"
for _ in $(seq 100); do
  if id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1; exit}') &&
     [ -n "$id" ]; then
    break
  fi
  sleep 0.1
done
[ -n "${id:-}" ] || { echo "The window did not appear." >&2; kill "$pid"; exit 1; }
sleep 1  # let it paint
import -window "$id" "$output"
kill "$pid"
wait "$pid" 2>/dev/null || true
GRAB
chmod +x "$work/grab.sh"
# Example settings, so the picture shows a filled grid.
printf '%s\r\n' '[ORVA_MELOX]' 'BuildSystem=Gradle' 'NdkPath=/opt/android/ndk/25.2.9519653' \
  'SdkPath=/opt/android/sdk' 'Filename=..\libs\arm64-v8a\libcontrols' \
  'Libraries=$(LazarusDir)/ide/android' 'TargetCPU=aarch64' 'CustomOptions=-dANDROID' \
  >"$work/ORVA_MELOX.ini"
xvfb-run -a -s "-screen 0 1024x400x24 -dpi 96" "$work/grab.sh" "$program" "$output" "$work"
echo "Wrote $output"

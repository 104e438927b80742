# shellcheck shell=bash
# Wine for the scripts that run Windows programs: a private set-up (prefix) made once, and a
# virtual X server for the programs that show windows. Sourced, not run:
#   source scripts/wine-env.sh
#   wine_prepare PREFIX    exports WINEPREFIX and the quiet settings below, makes the set-up once
#   wine_start_display     starts Xvfb on a free display number and exports DISPLAY
#   wine_stop              ends the Wine server of the current set-up and the X server started
# A caller that runs only console programs unsets DISPLAY, so no window can appear anywhere.

wine_xvfb_pid=""

wine_prepare() {
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts
  export LANG=C.UTF-8                       # arguments reach Wine's wide command line intact
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== preparing Wine in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    if ! wineboot --init >/dev/null 2>&1; then
      echo "Wine could not be set up in $WINEPREFIX" >&2
      return 1
    fi
    wineserver --wait
  fi
}

wine_start_display() {
  local number
  for number in $(seq 90 150); do
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    wine_xvfb_pid=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$number" ] && break
      kill -0 "$wine_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    # Ours only while it still runs: another run may have taken the number meanwhile.
    if [ -e "/tmp/.X11-unix/X$number" ] && kill -0 "$wine_xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$number"
      return 0
    fi
    kill "$wine_xvfb_pid" 2>/dev/null || true
    wine_xvfb_pid=""
  done
  echo "no X display could be started" >&2
  return 1
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$wine_xvfb_pid" ]; then
    kill "$wine_xvfb_pid" 2>/dev/null || true
    wait "$wine_xvfb_pid" 2>/dev/null || true
    wine_xvfb_pid=""
  fi
}

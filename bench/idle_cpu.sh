#!/usr/bin/env bash
# Idle CPU of the open launcher window: the program in an Xvfb of its own, left alone until it
# has gone quiet, then its CPU time over 10 s with no input, as a share of one core; for the
# Windows build also that of the wine server of the run's own prefix.
# Usage: bench/idle_cpu.sh [linux|windows]   (after a build of that preset)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-linux}
seconds=10
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ "$target" = windows ] && WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

mkdir -p "$work/release/game"
if [ "$target" = windows ]; then
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
  cp build/windows/bin/KZM4Launcher.exe "$work/release/"
  /usr/lib/wine/wine64 "$work/release/KZM4Launcher.exe" >/dev/null 2>&1 &
else
  cp build/linux/bin/KZM4Launcher "$work/release/"
  "$work/release/KZM4Launcher" >/dev/null 2>&1 &
fi
app=$!
pids+=("$app")
timeout 60 xdotool search --sync --onlyvisible --name '^KZM4 launcher$' >/dev/null

source bench/cpu_share.sh
wait_quiet "$app" || echo "(the window did not go quiet within 30 s)"
# The server of this run's prefix (wineserver64 in Debian's wine), not another on the machine.
server=""
if [ "$target" = windows ]; then
  server=$(prefix_pid 'wineserver(64)?' "$WINEPREFIX") || {
    echo "no wineserver for $WINEPREFIX" >&2
    exit 1
  }
fi
server_ticks() { if [ -n "$server" ]; then cpu_ticks "$server"; else echo 0; fi; }
before=$(cpu_ticks "$app") server_before=$(server_ticks)
sleep "$seconds"
after=$(cpu_ticks "$app") server_after=$(server_ticks)
echo "idle CPU of KZM4Launcher ($target): $(cpu_share $((after - before)) "$seconds")% of one core over $seconds s"
if [ "$target" = windows ]; then
  echo "  and of the wineserver meanwhile: $(cpu_share $((server_after - server_before)) "$seconds")%"
fi

#!/usr/bin/env bash
# The logged child runner against its floor (a bare loop that reads the same pipe and writes each
# line to a file), natively or under wine in a prefix of its own.
# Usage: bench/runner_speed.sh [linux|windows] [LINES] [ROUNDS]   (after a build of that preset)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-linux}
shift || true
if [ "$target" != windows ]; then
  exec build/linux/bin/runner_speed "$@"
fi

work=$(mktemp -d)
cleanup() {
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# A persistent server before the first start, and a first start with every stream on /dev/null,
# so that wine's own services do not hold the benchmark's pipes.
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
/usr/lib/wine/wine64 build/windows/bin/runner_speed.exe "$@" </dev/null

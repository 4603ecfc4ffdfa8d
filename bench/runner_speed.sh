#!/usr/bin/env bash
# forgeterm's build step against its floor, natively or under wine in a prefix of its own.
# forgeterm itself runs in a release folder with stand-in tools (game\ already extracted, the
# generated code present) over a stand-in cmake that prints LINES build lines, with step counters
# ("[i/N] Building ...") and without, each line in a write of its own as ninja prints them
# (WRITES=lines) or gathered into writes of some 4 KiB (WRITES=blocks).
# The floor is that stand-in alone, writing the same lines into a file. Beside it: the stand-in
# alone writing into a pipe that a bare loop drains into a file (through_pipe), which is where
# forgeterm has its lines from; and forgeterm with its own output into a file and into a pipe.
# Usage: bench/runner_speed.sh [linux|windows] [LINES] [ROUNDS] [WRITES]   (after a build of that
#        preset; 200000 lines, 3 rounds in turn with the best of each counting, lines)
#        FORGETERM=path times that forgeterm instead of the build's (an older one, say)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-linux}
lines=${2:-200000}
rounds=${3:-3}
writes=${4:-lines}
if [ "$target" = windows ]; then bin=$PWD/build/windows/bin suffix=.exe; else bin=$PWD/build/linux/bin suffix=; fi
forgeterm=${FORGETERM:-$bin/forgeterm$suffix}

work=$(mktemp -d)
cleanup() {
  [ "$target" = windows ] && WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

release="$work/release"
mkdir -p "$release/game" "$release/generated/kzm4"
cp "$forgeterm" "$release/forgeterm$suffix"
cp "$bin/through_pipe$suffix" "$work/"
for tool in 7z.exe cmake.exe ninja.exe clang++.exe git.exe; do
  cp "$bin/fake_tool$suffix" "$release/$tool"
done
truncate -s 16465920 "$release/game/default.xex"
truncate -s 1000 "$release/game/movies.afs"
echo x >"$release/generated/kzm4/sources.cmake"
echo 'out -- Configuring done\n' >"$release/cmake.exe.--preset.script"
flags=$([ "$writes" = blocks ] && echo blocks || true)
build_script() {
  printf 'build %s %s %s\nfile out/build/win-amd64-relwithdebinfo-lean/kzm4retail.exe 5\n' \
    "$lines" "$1" "$flags" >"$release/cmake.exe.--build.script"
}

run=()
if [ "$target" = windows ]; then
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  # A persistent server before the first start, and a first start with every stream on
  # /dev/null, so that wine's own services do not hold the benchmark's files.
  /usr/lib/wine/wineserver -p
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
  run=(/usr/lib/wine/wine64)
fi

# seconds OUT ERR COMMAND...: runs it in the release folder with standard input empty and its
# output streams into the files OUT and ERR; prints the seconds it took.
seconds() {
  local out=$1 err=$2 start end
  shift 2
  start=$(date +%s%N)
  (cd "$release" && "${run[@]}" "$@" </dev/null >"$out" 2>"$err") || true
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
# check OUT: forgeterm's run whose standard output is OUT built, with every line logged.
check() {
  local logged
  logged=$(grep -c 'Building CXX object' "$release/compiler.log" || true)
  if [ "$logged" != "$lines" ] || ! grep -q '^Built ' "$1"; then
    echo "forgeterm's run failed or lost lines ($logged of $lines logged):" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
}

cmake_build=(./cmake.exe --build --preset win-amd64-relwithdebinfo-lean)
declare -A best
for ((round = 0; round < rounds; ++round)); do
  # Every kind in turn, so that a slow spell of the machine hits them alike.
  for kind in counted plain; do
    build_script "$kind"
    t=$(seconds "$work/floor.txt" /dev/null "${cmake_build[@]}")
    best[file_$kind]=$(min "$t" "${best[file_$kind]:-}")
    t=$(seconds /dev/null /dev/null "$work/through_pipe$suffix" "$work/piped.txt" "${cmake_build[@]}")
    best[pipe_$kind]=$(min "$t" "${best[pipe_$kind]:-}")
    cmp -s "$work/floor.txt" "$work/piped.txt" || { echo "the pipe lost lines" >&2; exit 1; }
    rm -f "$release/compiler.log"
    t=$(seconds "$work/out.txt" "$work/err.txt" "./forgeterm$suffix")
    best[forgeterm_$kind]=$(min "$t" "${best[forgeterm_$kind]:-}")
    check "$work/out.txt"
    rm -f "$release/compiler.log"
    t=$(seconds /dev/null "$work/err.txt" "$work/through_pipe$suffix" "$work/out.txt" "./forgeterm$suffix")
    best[forgeterm_piped_$kind]=$(min "$t" "${best[forgeterm_piped_$kind]:-}")
    check "$work/out.txt"
  done
done

echo "$target: $lines build lines ($writes), best of $rounds rounds"
for kind in counted plain; do
  echo "$([ "$kind" = counted ] && echo "with step counters" || echo "without step counters"):"
  floor=${best[file_$kind]} pipe=${best[pipe_$kind]}
  row() {
    awk -v l="$1" -v t="$2" -v f="$floor" -v p="$pipe" -v last="$3" 'BEGIN {
      printf "  %-42s %7.2f s", l, t
      if (last != "floor") printf "  %6.2f x the floor", t / f
      if (last == "forgeterm") printf ", %5.2f x into a pipe", t / p
      printf "\n" }'
  }
  row "the stand-in into a file (the floor)" "$floor" floor
  row "the stand-in into a pipe, drained" "$pipe" pipe
  row "forgeterm, its output into a file" "${best[forgeterm_$kind]}" forgeterm
  row "forgeterm, its output into a pipe" "${best[forgeterm_piped_$kind]}" forgeterm
done

#!/usr/bin/env bash
# End-to-end run of the windowed launcher in an Xvfb of its own: the real program in a fresh
# release folder whose path holds é, Cyrillic, CJK and an emoji, with the stand-in game; clicks
# and keys from xdotool, a close request as a user gives it, then launcher.json, the cvar file
# and the game's arguments. Screenshots stay in OUT. At PERCENT other than 100 the display has
# that scale (Xft.dpi), the window that many pixels per point, and the clicks land as scaled.
# Usage: end_to_end.sh BIN OUT CLOSE_HELPER WINEPREFIX|- [PERCENT]
# (WINEPREFIX: a prefix for the Windows programs; PERCENT: 100 when not given)
# Under wine ($KZM4_WINE) the run has a prefix and a wine server of its own: a prefix whose
# first start had no display keeps drawing nowhere, and the other Windows tests share one that
# starts without a display.
set -euo pipefail
bin=$1 out=$2 close_helper=$3 prefix=$4 percent=${5:-100}
emulator=() suffix=""
[ "$prefix" = - ] || emulator=("${KZM4_WINE:-/usr/lib/wine/wine64}") suffix=.exe
wineserver="$(dirname "${emulator[0]:-/usr/lib/wine/wine64}")/wineserver"
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run() { "${emulator[@]}" "$@"; }
# Runs the command every SECONDS until it succeeds, at most TIMES times; fails if it never does.
poll() {
  local times=$1 seconds=$2
  shift 2
  for _ in $(seq "$times"); do
    "$@" && return 0
    sleep "$seconds"
  done
  return 1
}
# Points to the display's pixels, rounded.
px() { awk -v v="$1" -v p="$percent" 'BEGIN { printf "%d", v * p / 100 + 0.5 }'; }

mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d "${TMPDIR:-/tmp}/kzm4-e2e-XXXXXX")
app="" xvfb=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ "$prefix" = - ] || WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

release="$work/Spiele é Жизнь 游戏 🎮"
mkdir -p "$release/game" "$release/dev"
cp "$bin/KZM4Launcher$suffix" "$bin/gui_probe$suffix" "$release/"
cp "$bin/fake_game$suffix" "$release/kzm4retail.exe"
cp "$bin/fake_game$suffix" "$release/dev/kzm4retail.exe"
head -c 4096 /dev/zero >"$release/game/default.xex"

# A display of our own: Xvfb picks a free number and tells it. It keeps the root window's
# properties (the scale) when its last client goes.
Xvfb -displayfd 9 -noreset -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" >/dev/null 2>&1 &
xvfb=$!
poll 200 0.05 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
# The desktop's scale, as a desktop session sets it for its programs.
if [ "$percent" != 100 ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$((96 * percent / 100))"
fi

if [ "$prefix" != - ]; then
  export WINEPREFIX="$prefix" WINEDEBUG=-all
  # Wine's own services start with the first program; with every stream on /dev/null they hold
  # none of ours. A fresh prefix has no CJK or emoji font.
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  "${emulator[@]}" cmd /c exit </dev/null >/dev/null 2>&1 || true
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$prefix/drive_c/windows/Fonts/"
  cp /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "$prefix/drive_c/windows/Fonts/"
  # Wine takes the desktop's scale from its own settings, not from the display.
  run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * percent / 100)) \
    /f </dev/null >/dev/null 2>&1 || fail "the prefix's scale could not be set"
else
  # Without a display the window cannot open: the frame's error and exit code 1.
  rc=0
  DISPLAY=":9999" "$release/KZM4Launcher" >"$work/no-display.out" 2>"$work/no-display.err" || rc=$?
  [ "$rc" = 1 ] || fail "exit code $rc without a display"
  grep -q '^Error: .' "$work/no-display.err" || fail "no error text: $(cat "$work/no-display.err")"
  [ ! -s "$work/no-display.out" ] || fail "output on standard output"
fi

source "$(dirname "$0")/../../bench/cpu_share.sh"

# Started directly, not through a shell function, so that $app is the launcher itself. Under
# wine it is start /wait, which passes on the exit code the program ended with (and, with /b,
# its standard streams): on a busy machine the wine server kills what is left of a process
# whose Windows side has already ended, and the code is lost (137).
if [ "$prefix" = - ]; then
  "$release/KZM4Launcher" >"$work/stdout" 2>"$work/stderr" &
else
  "${emulator[@]}" start /b /wait /unix "$release/KZM4Launcher.exe" >"$work/stdout" 2>"$work/stderr" &
fi
app=$!
# A window that goes away while xdotool looks at it ends the search with an X error (wine opens
# and closes windows of its own at the start): search again until ours shows.
wid=""
for _ in $(seq 120); do
  wid=$(xdotool search --onlyvisible --name '^KZM4 launcher$' 2>/dev/null | head -n 1) || true
  [ -n "$wid" ] || ! kill -0 "$app" 2>/dev/null && break
  sleep 0.5
done
[ -n "$wid" ] || fail "no window: $(cat "$work/stderr")"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = "$(px 640)" ] && [ "$HEIGHT" = "$(px 600)" ] || fail "window is ${WIDTH}x$HEIGHT"
launcher=$app
if [ "$prefix" != - ]; then
  launcher=$(prefix_pid KZM4Launcher.ex "$prefix") || fail "no launcher process in $prefix"
fi

# Left alone, the window sleeps until an event comes; a loop that polls takes a whole core. The
# count starts once the window has gone quiet (one that never does is counted all the same), and
# runs long enough that a stray redraw weighs little. The scale has no part in it: the run at
# 100% alone measures it.
if [ "$percent" = 100 ]; then
  wait_quiet "$launcher" || echo "the window did not go quiet"
  idle_seconds=6
  before=$(cpu_ticks "$launcher")
  sleep "$idle_seconds"
  idle=$(cpu_share $(($(cpu_ticks "$launcher") - before)) "$idle_seconds")
  awk -v p="$idle" 'BEGIN { exit !(p < 10) }' || fail "the idle window uses $idle% of a core"
  echo "idle window: $idle% of one core"
fi

shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$out/$1.png"; }
# The file picker: zenity's (titled by the program's name when it is given no title), or the one
# of wine's shell.
picker_title='^(zenity|Select a File)$'
[ "$prefix" = - ] || picker_title='^Open$'

# The middle of a widget, from the same layout drawn headlessly for the same folder.
click() {
  local tab=$1 status=$2 kind=$3 label=$4 x y
  read -r x y < <(run "$release/gui_probe$suffix" "$tab" "$status" "$kind" "$label" | tr -d '\r')
  [ -n "$x" ] || fail "no $kind $label"
  xdotool mousemove --window "$wid" "$(px "$x")" "$(px "$y")"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.5
}
key() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
  sleep 0.5
}

# Whether two screenshots show the same pixels.
same() { [ "$(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1)" = 0 ]; }

shot start
# After a click the window draws until what the click began has settled, with the pointer
# held still: the list of a combo box shows whole, and frames that a nudge of the pointer
# brings draw nothing new.
click Display "" combo monitor
shot combo-open
same start combo-open && fail "the combo box did not open (screenshots start, combo-open)"
xdotool mousemove_relative 1 0
sleep 0.3
xdotool mousemove_relative -- -1 0
sleep 0.5
shot combo-nudged
same combo-open combo-nudged ||
  fail "the window had not settled after the click (screenshots combo-open, combo-nudged)"
click Display "" heading "Kazmora 4"
click Display "" selectable Graphics
click Graphics "" selectable Quality
status="Quality preset applied."
click Graphics "$status" selectable Debug
click Debug "$status" button F5
# The capture goes on while the Paths tab shows and its picker is open; a key given to the
# window meanwhile, frozen behind the picker, binds nothing once it wakes. (Wine hands every key
# to the picker, which holds the focus while it is open.)
click Debug "$status" selectable Paths
click Paths "$status" button Browse...
picker=""
picker_open() {
  picker=$(xdotool search --onlyvisible --name "$picker_title" 2>/dev/null | head -n 1) || true
  [ -n "$picker" ]
}
poll 60 0.25 picker_open || fail "no picker window"
sleep 0.5
key j
shot picker
xdotool windowfocus --sync "$picker" 2>/dev/null || true
xdotool key Escape
picker_closed() { ! xdotool search --onlyvisible --name "$picker_title" >/dev/null 2>&1; }
poll 40 0.25 picker_closed || fail "the picker did not close on Escape"
sleep 1
key k
sleep 1
shot paths
click Paths "$status" button Launch
poll 100 0.1 test -f "$release/fake_game_record.json" ||
  fail "the game did not start: $(cat "$work/stderr")"
sleep 1
shot launched

if [ "$prefix" = - ]; then
  # A second launch; then neither finished game may linger as a zombie of the launcher, which
  # never waits for its games.
  rm -f "$release/fake_game_record.json"
  click Paths "Launched play" button Launch
  poll 100 0.1 test -f "$release/fake_game_record.json" ||
    fail "the second launch did not start the game"
  zombies=""
  for _ in $(seq 30); do
    zombies=$(ps -o pid=,stat= --ppid "$app" | awk '$2 ~ /^Z/' || true)
    [ -z "$zombies" ] && break
    sleep 0.1
  done
  [ -z "$zombies" ] || fail "finished games left as zombies: $zombies"
fi

# The smallest window the launcher allows, 520 x 420 points: in the X window's size hints, or
# where wine keeps it to itself, in a resize through the Win32 API.
if [ "$prefix" = - ]; then
  smallest=$(xprop -id "$wid" WM_NORMAL_HINTS |
    sed -n 's/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
else
  smallest=$(run "$bin/window_limits.exe" "KZM4 launcher" | tr -d '\r')
fi
[ "$smallest" = "$(px 520) $(px 420)" ] || fail "the smallest window is '$smallest' pixels"

"$close_helper" "$wid"
rc=0
app_ended() { ! kill -0 "$app" 2>/dev/null; }
poll 200 0.1 app_ended || true
wait "$app" || rc=$?
app=""
[ "$rc" = 0 ] || fail "exit code $rc after the close request: $(cat "$work/stderr")"

json="$release/launcher.json"
grep -q '"resolution_scale": "3"' "$json" || fail "Quality preset not saved: $(cat "$json")"
grep -q '"bind_kzm4_debug": "K"' "$json" || fail "key binding not saved: $(grep bind_kzm4_debug "$json")"
grep -q '^resolution_scale = 3$' "$release/kzm4retail.toml" || fail "cvar file: $(cat "$release/kzm4retail.toml")"
record=$(cat "$release/fake_game_record.json")
grep -q -- '--game_data_root' <<<"$record" || fail "game arguments: $record"
grep -q 'Жизнь 游戏 🎮' <<<"$record" || fail "the release path did not reach the game: $record"
echo "end to end: passed (screenshots in $out)"

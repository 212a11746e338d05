#!/usr/bin/env bash
# End-to-end test of the desktop program on a virtual X server: starts the
# real program, finds both windows, watches their pixels, drives the menus
# and the real file dialogs with synthetic keys, reads saved files back with
# the engine, and ends the program by closing the map window.
#
# usage: desktop_e2e.sh PROGRAM TVL_SUMMARY X_CLOSE_WINDOW DATA_DIR OUT_DIR
# Exit status 0 passed, 77 skipped (no X server can be had), other failed.
# Screenshots of every step are left in OUT_DIR.
set -uo pipefail

program=$1 summary=$2 close_window=$3 data=$4 out=$5
skip=77

say() { printf '%s\n' "$*"; }
fail() {
  say "FAIL: $*"
  [ -s "$work/program.err" ] && { say "--- program stderr:"; tail -n 20 "$work/program.err"; }
  exit 1
}

# The tools: installed from Debian when missing and we may; otherwise a skip.
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
[ -x /usr/bin/import ] && [ -x /usr/bin/compare ] || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null 2>&1 ||
      { apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y \
          --no-install-recommends "${need[@]}" >/dev/null 2>&1; }
  fi
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null && [ -x /usr/bin/import ] ||
    { say "SKIP: no X server can be had (missing ${need[*]}; install them with apt-get)"; exit $skip; }
fi
# A stand-in 'convert' may come first on the PATH: call ImageMagick by its path.
import=/usr/bin/import compare=/usr/bin/compare convert=/usr/bin/convert

work=$(mktemp -d /tmp/tarvolen-e2e-XXXXXX)
rm -rf "$out" && mkdir -p "$out"
xvfb_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { say "SKIP: Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"; exit $skip; }
export DISPLAY=:$(head -n 1 "$work/display")

# The file chooser keeps recent files and settings: give it a home of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
files=$work/files
mkdir -p "$files"

# --- helpers ----------------------------------------------------------------
find_window() {  # TITLE-REGEX -> window id, waiting up to 20 s
  timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
gone_window() {  # TITLE-REGEX: waits up to 10 s until no such window is visible
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
shot() { "$import" -window "$1" "$out/$2.png"; }
# Differing pixels of two screenshots, optionally of one region (WxH+X+Y).
pixels_differ() {
  local a=$out/$1.png b=$out/$2.png
  if [ -n "${3:-}" ]; then
    "$convert" "$a" -crop "$3" +repage "$work/a.png" && "$convert" "$b" -crop "$3" +repage "$work/b.png"
    a=$work/a.png b=$work/b.png
  fi
  "$compare" -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1
}
focus() { xdotool windowfocus --sync "$1"; sleep 0.2; }
menu() {  # POPUP-KEY ITEM-KEYS...: chooses a menu item by its mnemonics
  focus "$map"
  xdotool key "alt+$1"
  sleep 0.4
  shift
  for k in "$@"; do xdotool key "$k"; sleep 0.15; done
}
# Types a path into the focused file chooser through its location field.
type_path() {
  local dialog=$1 path=$2
  focus "$dialog"
  xdotool key ctrl+l
  sleep 0.4
  xdotool key ctrl+a
  xdotool type --delay 15 "$path"
  sleep 0.3
  xdotool key Return
}
wait_for_file() {  # PATH [NEWER-THAN]: polls up to 10 s
  for _ in $(seq 100); do
    if [ -s "$1" ] && { [ -z "${2:-}" ] || [ "$1" -nt "$2" ]; }; then return 0; fi
    sleep 0.1
  done
  return 1
}
alive() { kill -0 "$program_pid" 2>/dev/null || fail "the program ended early"; }

# Regions of the terrain window: the brain view turns in the upper middle
# (rows 2 to 253); below it the landscape, meters and rate line change only
# when the simulation advances.
lower_terrain=512x250+0+262

# --- start ------------------------------------------------------------------
# In a sanitizer build the toolkit's own caches would count as leaks at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$program" >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
map=$(find_window '^Tarvolen: Map$')
terrain=$(find_window '^Tarvolen: Terrain$')
[ -n "$map" ] || fail "no window titled 'Tarvolen: Map'"
[ -n "$terrain" ] || fail "no window titled 'Tarvolen: Terrain'"
eval "$(xdotool getwindowgeometry --shell "$terrain")"
[ "$WIDTH" = 512 ] && [ "$HEIGHT" = 512 ] || fail "terrain window is ${WIDTH}x${HEIGHT}, not 512x512"
say "ok: both windows found (map $map, terrain $terrain)"
sleep 1.5
"$import" -window root "$out/00-screen.png"

# --- running: the pictures change from frame to frame ----------------------
shot "$terrain" 01-terrain-a; sleep 0.4; shot "$terrain" 01-terrain-b
n=$(pixels_differ 01-terrain-a 01-terrain-b "$lower_terrain")
[ "$n" -gt 0 ] || fail "the running terrain picture did not change"
say "ok: running, $n terrain pixels changed in 0.4 s"

# --- paused through the menu: the world stops, the frames go on ------------
menu c p
sleep 0.5
shot "$terrain" 02-terrain-a; shot "$map" 02-map-a
map_changes=0
for i in 1 2 3 4 5 6; do
  sleep 0.15
  shot "$map" "02-map-$i"
  [ "$(pixels_differ 02-map-a "02-map-$i")" -gt 0 ] && map_changes=$((map_changes + 1))
done
shot "$terrain" 02-terrain-b
n=$(pixels_differ 02-terrain-a 02-terrain-b "$lower_terrain")
[ "$n" = 0 ] || fail "paused, yet $n pixels of the terrain picture changed"
[ "$map_changes" -gt 0 ] || fail "paused, and the map's marks did not pulse"
say "ok: paused, the terrain picture stands still while the map marks pulse"

# The brain view can be hidden; paused and hidden, the whole window stands still.
menu c Down Down Down Down Return  # Hide Brain (Hide Meters is greyed)
sleep 0.5
shot "$terrain" 03-brain-hidden-a; sleep 0.5; shot "$terrain" 03-brain-hidden-b
n=$(pixels_differ 03-brain-hidden-a 03-brain-hidden-b)
[ "$n" = 0 ] || fail "paused with the brain view hidden, $n terrain pixels changed"
menu c Down Down Down Down Return  # Show Brain
say "ok: brain view hidden and shown"

menu c p
sleep 0.5
shot "$terrain" 04-resumed-a; sleep 0.4; shot "$terrain" 04-resumed-b
n=$(pixels_differ 04-resumed-a 04-resumed-b "$lower_terrain")
[ "$n" -gt 0 ] || fail "after Pause again the terrain did not change"
say "ok: resumed"

# --- Save As through the real dialog; the file reads back with the engine ----
menu f a
dialog=$(find_window '^Tarvolen File Save')
[ -n "$dialog" ] || fail "no save dialog titled 'Tarvolen File Save...'"
xdotool windowmove "$dialog" 820 0; sleep 0.5
shot "$terrain" 05-dialog-a; sleep 0.5; shot "$terrain" 05-dialog-b
n=$(pixels_differ 05-dialog-a 05-dialog-b "$lower_terrain")
[ "$n" = 0 ] || fail "with a dialog open the simulation advanced ($n pixels)"
type_path "$dialog" "$files/first"
wait_for_file "$files/first.tvl" || fail "Save As wrote no $files/first.tvl"
gone_window '^Tarvolen File Save' || fail "the save dialog stayed open"
first=$("$summary" "$files/first.tvl") || fail "the saved file does not read back: $first"
set -- $first
[ "$6" -gt 0 ] || fail "the saved world has no beings: $first"
say "ok: Save As wrote first.tvl: time $1, day $2, land seed $4 $5, $6 beings"
"$import" -window root "$out/06-after-save.png"

# --- Open a .tvl through the real dialog --------------------------------------
cp "$data/island.tvl" "$files/island.tvl"
menu f o
dialog=$(find_window '^Tarvolen File Open')
[ -n "$dialog" ] || fail "no open dialog titled 'Tarvolen File Open...'"
type_path "$dialog" "$files/island.tvl"
gone_window '^Tarvolen File Open' || fail "the open dialog stayed open"
sleep 1
shot "$terrain" 07-opened
alive
# "&Save" now writes the opened world back to where it came from.
cp -p "$files/island.tvl" "$work/island.orig"
sleep 1.1
menu f s
wait_for_file "$files/island.tvl" "$work/island.orig" || fail "Save after Open did not write island.tvl"
opened=$("$summary" "$files/island.tvl") || fail "island.tvl does not read back: $opened"
expected=$("$summary" "$data/island.tvl")
set -- $opened; got_seed="$4 $5"
set -- $expected; want_seed="$4 $5"
[ "$got_seed" = "$want_seed" ] || fail "after opening island.tvl the land seed is $got_seed, not $want_seed"
say "ok: opened island.tvl (land seed $got_seed) and saved it back: $opened"

# --- Open Script through the real dialog: it loads, and keeps the save target -
cp "$data/steady.txt" "$files/steady.txt"
menu f Down Down Return  # Open Script...
dialog=$(find_window '^Tarvolen File Open')
[ -n "$dialog" ] || fail "no open dialog for the script"
type_path "$dialog" "$files/steady.txt"
gone_window '^Tarvolen File Open' || fail "the script's open dialog stayed open"
sleep 0.5
xdotool search --onlyvisible --name '^Tarvolen File Error$' >/dev/null 2>&1 &&
  fail "a valid script was refused"
shot "$terrain" 08-script
cp -p "$files/island.tvl" "$work/island.orig"
sleep 1.1
menu f s
wait_for_file "$files/island.tvl" "$work/island.orig" || fail "Save after Open Script did not write island.tvl"
cmp -s "$data/steady.txt" "$files/steady.txt" || fail "Save wrote over the script file"
"$summary" "$files/island.tvl" >/dev/null || fail "island.tvl no longer reads back"
say "ok: script loaded; Save still writes island.tvl and leaves the script alone"

# A script that does not compile: the file error message, captioned as it must be.
cp "$data/broken.txt" "$files/broken.txt"
menu f Down Down Return
dialog=$(find_window '^Tarvolen File Open')
type_path "$dialog" "$files/broken.txt"
message=$(find_window '^Tarvolen File Error$')
[ -n "$message" ] || fail "a broken script gave no 'Tarvolen File Error' message"
"$import" -window root "$out/09-message.png"
focus "$message"
xdotool key Return
gone_window '^Tarvolen File Error$' || fail "the message did not close"
sleep 0.5
shot "$terrain" 09-error-lines
say "ok: broken script reported in 'Tarvolen File Error'"

# --- closing the map window ends the program with status 0 -------------------
alive
"$close_window" "$map" || fail "could not ask the map window to close"
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end when its map window was closed"
wait "$program_pid"; status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
say "ok: closing the map window ended the program with status 0"
say "PASS (screenshots in $out)"

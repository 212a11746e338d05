#!/usr/bin/env bash
# End-to-end test of the desktop program on a virtual X server: starts the
# real program, finds both windows, watches their pixels, drives the menus
# and the real file dialogs with synthetic keys, reads saved files back with
# the engine, and ends the program by closing the map window.
#
# usage: desktop_e2e.sh PROGRAM TVL_SUMMARY X_CLOSE_WINDOW X_WINDOW_ICON DATA_DIR OUT_DIR
# Exit status 0 passed, 77 skipped (no X server can be had), other failed.
# Screenshots of every step are left in OUT_DIR.
set -uo pipefail
. "$(dirname "$0")/../../tools/xvfb.sh"

program=$1 summary=$2 close_window=$3 window_icon=$4 data=$5 out=$6
skip=77

say() { printf '%s\n' "$*"; }
fail() {
  say "FAIL: $*"
  [ -s "$work/program.err" ] && { say "--- program stderr:"; tail -n 20 "$work/program.err"; }
  say "--- $(xvfb_report)"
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

xvfb_start "$work" || { say "SKIP: Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"; exit $skip; }

# The file chooser keeps recent files and settings: give it a home of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
files=$work/files
mkdir -p "$files"

# --- helpers ----------------------------------------------------------------
find_window() {  # TITLE-REGEX -> window id, waiting up to 20 s
  # (a search fails at once when a window goes away while it looks, as a
  # closing dialog does: search again)
  local id _
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
gone_window() {  # TITLE-REGEX [TENTHS]: waits up to 10 s (or TENTHS) until no such window is visible
  for _ in $(seq "${2:-100}"); do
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

# The terrain window's brain view turns in columns 149 to 362, rows 2 to 253,
# on every frame it is drawn, even while paused; so do the map's speaking
# marks, drawn in the overlay grey (#CCCCCC) on the map and carried into the
# terrain picture. Everything else in the terrain window (landscape, meters,
# clock, rate line) changes only when the world advances.
brain_region=214x252+149+2
rate_region=112x17+400+495  # the brain view's rate line, "... BCPS"
world_differ() {  # SHOT-A SHOT-B: differing pixels outside the brain view and the marks
  local a=$out/$1.png b=$out/$2.png sum=0 region n
  "$convert" "$a" -fill black +opaque '#CCCCCC' -fill white -opaque '#CCCCCC' "$work/ma.png"
  "$convert" "$b" -fill black +opaque '#CCCCCC' -fill white -opaque '#CCCCCC' "$work/mb.png"
  "$convert" "$work/ma.png" "$work/mb.png" -compose lighten -composite "$work/m.png"
  "$convert" "$a" "$work/m.png" -compose lighten -composite "$out/$1-masked.png"
  "$convert" "$b" "$work/m.png" -compose lighten -composite "$out/$2-masked.png"
  for region in 149x512+0+0 149x512+363+0 512x258+0+254; do
    n=$(pixels_differ "$1-masked" "$2-masked" "$region"); sum=$((sum + n))
  done
  echo "$sum"
}
# Pixels of the ink colour (the brain view's dots, text and dials) in a region.
ink_pixels() {  # SHOT REGION
  "$convert" "$out/$1.png" -crop "$2" +repage -fill black +opaque '#EEEE00' -fill white -opaque '#EEEE00' \
    -format '%[fx:round(mean*w*h)]' info:
}
# Counts the screenshots of the map, taken over about a second, that differ
# from the first: the pulsing marks of speaking beings.
map_pulses() {  # NAME
  local changes=0 i
  shot "$map" "$1-0"
  for i in 1 2 3 4 5 6; do
    sleep 0.15
    shot "$map" "$1-$i"
    [ "$(pixels_differ "$1-0" "$1-$i")" -gt 0 ] && changes=$((changes + 1))
  done
  echo "$changes"
}
open_through_dialog() {  # PATH: answers the open dialog that has just been asked for
  local dialog
  dialog=$(find_window '^Tarvolen File Open')
  [ -n "$dialog" ] || fail "no open dialog titled 'Tarvolen File Open...'"
  type_path "$dialog" "$1"
  # A Return that comes while the entry's completion is still being looked
  # up (a busy machine) only takes the completion; a user presses it again.
  if ! gone_window '^Tarvolen File Open' 30; then
    focus "$dialog" 2>/dev/null && xdotool key Return
  fi
  gone_window '^Tarvolen File Open' || fail "the open dialog stayed open"
}
save_and_wait() {  # PATH: "&Save" through the menu, then waits for PATH to be rewritten
  cp -p "$1" "$work/before-save"
  sleep 1.1  # file times have a resolution of their own
  menu f s
  wait_for_file "$1" "$work/before-save" || fail "Save did not write $1"
}
no_message() { ! xdotool search --onlyvisible --name '^Tarvolen File Error$' >/dev/null 2>&1; }
# The program reports each key code it sends and each menu item's state on
# stdout; waits up to 5 s for a line matching the pattern after the mark.
out_mark=0
mark_out() { out_mark=$(wc -l <"$work/program.out"); }
await_out() {
  for _ in $(seq 50); do
    tail -n +"$((out_mark + 1))" "$work/program.out" | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# The island's minutes (day and minute of the day) in a saved file, and its
# apes' facings.
minutes_of() { set -- $("$summary" "$1"); echo $(($2 * 1440 + $1)); }
facings_of() { set -- $("$summary" "$1"); shift 6; echo "$*"; }
# The question before unsaved work is discarded: waits for it and answers
# with a key (Return saves, Escape cancels, alt+d discards).
answer_unsaved() {
  local question
  question=$(find_window '^Tarvolen$') || fail "no question before unsaved work is discarded"
  [ -n "${2:-}" ] && "$import" -window root "$out/$2.png"
  focus "$question"; xdotool key "$1"
  gone_window '^Tarvolen$' || fail "the unsaved-work question did not close on $1"
}

# In a sanitizer build the toolkit's own caches would count as leaks at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# --- --help and --version print and end, even with a display to start on ----
for option in --help --version; do
  timeout 10 "$program" "$option" >"$work/option.out" 2>"$work/option.err"; status=$?
  [ "$status" = 0 ] || fail "tarvolen $option ended with status $status: $(head -n 3 "$work/option.err")"
  [ -s "$work/option.err" ] && fail "tarvolen $option wrote on stderr: $(head -n 3 "$work/option.err")"
  case $option in
    --help) grep -q '^Usage: tarvolen' "$work/option.out" || fail "tarvolen --help printed no usage" ;;
    --version) grep -Eq '^tarvolen [0-9]+\.[0-9]+\.[0-9]+$' "$work/option.out" ||
                 fail "tarvolen --version printed '$(head -n 1 "$work/option.out")'" ;;
  esac
done
timeout 10 "$program" --no-such-option >/dev/null 2>"$work/option.err"; status=$?
[ "$status" = 2 ] || fail "an unknown option ended with status $status, not 2"
say "ok: --help and --version print and end; an unknown option is refused"

# --- start ------------------------------------------------------------------
# A critical warning of the toolkit is a fault of ours: it ends the program.
start_program() {
  G_DEBUG=fatal-criticals "$program" >"$work/program.out" 2>"$work/program.err" &
  program_pid=$!
}
start_program
# The program ending at once because its display went away is the machine's
# fault, not the program's: given a new server that answers, it must start.
sleep 1
if ! kill -0 "$program_pid" 2>/dev/null && grep -q 'cannot open the display' "$work/program.err" &&
   ! xvfb_answers "$DISPLAY"; then
  say "note: the X server stopped answering before the program started; $(xvfb_report | head -n 1)"
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  xvfb_start "$work" || { say "SKIP: Xvfb did not start again: $(tail -n 3 "$work/xvfb.log")"; exit $skip; }
  start_program
fi
map=$(find_window '^Tarvolen: Map$')
terrain=$(find_window '^Tarvolen: Terrain$')
[ -n "$map" ] || fail "no window titled 'Tarvolen: Map'"
[ -n "$terrain" ] || fail "no window titled 'Tarvolen: Terrain'"
eval "$(xdotool getwindowgeometry --shell "$terrain")"
[ "$WIDTH" = 512 ] && [ "$HEIGHT" = 512 ] || fail "terrain window is ${WIDTH}x${HEIGHT}, not 512x512"
say "ok: both windows found (map $map, terrain $terrain)"

# Both windows carry the program's own icon, though it runs from the build
# tree, where no icon theme knows it.
for w in "$map" "$terrain"; do
  icons=$("$window_icon" "$w") || fail "window $w has no icon"
  echo "$icons" | awk '$2 > 0 { found = 1 } END { exit !found }' || fail "window $w has only empty icons: $icons"
done
say "ok: both windows carry the icon ($(echo $icons | tr '\n' ' '))"
sleep 1
"$import" -window root "$out/00-screen.png"

# --- running: the pictures change from frame to frame ----------------------
shot "$terrain" 01-running-a; sleep 0.4; shot "$terrain" 01-running-b
n=$(world_differ 01-running-a 01-running-b)
[ "$n" -gt 0 ] || fail "the running terrain picture did not change"
say "ok: running, $n terrain pixels changed in 0.4 s"

# --- Save As through the real dialog; the file reads back with the engine ----
menu f a
dialog=$(find_window '^Tarvolen File Save')
[ -n "$dialog" ] || fail "no save dialog titled 'Tarvolen File Save...'"
type_path "$dialog" "$files/first"
wait_for_file "$files/first.tvl" || fail "Save As wrote no $files/first.tvl"
gone_window '^Tarvolen File Save' || fail "the save dialog stayed open"
first=$("$summary" "$files/first.tvl") || fail "the saved file does not read back: $first"
set -- $first
[ "$6" -gt 0 ] || fail "the saved world has no beings: $first"
say "ok: Save As wrote first.tvl (the suffix added): time $1, day $2, land seed $4 $5, $6 beings"

# The same name again: it receives the suffix, so first.tvl would be replaced;
# the question comes first, and declining it (then cancelling the dialog it
# returns to) writes nothing.
cp -p "$files/first.tvl" "$work/first-before.tvl"
menu f a
dialog=$(find_window '^Tarvolen File Save')
[ -n "$dialog" ] || fail "no save dialog the second time"
type_path "$dialog" "$files/first"
question=$(find_window '^Tarvolen File Replace$')
[ -n "$question" ] || fail "Save As over first.tvl asked nothing (first.tvl rewritten: $(cmp -s "$files/first.tvl" \
  "$work/first-before.tvl" && echo no || echo yes))"
"$import" -window root "$out/01-replace-question.png"
focus "$question"; xdotool key Escape
gone_window '^Tarvolen File Replace$' || fail "the question did not close on Escape"
dialog=$(find_window '^Tarvolen File Save')
[ -n "$dialog" ] || fail "declining the question did not return to the save dialog"
focus "$dialog"; xdotool key Escape
gone_window '^Tarvolen File Save' || fail "the save dialog did not close on Escape"
sleep 0.5
cmp -s "$files/first.tvl" "$work/first-before.tvl" || fail "declining to replace first.tvl still rewrote it"
[ "$(ls -A "$files")" = first.tvl ] || fail "declining left files behind: $(ls -A "$files")"
no_message || fail "declining to replace showed a message"
say "ok: Save As of 'first' again asks before replacing first.tvl; declining writes nothing"

# --- paused through the menu: the world stops, the frames go on ------------
menu c p
sleep 0.5
shot "$terrain" 02-paused-a; sleep 0.6; shot "$terrain" 02-paused-b
n=$(world_differ 02-paused-a 02-paused-b)
[ "$n" = 0 ] || fail "paused, yet $n pixels of the terrain picture changed"
say "ok: paused, the terrain picture stands still"

# --- unsaved work: New asks first; Cancel keeps the world, Save writes it ----
menu f n
answer_unsaved Escape 02-unsaved-question
sleep 0.3
shot "$terrain" 02-after-cancel
n=$(world_differ 02-paused-b 02-after-cancel)
[ "$n" = 0 ] || fail "cancelling the question still replaced the world ($n pixels)"
cp -p "$files/first.tvl" "$work/first-before.tvl"
sleep 1.1
menu f n
answer_unsaved Return
wait_for_file "$files/first.tvl" "$work/first-before.tvl" || fail "Save in the question did not write first.tvl"
"$summary" "$files/first.tvl" >/dev/null || fail "first.tvl saved from the question does not read back"
sleep 0.5
shot "$terrain" 02-new-world
n=$(world_differ 02-after-cancel 02-new-world)
[ "$n" -gt 0 ] || fail "after saving from the question, New made no new world"
say "ok: New asks before unsaved work is lost: Cancel keeps the world, Save writes first.tvl and goes on"

# --- quick typing in the open dialog -----------------------------------------
# Ctrl+L gives the focus to the location entry before it is realized; keys
# that come at once (here the releases, then a path typed 15 ms a key and
# Return) must reach it: the path must arrive whole (the world opens without
# a message), and no key may go to an unrealized widget (a critical warning,
# fatal here).
cp "$data/island.tvl" "$files/quick.tvl"
for i in 1 2 3 4; do
  menu f o
  dialog=$(find_window '^Tarvolen File Open')
  [ -n "$dialog" ] || fail "no open dialog (quick typing, round $i)"
  focus "$dialog"
  xdotool key ctrl+l
  xdotool type --delay 15 "$files/quick.tvl"
  xdotool key Return
  # A Return that comes while the entry's completion is still being looked
  # up only takes the completion; a user presses it again.
  sleep 1
  xdotool search --onlyvisible --name '^Tarvolen File Open' >/dev/null 2>&1 && { focus "$dialog"; xdotool key Return; }
  gone_window '^Tarvolen File Open' ||
    { "$import" -window root "$out/03-quick-typing.png"; fail "quick typing, round $i: the open dialog stayed open"; }
  sleep 0.5
  alive
  no_message || fail "quick typing, round $i: the typed path was not opened whole"
done
say "ok: quick typing in the open dialog, four rounds: every path arrived whole, no critical warning"

# --- Open a .tvl through the real dialog, still paused -------------------------
# Its three apes stand awake at noon and were speaking when it was saved, so
# their marks pulse on the map while nothing else moves.
cp "$data/island.tvl" "$files/island.tvl"
menu f o
open_through_dialog "$files/island.tvl"
no_message || fail "island.tvl was refused"
sleep 0.5
"$import" -window root "$out/03-opened-screen.png"
shot "$terrain" 03-opened-a
n=$(map_pulses 03-opened-map)
shot "$terrain" 03-opened-b
m=$(world_differ 03-opened-a 03-opened-b)
[ "$m" = 0 ] || fail "paused after Open, yet $m pixels of the terrain picture changed"
[ "$n" -gt 0 ] || fail "paused, and the map's marks did not pulse"
say "ok: opened island.tvl; paused, the terrain stands still while the map marks pulse ($n of 6)"

# --- a held press turns the ape once per sixtieth of a second, paused or not --
# Two seconds held in the left quarter: 120 steps, whatever the frame rate.
before=$(facings_of "$files/island.tvl")
xdotool mousemove --window "$terrain" 100 256 mousedown 1
sleep 2
xdotool mouseup 1
sleep 0.3
save_and_wait "$files/island.tvl"
after=$(facings_of "$files/island.tvl")
turned=0
set -- $after
for f in $before; do
  [ "$f" != "$1" ] && turned=$(( (f - $1 + 256) % 256 ))
  shift
done
[ "$turned" -ge 105 ] && [ "$turned" -le 135 ] ||
  fail "a two-second hold turned the ape $turned steps, not about 120 (facings $before, then $after)"
say "ok: a two-second hold turned the ape $turned steps (one a sixtieth of a second)"

# The brain view (the cube and its rate line) can be hidden and shown again.
[ "$(ink_pixels 03-opened-a "$rate_region")" -gt 0 ] || fail "no rate line to hide"
menu c Down Down Down Down Return  # Hide Brain (the greyed Hide Meters is skipped)
sleep 0.5
shot "$terrain" 04-brain-hidden
n=$(( $(ink_pixels 04-brain-hidden "$brain_region") + $(ink_pixels 04-brain-hidden "$rate_region") ))
[ "$n" = 0 ] || fail "with the brain view hidden, $n ink pixels remain where it was"
menu c Down Down Down Down Return  # Show Brain
sleep 0.5
shot "$terrain" 04-brain-shown
[ "$(ink_pixels 04-brain-shown "$rate_region")" -gt 0 ] || fail "Show Brain did not bring the brain view back"
say "ok: brain view hidden and shown again"

# --- keys and the held button reach the control input, still paused ---------
focus "$terrain"
shot "$terrain" 05-keys-a
xdotool key Control_L
sleep 0.4
shot "$terrain" 05-keys-ctrl
n=$(world_differ 05-keys-a 05-keys-ctrl)
[ "$n" = 0 ] || fail "Ctrl alone changed the terrain picture ($n pixels)"
xdotool key Left Left Left Left
sleep 0.4
shot "$terrain" 05-keys-left
n=$(world_differ 05-keys-ctrl 05-keys-left)
[ "$n" -gt 0 ] || fail "the left arrow did not turn the selected ape"
xdotool mousemove --window "$terrain" 256 100 mousedown 1
sleep 0.5
xdotool mouseup 1
sleep 0.3
shot "$terrain" 05-keys-walked
n=$(world_differ 05-keys-left 05-keys-walked)
[ "$n" -gt 0 ] || fail "holding the button in the upper quarter did not walk the selected ape"
say "ok: Ctrl alone sends nothing; arrows turn and the held button walks the selected ape"

# A click whose press and release both fall between two frames (a synthetic
# click has no hold at all) still acts: each turns the selected ape once.
for i in 1 2 3 4 5 6; do
  shot "$terrain" 05-click-a
  xdotool mousemove --window "$terrain" 100 256 click 1
  sleep 0.3
  shot "$terrain" 05-click-b
  n=$(world_differ 05-click-a 05-click-b)
  [ "$n" -gt 0 ] || fail "click $i of 6 in the left quarter did not turn the selected ape"
done
say "ok: six clicks without a hold each turned the selected ape"

# A click on the map without a hold picks the ape nearest to it: the third
# ape of island.tvl still stands in map cell (123, 126), below the menu bar.
eval "$(xdotool getwindowgeometry --shell "$map")"
menu_bar=$((HEIGHT - 256))
shot "$terrain" 05-pick-a
xdotool mousemove --window "$map" 123 $((126 + menu_bar)) click 1
sleep 0.3
shot "$terrain" 05-pick-b
n=$(world_differ 05-pick-a 05-pick-b)
[ "$n" -gt 0 ] || fail "a click on the map at the third ape did not select it"
say "ok: a click on the map without a hold selected the ape under it"

# A dialog opened while the button is held takes its release: the ape must
# not go on walking by itself once the dialog is gone.
focus "$terrain"
xdotool mousemove --window "$terrain" 256 100 mousedown 1
sleep 0.3
xdotool key ctrl+o
dialog=$(find_window '^Tarvolen File Open')
[ -n "$dialog" ] || fail "Ctrl+O opened no open dialog"
xdotool mouseup 1
sleep 0.2
focus "$dialog"; xdotool key Escape
gone_window '^Tarvolen File Open' || fail "the open dialog did not close on Escape"
sleep 0.3
shot "$terrain" 05-grab-a; sleep 0.5; shot "$terrain" 05-grab-b
n=$(world_differ 05-grab-a 05-grab-b)
[ "$n" = 0 ] || fail "after a dialog took the button's release the ape went on walking ($n pixels)"
say "ok: a dialog that takes the button's release ends the held press"

menu c p
sleep 0.5
shot "$terrain" 05-resumed-a; sleep 0.4; shot "$terrain" 05-resumed-b
n=$(world_differ 05-resumed-a 05-resumed-b)
[ "$n" -gt 0 ] || fail "after Pause again the terrain did not change"
say "ok: resumed"

# "&Save" writes the opened world back to where it came from.
save_and_wait "$files/island.tvl"
opened=$("$summary" "$files/island.tvl") || fail "island.tvl does not read back: $opened"
expected=$("$summary" "$data/island.tvl")
set -- $opened; got_seed="$4 $5"
set -- $expected; want_seed="$4 $5"
[ "$got_seed" = "$want_seed" ] || fail "after opening island.tvl the land seed is $got_seed, not $want_seed"
say "ok: Save wrote the opened world back to island.tvl: $opened"

# --- while a dialog is open the frames go on and the world does not ----------
# (before the script is loaded: the script walks the apes until they starve,
# and a world without apes has no marks to pulse)
menu f a
dialog=$(find_window '^Tarvolen File Save')
[ -n "$dialog" ] || fail "no save dialog"
xdotool windowsize "$dialog" 400 300; xdotool windowmove "$dialog" 820 0
sleep 0.5
shot "$terrain" 07-dialog-a
n=$(map_pulses 07-dialog-map)
shot "$terrain" 07-dialog-b
"$import" -window root "$out/07-dialog-screen.png"
m=$(world_differ 07-dialog-a 07-dialog-b)
[ "$m" = 0 ] || fail "with a dialog open the world advanced ($m pixels)"
b=$(pixels_differ 07-dialog-a 07-dialog-b "$brain_region")
[ "$n" -gt 0 ] || [ "$b" -gt 0 ] || fail "with a dialog open the frames stopped"
focus "$dialog"; xdotool key Escape
gone_window '^Tarvolen File Save' || fail "the save dialog did not close on Escape"
sleep 0.3
no_message || fail "a cancelled Save As showed a message"
say "ok: with a dialog open frames are drawn and the world stands still; cancelling shows nothing"

# --- Open Script through the real dialog: it runs, and keeps the save target --
cp "$data/speaking.txt" "$files/speaking.txt"
menu f Down Down Return  # Open Script... (no mnemonic of its own)
open_through_dialog "$files/speaking.txt"
sleep 0.5
no_message || fail "a valid script was refused"
shot "$terrain" 06-script
save_and_wait "$files/island.tvl"
cmp -s "$data/speaking.txt" "$files/speaking.txt" || fail "Save wrote over the script file"
"$summary" "$files/island.tvl" >/dev/null || fail "island.tvl no longer reads back"
say "ok: script loaded; Save still writes island.tvl and leaves the script alone"

# --- the speed: real time runs one cycle (island minute) a sixtieth of a second --
mark_out
menu c m  # Real Time
await_out 'item 40031 "Real Ti&me" checked' || fail "Real Time was not checked"
sleep 0.5
save_and_wait "$files/island.tvl"
start_minutes=$(minutes_of "$files/island.tvl") start_time=$(stat -c %.3Y "$files/island.tvl")
sleep 2
save_and_wait "$files/island.tvl"
ran=$(( $(minutes_of "$files/island.tvl") - start_minutes ))
# Cycles a second between the two saves, by the files' times.
rate=$(awk -v n="$ran" -v a="$start_time" -v b="$(stat -c %.3Y "$files/island.tvl")" 'BEGIN { printf "%d", n / (b - a) }')
[ "$rate" -ge 50 ] && [ "$rate" -le 70 ] || fail "at real time the world ran $ran cycles between two saves, $rate a second"
menu c f  # As Fast as It Goes
await_out 'item 40027 "As &Fast as It Goes" checked' || fail "As Fast as It Goes was not checked"
say "ok: at real time the world ran $ran cycles between two saves, $rate a second; back to as fast as it goes"

# --- Ctrl+P pauses and resumes; About shows the Pause item checked -----------
mark_out
focus "$map"; xdotool key ctrl+p
await_out 'item 40017 "&Pause" checked' || fail "Ctrl+P did not pause"
xdotool key ctrl+p
await_out 'item 40017 "&Pause" unchecked' || fail "Ctrl+P did not resume"
say "ok: Ctrl+P pauses and resumes"

# --- the about screen pauses; the world stays paused until "&Pause" -----------
mark_out
menu h a
await_out 'item 40017 "&Pause" checked' || fail "About paused without checking Pause"
sleep 0.5
shot "$terrain" 09-about-a; sleep 0.5; shot "$terrain" 09-about-b
n=$(pixels_differ 09-about-a 09-about-b)
[ "$n" = 0 ] || fail "with the about screen up the terrain window changed ($n pixels)"
[ "$(ink_pixels 09-about-a 256x256+128+128)" -gt 100 ] || fail "no about text in the middle of the terrain window"
menu h a  # a second request hides it; the world stays paused
sleep 0.5
shot "$terrain" 09-after-about-a; sleep 0.5; shot "$terrain" 09-after-about-b
n=$(world_differ 09-after-about-a 09-after-about-b)
[ "$n" = 0 ] || fail "after the about screen the world advanced ($n pixels)"
menu c p
sleep 0.5
shot "$terrain" 09-resumed-a; sleep 0.4; shot "$terrain" 09-resumed-b
n=$(world_differ 09-resumed-a 09-resumed-b)
[ "$n" -gt 0 ] || fail "Pause after the about screen did not resume the world"
say "ok: About pauses and shows the about screen; Pause resumes"

# --- closing the terrain window hides it; "Show Terrain" brings it back -------
"$close_window" "$terrain" || fail "could not ask the terrain window to close"
gone_window '^Tarvolen: Terrain$' || fail "closing the terrain window did not hide it"
alive
menu c Down Down Down Down Down Return  # Show Terrain
terrain=$(find_window '^Tarvolen: Terrain$')
[ -n "$terrain" ] || fail "Show Terrain did not bring the terrain window back"
sleep 0.5
shot "$terrain" 10-terrain-back
say "ok: closing the terrain window hid it; Show Terrain brought it back"

# --- a script that does not compile: the message, captioned as it must be ----
cp "$data/broken.txt" "$files/broken.txt"
menu f Down Down Return
open_through_dialog "$files/broken.txt"
message=$(find_window '^Tarvolen File Error$')
[ -n "$message" ] || fail "a broken script gave no 'Tarvolen File Error' message"
"$import" -window root "$out/11-message.png"
focus "$message"
xdotool key Return
gone_window '^Tarvolen File Error$' || fail "the message did not close"
sleep 0.5
shot "$terrain" 11-error-lines
say "ok: broken script reported in 'Tarvolen File Error'"

# --- Edit > Clear takes the error lines away ---------------------------------
# (The lines' first letters fall on the weather picture: counted right of it.
# The brain view is hidden while the lines are counted: its turning cube may
# reach into their place once they are gone.)
lines_region=200x30+40+74
[ "$(ink_pixels 11-error-lines "$lines_region")" -gt 20 ] || fail "no error lines to clear"
menu c Down Down Down Down Return  # Hide Brain
menu e l
sleep 0.5
shot "$terrain" 11-cleared
n=$(ink_pixels 11-cleared "$lines_region")
[ "$n" = 0 ] || fail "Edit > Clear left $n ink pixels where the error lines were"
menu c Down Down Down Down Return  # Show Brain
say "ok: Edit > Clear took the error lines away"

# --- "&Close" names the script that drives the beings and drops it -----------
mark_out
menu f Down Down Return
open_through_dialog "$files/speaking.txt"
await_out 'item 40104 "&Close Script speaking.txt" unchecked enabled' || fail "the loaded script is not named by Close"
menu f
sleep 0.3
"$import" -window root "$out/11-file-menu-script.png"
xdotool key Escape
mark_out
menu f c
await_out 'item 40104 "&Close" unchecked greyed' || fail "Close did not drop the script"
say "ok: Close named speaking.txt and dropped it"

# --- Hide Map hides the map picture; the window keeps its menu bar ----------
eval "$(xdotool getwindowgeometry --shell "$map")"; map_height=$HEIGHT
menu c Down Down Down Down Down Down Return  # Hide Map
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$map")"
[ "$HEIGHT" -le $((map_height - 256)) ] || fail "Hide Map left the map window $HEIGHT high (was $map_height)"
"$import" -window root "$out/11-map-hidden.png"
menu c Down Down Down Down Down Down Return  # Show Map
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$map")"
[ "$HEIGHT" = "$map_height" ] || fail "Show Map left the map window $HEIGHT high, not $map_height"
say "ok: Hide Map hid the map picture and Show Map brought it back"

# --- a Ctrl that went down while another window had the focus counts --------
menu c u  # the population window takes the focus
population=$(find_window '^Tarvolen: Population$')
[ -n "$population" ] || fail "no population window to hold Ctrl in"
focus "$population"
xdotool keydown ctrl
focus "$terrain"
mark_out
xdotool key Up
xdotool keyup ctrl
await_out '^tarvolen: key 2078 window 1$' || fail "Up after a Ctrl held from another window was not Ctrl+Up: $(tail -n 3 "$work/program.out")"
menu c u
gone_window '^Tarvolen: Population$' || fail "the population window stayed"
say "ok: a Ctrl held down before the terrain window had the focus makes Up the next ape"

# --- a file read only in part: a warning, and Save asks before replacing it ---
head -n -4 "$data/island.tvl" >"$files/partial.tvl"
cp -p "$files/partial.tvl" "$work/partial-before.tvl"
menu f o
open_through_dialog "$files/partial.tvl"
xdotool search --onlyvisible --name '^Tarvolen$' >/dev/null 2>&1 && answer_unsaved alt+d
warning=$(find_window '^Tarvolen File Warning$') || fail "a file read only in part gave no warning"
"$import" -window root "$out/12-partial-warning.png"
focus "$warning"; xdotool key Return
gone_window '^Tarvolen File Warning$' || fail "the warning did not close"
menu f s
question=$(find_window '^Tarvolen File Replace$') || fail "Save of a world read only in part asked nothing"
"$import" -window root "$out/12-partial-question.png"
focus "$question"; xdotool key Escape
gone_window '^Tarvolen File Replace$' || fail "the question did not close"
sleep 0.5
cmp -s "$files/partial.tvl" "$work/partial-before.tvl" || fail "declining still wrote over partial.tvl"
say "ok: a file read only in part is warned of, and Save asks before writing over it"

# --- the zoom: Double Size doubles both pictures, pixel for pixel -------------
menu c p  # paused, so the two sizes show the same world
sleep 0.5
shot "$terrain" 13-zoom-one
mark_out
menu c d  # Double Size
await_out 'item 40033 "&Double Size" checked' || fail "Double Size was not checked"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$terrain")"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 1024 ] || fail "at double size the terrain window is ${WIDTH}x${HEIGHT}"
shot "$terrain" 13-zoom-two
"$convert" "$out/13-zoom-two.png" -sample 50% "$out/13-zoom-two-sampled.png"
n=$(world_differ 13-zoom-one 13-zoom-two-sampled)
[ "$n" = 0 ] || fail "the doubled picture is not the picture at actual size ($n pixels differ)"
grep -qx 'zoom=2' "$XDG_CONFIG_HOME/tarvolen/settings" || fail "the zoom was not kept in the settings file"
"$import" -window root "$out/13-zoom-two-screen.png"
menu c p  # running again
say "ok: Double Size doubles both pictures pixel for pixel and is kept in the settings"

# --- the population window: a live chart, opened and closed from Control ----
colour_pixels() {  # SHOT COLOUR: pixels within 8 % of the colour
  "$convert" "$out/$1.png" -fuzz 8% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}
menu c u  # Control > Population
population=$(find_window '^Tarvolen: Population$')
[ -n "$population" ] || fail "Control > Population opened no window titled 'Tarvolen: Population'"
xdotool windowmove "$population" 560 0
sleep 1.5
shot "$population" 12-population-a
n=$(colour_pixels 12-population-a '#1F59BF')
[ "$n" -gt 100 ] || fail "the population window shows no population curve ($n pixels of its colour)"
# The chart moves on as rows come (one every hour of island time); on a slow
# machine give it up to ten seconds.
moved=0
for _ in $(seq 10); do
  sleep 1
  shot "$population" 12-population-b
  [ "$(pixels_differ 12-population-a 12-population-b)" -gt 0 ] && { moved=1; break; }
done
[ "$moved" = 1 ] || fail "the population chart did not move on"
"$close_window" "$population" || fail "could not ask the population window to close"
gone_window '^Tarvolen: Population$' || fail "closing the population window did not hide it"
alive
menu c u
population=$(find_window '^Tarvolen: Population$')
[ -n "$population" ] || fail "Control > Population did not bring the population window back"
menu c u
gone_window '^Tarvolen: Population$' || fail "Control > Population did not close the population window"
say "ok: the population window opens with its chart moving on, closes, and opens again"

# --- closing the map window asks about unsaved work, then ends the program ----
sleep 0.5  # the world runs: unsaved work
alive
"$close_window" "$map" || fail "could not ask the map window to close"
answer_unsaved Escape
sleep 0.3
alive
"$close_window" "$map" || fail "could not ask the map window to close"
answer_unsaved alt+d
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end when its map window was closed"
wait "$program_pid"; status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
say "ok: closing the map window asked about unsaved work (Cancel kept it), then ended with status 0"

# --- the zoom is there again at the next start; Actual Size is kept too -------
start_program
terrain=$(find_window '^Tarvolen: Terrain$') || fail "the program did not start again"
map=$(find_window '^Tarvolen: Map$')
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$terrain")"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 1024 ] || fail "the next start's terrain window is ${WIDTH}x${HEIGHT}, not doubled"
"$import" -window root "$out/14-zoom-kept.png"
menu c s  # Actual Size
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$terrain")"
[ "$WIDTH" = 512 ] || fail "Actual Size left the terrain window ${WIDTH} wide"
grep -qx 'zoom=1' "$XDG_CONFIG_HOME/tarvolen/settings" || fail "Actual Size was not kept"
menu f x
answer_unsaved alt+d
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Exit did not end the program"
wait "$program_pid"; status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with status $status after Exit"
say "ok: the zoom is there at the next start; Actual Size is kept; Exit asks, then ends"
say "PASS (screenshots in $out)"

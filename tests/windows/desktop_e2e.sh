#!/usr/bin/env bash
# End-to-end test of tarvolen.exe under Wine on a virtual X server: both
# windows with their titles and client sizes, every menu item through the
# keyboard (check marks, labels and greyed items), the population window's
# chart, Save As with the suffix and the replace questions, the saved world
# opened again and its map compared with the Linux runner's picture of that
# file (palette and row order), a
# script, a junk file's message, Pause stopping the clock, About, closing the
# terrain window, and Exit with status 0. The program reports each event it
# handles on stdout; screenshots of the steps are left in OUT_DIR.
#
# usage: desktop_e2e.sh WINE_RUN PROGRAM LINUX_CLI SOURCE_DIR OUT_DIR
# Exit status 0 passed, 77 skipped (no X server), other failed.
set -uo pipefail
# Paths beyond ASCII are typed into the dialogs and read back: UTF-8 whatever
# the caller's locale (a test started with none would have ASCII only).
export LC_ALL=C.UTF-8
wine_run=$(realpath "$1") program=$(realpath "$2") linux_cli=$(realpath "$3") source=$(realpath "$4") out=$5
. "$source/tools/xvfb.sh"
skip=77
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && [ -x /usr/bin/import ] ||
  { echo "SKIP: needs Xvfb, xdotool and ImageMagick"; exit $skip; }
import=/usr/bin/import convert=/usr/bin/convert compare=/usr/bin/compare

work=$(mktemp -d /tmp/tarvolen-win-e2e-XXXXXX)
rm -rf "$out" && mkdir -p "$out"
xvfb_pid= app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

xvfb_start "$work" || { echo "SKIP: Xvfb did not start"; exit $skip; }
# A prefix of the test's own, made now that the display is there.
export TARVOLEN_WINE_PREFIX=$work/prefix
"$wine_run" cmd /c exit >/dev/null 2>&1

files=$work/files
mkdir -p "$files"
cp "$source/examples/grass.tvs" "$files/grass.tvs"
printf 'sim{ this is not a world\n' >"$files/junk.tvl"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok   $*"; }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }
shot() { "$import" -window root "$out/$1.png" 2>/dev/null; }
log=$work/out.log
lines() { tr -d '\r' <"$log"; }
mark=0
# Waits up to 5 s for a line matching the pattern after the last mark.
await() {
  for _ in $(seq 100); do
    lines | tail -n +"$((mark + 1))" | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
set_mark() { mark=$(lines | wc -l); }
expect() {  # name, pattern
  if await "$2"; then pass "$1"; else fail "$1 (no line like: $2)"; fi
}
expect_none() {  # name, pattern: must not appear within half a second
  sleep 0.5
  if lines | tail -n +"$((mark + 1))" | grep -qE -- "$2"; then fail "$1 (unexpected: $2)"; else pass "$1"; fi
}
windows_titled() { xdotool search --all --onlyvisible --pid "$app" --name "^$1\$" 2>/dev/null | wc -l; }
await_window() {  # title, count
  for _ in $(seq 100); do [ "$(windows_titled "$1")" -ge "${2:-1}" ] && return 0; sleep 0.05; done
  return 1
}
key() { xdotool key --delay 60 "$@"; sleep 0.15; }
# Types a path into the file dialog that is opening, and confirms it. A
# character beyond ASCII is typed through a key mapping made for it, which
# takes the X server and Wine a moment: such paths go slowly.
dialog_path() {
  await_window "$1" || { fail "no window \"$1\""; return 1; }
  sleep 0.3
  local delay=5
  LC_ALL=C grep -q '[^ -~]' <<<"$2" && delay=60
  xdotool type --delay "$delay" "$(winpath "$2")"
  key Return
}

setsid "$wine_run" "$program" >"$log" 2>"$work/err.log" </dev/null &
app=$!
await '^tarvolen: ready ' || { echo "FAIL: the program did not start"; cat "$work/err.log"; exit 1; }
read -r _ _ _ map_at map_size _ terrain_at terrain_size < <(lines | grep '^tarvolen: ready ')
[ "$map_size" = 256x256 ] && [ "$terrain_size" = 512x512 ] && pass "client sizes $map_size and $terrain_size" ||
  fail "client sizes $map_size and $terrain_size"
[ "$(windows_titled 'Tarvolen: Map')" = 1 ] && [ "$(windows_titled 'Tarvolen: Terrain')" = 1 ] &&
  pass "both windows with their titles" || fail "both windows with their titles"
map_x=${map_at%,*} map_y=${map_at#*,} terrain_x=${terrain_at%,*} terrain_y=${terrain_at#*,}
sleep 0.5
shot start
# Keys go to the active window: make it the map window by its caption.
map_window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Tarvolen: Map$')
terrain_window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Tarvolen: Terrain$')
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3

# Greyed items send nothing: "&Save" and "&Close" at start.
set_mark; key alt+f s; expect_none "greyed Save sends nothing" 'command 40105'
set_mark; key alt+f c; expect_none "greyed Close sends nothing" 'command 40104'
# The Edit items are wired up and do nothing.
for item in u:40256 t:40257 c:40258 p:40259 l:40260; do
  set_mark; key alt+e "${item%%:*}"; expect "Edit item ${item#*:}" "command ${item#*:}\$"
done
# Control: the check items show their flags; the ape items go to the control input.
set_mark; key alt+c t; expect "Timed checks" 'item 40018 "&Timed" checked'
set_mark; key alt+c t; expect "Timed unchecks" 'item 40018 "&Timed" unchecked'
set_mark; key alt+c w; expect "No Weather checks" 'item 40025 "No &Weather" checked'
key alt+c; sleep 0.3; shot control-menu; key Escape Escape
set_mark; key alt+c w; expect "No Weather unchecks" 'item 40025 "No &Weather" unchecked'
set_mark; key alt+c n; expect "Next Ape" 'command 40020$'
set_mark; key alt+c r; expect "Previous Ape" 'command 40019$'
# The visibility items have no mnemonic: reached with the arrow keys from
# the first item, which the menu opens on (separators are passed over).
down() { for _ in $(seq "$1"); do printf 'Down '; done; }
set_mark; key alt+c $(down 5) Return
expect "Hide Brain by the arrow keys" 'item 40022 "Show Brain"'
set_mark; key alt+c $(down 5) Return
expect "Show Brain again" 'item 40022 "Hide Brain"'
set_mark; key alt+c $(down 7) Return
expect "Hide Map relabels" 'item 40024 "Show Map"'
expect "Hide Map hides the map picture" 'map hidden [0-9,]+ 256x0$'
[ "$(windows_titled 'Tarvolen: Map')" = 1 ] && pass "the map window stays" || fail "the map window stays"
sleep 0.3; shot map-hidden
set_mark; key alt+c $(down 7) Return
expect "Show Map relabels" 'item 40024 "Hide Map"'
expect "Show Map shows it again" 'map shown [0-9,]+ 256x256$'

set_mark; key alt+c $(down 6) Return
expect "Hide Terrain hides the terrain window" 'item 40023 "Show Terrain"'
sleep 0.3
[ "$(windows_titled 'Tarvolen: Terrain')" = 0 ] && pass "the terrain window hidden by the menu" ||
  fail "the terrain window hidden by the menu"
set_mark; key alt+c $(down 6) Return
expect "Show Terrain shows it again" 'item 40023 "Hide Terrain"'
await_window 'Tarvolen: Terrain' && pass "the terrain window back" || fail "the terrain window back"
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3

# Control > Population opens "Tarvolen: Population": the chart laid out as
# the runner's, drawn with GDI (its population curve in the curve's own
# colour, the axes' marks and labels in ink), moving on while the world runs.
# Its close box hides it and unchecks the item; the item opens and closes it.
set_mark; key alt+c u
expect "Population checks" 'item 40026 "Pop&ulation" checked'
expect "the population window shown" 'population shown [0-9-]+,[0-9-]+ 720x480$'
await_window 'Tarvolen: Population' && pass "a window titled Tarvolen: Population" ||
  fail "a window titled Tarvolen: Population"
read -r _ _ _ chart_at chart_size < <(lines | grep 'population shown' | tail -1)
chart_crop="${chart_size}+${chart_at%,*}+${chart_at#*,}"
chart_shot() {  # name: the population window's client area alone
  shot "$1-screen"
  "$convert" "$out/$1-screen.png" -crop "$chart_crop" +repage "$out/$1.png"
  rm -f "$out/$1-screen.png"
}
colour_pixels() {  # picture, colour
  "$convert" "$out/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info:
}
sleep 0.6
chart_shot population-a
curve=$(colour_pixels population-a '#1F59BF') ink=$(colour_pixels population-a '#262626')
[ "${curve:-0}" -gt 100 ] && pass "the chart's population curve ($curve pixels)" ||
  fail "the chart's population curve ($curve pixels)"
[ "${ink:-0}" -gt 500 ] && pass "the chart's frames, marks and labels ($ink pixels)" ||
  fail "the chart's frames, marks and labels ($ink pixels)"
moved=0
for _ in $(seq 10); do
  sleep 0.5
  chart_shot population-b
  [ "$("$compare" -metric AE "$out/population-a.png" "$out/population-b.png" null: 2>&1 | cut -d' ' -f1)" != 0 ] &&
    { moved=1; break; }
done
[ "$moved" = 1 ] && pass "the chart moves on" || fail "the chart moves on"
population_window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Tarvolen: Population$')
xdotool mousemove --window "$population_window" 200 10 click 1
sleep 0.3
set_mark; key alt+F4
expect "closing the population window hides it" 'population hidden$'
expect "and unchecks its item" 'item 40026 "Pop&ulation" unchecked'
sleep 0.3
[ "$(windows_titled 'Tarvolen: Population')" = 0 ] && pass "the population window is gone" ||
  fail "the population window is gone"
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3
set_mark; key alt+c u; expect "Population opens it again" 'population shown'
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3
set_mark; key alt+c u; expect "and closes it" 'population hidden$'

# The pointer and the keys reach the control input with the window's own
# coordinates and codes: Ctrl adds 2048 to an arrow and sends nothing itself.
set_mark; xdotool mousemove $((map_x + 40)) $((map_y + 50)) click 1
expect "a press on the map at its client point" 'press 40,50 window 2$'
set_mark; key Right; expect "an arrow in the map window" 'key 29 window 2$'
set_mark; key ctrl+Up; expect "Ctrl with an arrow" 'key 2078 window 2$'
set_mark; key ctrl; expect_none "Ctrl alone sends nothing" 'key '
set_mark; xdotool mousemove $((terrain_x + 256)) $((terrain_y + 100)) click 1
expect "a press in the terrain window" 'press 256,100 window 1$'
set_mark; key Left; expect "an arrow in the terrain window" 'key 28 window 1$'
set_mark; xdotool mousemove $((terrain_x + 300)) $((terrain_y + 40)) keydown ctrl click 1 keyup ctrl
expect "a Ctrl press in the terrain window" 'press 300,40 window 1$'
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3

# Pause stops the clock: two saves while paused hold the same world.
set_mark; key alt+c p; expect "Pause checks" 'item 40017 "&Pause" checked'
world=$files/world
set_mark; key alt+f a
dialog_path "Tarvolen File Save..." "$world"
expect "Save As receives the suffix" "save dialog: chosen .*world\$"
await 'item 40105 "&Save" unchecked enabled' && pass "Save enabled after Save As" || fail "Save enabled after Save As"
sleep 0.3
[ -s "$world.tvl" ] && [ ! -e "$world" ] && pass "world.tvl written" || fail "world.tvl written"
cp "$world.tvl" "$work/first.tvl"
sleep 0.6
set_mark; key alt+f s; expect "Save" 'command 40105$'
sleep 0.3
cmp -s "$world.tvl" "$work/first.tvl" && pass "Pause stops the clock" || fail "Pause stops the clock"
# The replace question for the name that receives the suffix, declined:
# back in the dialog, which is then cancelled; the file stays.
set_mark; key alt+f a
dialog_path "Tarvolen File Save..." "$world"
expect "asks before replacing world.tvl" 'question: "world.tvl" already exists'
await_window "Tarvolen File Replace" && sleep 0.3 && shot replace-question
key n
expect "declining returns to the dialog" 'save dialog'
await_window "Tarvolen File Save..." && sleep 0.3
key Escape
expect "the dialog cancelled" 'save dialog: cancelled'
# The question for the exact name, accepted.
set_mark; key alt+c p; expect "Pause resumes" 'item 40017 "&Pause" unchecked'
sleep 0.5
set_mark; key alt+f a
dialog_path "Tarvolen File Save..." "$world.tvl"
expect "asks before replacing the chosen name" 'question: "world.tvl" already exists'
await_window "Tarvolen File Replace" && sleep 0.2
key y
expect "replacing goes on" 'answer: replace'
# The file is replaced once the answer is in: waited for, as a slow machine may take a while.
for _ in $(seq 100); do cmp -s "$world.tvl" "$work/first.tvl" || break; sleep 0.05; done
cmp -s "$world.tvl" "$work/first.tvl" && fail "the world moved on and was saved" || pass "the world moved on and was saved"

# A name in any script saves and opens (wide names at every call).
named=$files/wörld-日本
set_mark; key alt+f a
dialog_path "Tarvolen File Save..." "$named"
expect "Save As with a name in any script" "save dialog: chosen .*wörld-日本\$"
# The save follows the dialog's answer: up to 5 s on a busy machine.
for _ in $(seq 100); do [ -s "$named.tvl" ] && break; sleep 0.05; done
[ -s "$named.tvl" ] && pass "saved under that name" || fail "saved under that name"
# The world ran on since it was saved: Open asks first (No: discard it).
discard() {
  expect "$1" 'question: Save the world before'
  await_window "Tarvolen" && sleep 0.2
  key n
}
set_mark; key alt+f o
dialog_path "Tarvolen File Open..." "$named.tvl"
discard "Open asks about the world that ran on"
expect "opened under that name" "open dialog: chosen .*wörld-日本.tvl\$"
expect_none "read without a message" 'message:'

# Opening the saved world: paused, its map is the one the Linux runner
# draws for that file (palette colours and row order), but for the pulsing
# marks of the beings.
set_mark; key alt+c p; expect "Pause for the picture" 'item 40017 "&Pause" checked'
set_mark; key alt+f o
dialog_path "Tarvolen File Open..." "$world.tvl"
expect "Open" 'open dialog: chosen'
discard "Open asks again"
sleep 0.6
shot opened
"$convert" "$out/opened.png" -crop "256x256+$map_x+$map_y" +repage "$out/map-window.png"
"$linux_cli" --seed 1 --open "$world.tvl" --frames 1 --paused --map-png "$work/runner-map.png" >/dev/null 2>&1
"$convert" "$work/runner-map.png" -type TrueColor "$out/map-runner.png"
differ=$("$compare" -metric AE "$out/map-window.png" "$out/map-runner.png" null: 2>&1 | cut -d' ' -f1)
facings() { grep -o 'fac=[0-9]*' "$1" | cut -d= -f2 | tr '\n' ' '; }
minutes() { echo $(( $(grep -o 'dat=[0-9]*' "$1" | cut -d= -f2) * 1440 + $(grep -o 'tim=[0-9]*' "$1" | cut -d= -f2) )); }
flipped=$("$convert" "$out/map-runner.png" -flip png:- | "$compare" -metric AE "$out/map-window.png" - null: 2>&1 | cut -d' ' -f1)
echo "     map pixels differing from the runner's: $differ (flipped: $flipped)"
[ "${differ%.*}" -lt 1500 ] 2>/dev/null && pass "the opened world's map is the runner's" ||
  fail "the opened world's map is the runner's ($differ pixels differ)"

# A press held for two seconds on the still world turns the ape once per
# sixtieth of a second: about 120 steps, whatever the frame rate.
before=$(facings "$world.tvl")
xdotool mousemove $((terrain_x + 100)) $((terrain_y + 256)) mousedown 1
sleep 2
xdotool mouseup 1
sleep 0.3
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3
cp "$world.tvl" "$work/before-hold.tvl"
set_mark; key alt+f s; expect "Save after the hold" 'command 40105$'
for _ in $(seq 100); do cmp -s "$world.tvl" "$work/before-hold.tvl" || break; sleep 0.05; done
after=$(facings "$world.tvl")
turned=0; set -- $after
for f in $before; do [ "$f" != "$1" ] && turned=$(( (f - $1 + 256) % 256 )); shift; done
[ "$turned" -ge 105 ] && [ "$turned" -le 135 ] && pass "a two-second hold turned the ape $turned steps" ||
  fail "a two-second hold turned the ape $turned steps, not about 120 ($before, then $after)"

# A script from the examples loads without a message, and Close names it;
# a junk file gives one (after the question about the steered world).
set_mark; key alt+f $(down 2) Return
dialog_path "Tarvolen File Open..." "$files/grass.tvs"
expect "Open Script by the arrow keys" 'command 40103$'
expect_none "the script loads" 'message:'
expect "Close names the script" 'item 40104 "&Close Script grass.tvs" unchecked enabled'
key alt+f; sleep 0.3; shot file-menu-script; key Escape Escape
set_mark; key alt+f c; expect "Close drops the script" 'item 40104 "&Close" unchecked greyed'
# (The world was saved after the hold and stood still since: nothing to ask.)
set_mark; key alt+f o
dialog_path "Tarvolen File Open..." "$files/junk.tvl"
expect "a junk file's message" 'message: File processing failed'
await_window "Tarvolen File Error" && sleep 0.3 && shot junk-message
key Return
sleep 0.3
[ "$(windows_titled 'Tarvolen File Error')" = 0 ] && pass "the message box closes" || fail "the message box closes"

# A file read only in part: a warning, and Save asks before replacing it.
head -n -4 "$source/tests/shell/data/island.tvl" >"$files/partial.tvl"
cp "$files/partial.tvl" "$work/partial.tvl"
set_mark; key alt+f o
dialog_path "Tarvolen File Open..." "$files/partial.tvl"
expect "a file read in part is warned of" 'warning: Only part of the file could be read'
await_window "Tarvolen File Warning" && sleep 0.3 && shot partial-warning
key Return
set_mark; key alt+f s
expect "Save asks before replacing it" 'question: "partial.tvl" was read only in part'
await_window "Tarvolen File Replace" && sleep 0.2
key n
sleep 0.5
cmp -s "$files/partial.tvl" "$work/partial.tvl" && pass "declining leaves partial.tvl as it was" ||
  fail "declining leaves partial.tvl as it was"

# Ctrl+P resumes; at real time the world runs a cycle a sixtieth of a second.
set_mark; key ctrl+p; expect "Ctrl+P resumes" 'item 40017 "&Pause" unchecked'
set_mark; key alt+c m; expect "Real Time" 'item 40031 "Real Ti&me" checked'
sleep 0.5
set_mark; key alt+f a
dialog_path "Tarvolen File Save..." "$files/speed"
for _ in $(seq 100); do [ -s "$files/speed.tvl" ] && break; sleep 0.05; done
sleep 0.2
first_minutes=$(minutes "$files/speed.tvl") first_time=$(stat -c %.3Y "$files/speed.tvl")
cp "$files/speed.tvl" "$work/speed.tvl"
sleep 2
set_mark; key alt+f s
for _ in $(seq 100); do cmp -s "$files/speed.tvl" "$work/speed.tvl" || break; sleep 0.05; done
sleep 0.2
ran=$(( $(minutes "$files/speed.tvl") - first_minutes ))
rate=$(awk -v n="$ran" -v a="$first_time" -v b="$(stat -c %.3Y "$files/speed.tvl")" 'BEGIN { printf "%d", n / (b - a) }')
[ "$rate" -ge 50 ] && [ "$rate" -le 70 ] && pass "at real time, $ran cycles between two saves, $rate a second" ||
  fail "at real time, $ran cycles between two saves, $rate a second"
set_mark; key alt+c f; expect "As Fast as It Goes" 'item 40027 "As &Fast as It Goes" checked'

# About: the about screen over the terrain view (its square cleared to the
# first palette colour, the lines drawn over it); Pause shows it paused.
set_mark; key alt+h a; expect "About" 'command 40255$'
expect "About checks Pause" 'item 40017 "&Pause" checked'
sleep 0.5
shot about
"$convert" "$out/about.png" -crop "256x256+$((terrain_x + 128))+$((terrain_y + 128))" +repage "$work/about.png"
background=$("$convert" "$work/about.png" -format '%[pixel:p{2,2}]' info:)
share=$("$convert" "$work/about.png" -fill black -opaque "$background" -fill white +opaque black \
  -format '%[fx:int(100*(1-mean))]' info:)
[ "${share:-0}" -ge 80 ] && pass "the about screen ($share% background)" || fail "the about screen ($share% background)"

# Double Size: both client areas twice as wide and high, kept in the settings.
set_mark; key alt+c d
expect "Double Size" 'zoom 2 map [0-9,]+ 512x512 terrain [0-9,]+ 1024x1024$'
sleep 0.5; shot double-size
settings=$(find "$TARVOLEN_WINE_PREFIX/drive_c/users" -path '*Tarvolen/settings.ini' 2>/dev/null | head -n 1)
[ -n "$settings" ] && grep -q '^zoom=2' "$settings" && pass "the zoom kept under APPDATA" ||
  fail "the zoom kept under APPDATA (${settings:-no settings.ini})"

# New asks about the world that ran: Cancel keeps it; No makes a new world
# and greys Save again.
set_mark; key alt+f n; expect "New asks" 'question: Save the world before making a new one\?'
await_window "Tarvolen" && sleep 0.3 && shot unsaved-question
key Escape; expect "Cancel" 'answer: cancel'
expect_none "Cancel keeps the world" 'item 40105 "&Save" unchecked greyed'
set_mark; key alt+f n; expect "New asks again" 'question: Save the world'
await_window "Tarvolen" && sleep 0.2
key n
expect "New greys Save" 'item 40105 "&Save" unchecked greyed'
set_mark; key ctrl+p; expect "Ctrl+P resumes the new world" 'item 40017 "&Pause" unchecked'
sleep 0.5

# Closing the terrain window hides it.
xdotool mousemove --window "$terrain_window" 200 10 click 1
sleep 0.3
set_mark; key alt+F4
expect "closing the terrain window" 'close window 1'
sleep 0.3
[ "$(windows_titled 'Tarvolen: Terrain')" = 0 ] && pass "the terrain window is hidden" ||
  fail "the terrain window is hidden"
expect "its item says Show" 'item 40023 "Show Terrain"'
shot terrain-closed

# Exit ends the program with status 0.
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3
set_mark; key alt+f x
expect "Exit asks" 'question: Save the world before Tarvolen ends\?'
await_window "Tarvolen" && sleep 0.2
key n
status=
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app" 2>/dev/null; then
  status="none (still running)"
else
  wait "$app"; status=$?
  app=
fi
[ "$status" = 0 ] && pass "Exit with status 0" || fail "Exit with status $status"
expect "the closing line" '^tarvolen: done frames [0-9]+'
cp "$log" "$out/events.log"

# The next start has the zoom of the last; Actual Size is kept too.
mark=0
setsid "$wine_run" "$program" >"$log" 2>"$work/err.log" </dev/null &
app=$!
expect "the next start is at double size" '^tarvolen: ready map [0-9,]+ 512x512 terrain [0-9,]+ 1024x1024$'
map_window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Tarvolen: Map$')
xdotool mousemove --window "$map_window" 130 10 click 1
sleep 0.3
set_mark; key alt+c s; expect "Actual Size" 'zoom 1 map [0-9,]+ 256x256 terrain [0-9,]+ 512x512$'
grep -q '^zoom=1' "$settings" && pass "Actual Size kept" || fail "Actual Size kept"
set_mark; key ctrl+q
expect "Ctrl+Q asks" 'question: Save the world before Tarvolen ends\?'
await_window "Tarvolen" && sleep 0.2
key n
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "Ctrl+Q ended the program" || { wait "$app"; app=; pass "Ctrl+Q ended the program"; }
cat "$log" >>"$out/events.log"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

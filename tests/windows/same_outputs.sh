#!/usr/bin/env bash
# The same world on Linux and Windows: runs the Linux runner and tarvolen-cli.exe
# under Wine on a table of runs (seeds, a script, a world file, frames, one
# thread and several) and requires the same exit status, standard output and
# output files byte for byte: trace, .tvl, XML, raw dumps, PNG pictures and
# the statistics CSV; and the chart of the statistics, drawn on both.
#
# usage: same_outputs.sh LINUX_CLI WINE_RUN WINDOWS_CLI SOURCE_DIR OUT_DIR
set -uo pipefail
# The names beyond ASCII below are spelt with \u escapes: UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8
linux=$(realpath "$1") wine_run=$(realpath "$2") windows=$(realpath "$3") source=$(realpath "$4") out=$5
rm -rf "$out" && mkdir -p "$out"
world=$source/tests/data/files/two_beings.tvl
script=$source/examples/grass.tvs

# name | options (OUT is the run's own output folder; files named out.*)
runs=(
  "seed-cycles-1|--seed 7 --cycles 40 --threads 1 --trace OUT/trace.txt --save OUT/w.tvl --xml OUT/w.xml --dump-raw OUT/raw"
  "seed-cycles-4|--seed 7 --cycles 40 --threads 4 --trace OUT/trace.txt --save OUT/w.tvl --xml OUT/w.xml --dump-raw OUT/raw"
  "other-seed|--seed 4000000123 --cycles 25 --threads 3 --trace OUT/trace.txt --save OUT/w.tvl"
  "script-1|--seed 11 --script $script --cycles 60 --threads 1 --trace OUT/trace.txt --save OUT/w.tvl"
  "script-4|--seed 11 --script $script --cycles 60 --threads 4 --trace OUT/trace.txt --save OUT/w.tvl"
  "stats|--seed 13 --open $source/examples/crowd.tvl --cycles 300 --threads 4 --stats OUT/stats.csv --every 25"
  "open-file|--seed 3 --open $world --cycles 30 --threads 2 --save OUT/w.tvl --xml OUT/w.xml --dump-raw OUT/raw"
  "frames-1|--seed 5 --frames 12 --threads 1 --map-png OUT/map.png --terrain-png OUT/terrain.png --save OUT/w.tvl"
  "frames-4|--seed 5 --frames 12 --threads 4 --select 1 --weather 0 --map-png OUT/map.png --terrain-png OUT/terrain.png"
  "frames-file|--seed 5 --open $world --frames 6 --paused --map-png OUT/map.png --terrain-png OUT/terrain.png"
  "utf8-name|--seed 8 --cycles 5 --save OUT/w\u00f6rld-\u65e5\u672c.tvl --trace OUT/tr\u00e4ce.txt"
  "bad-script|--seed 2 --script $world --cycles 3"
  "wrong-value|--seed 1 --cycles 3x"
  "empty-name|--seed 1 --save="
  "help|--help"
)

passed=0 failed=0
for run in "${runs[@]}"; do
  name=${run%%|*} options=$(printf '%b' "${run#*|}")
  mkdir -p "$out/$name/linux" "$out/$name/windows"
  (cd "$out/$name/linux" && "$linux" ${options//OUT/.} >stdout 2>stderr; echo $? >status)
  (cd "$out/$name/windows" && "$wine_run" "$windows" ${options//OUT/.} >stdout 2>stderr; echo $? >status)
  # Every file the run names must have been written (none for a refused run).
  expected=$(grep -o 'OUT/[^ ]*' <<<"$options" | sed 's|OUT/||' | sort)
  problem=
  [ "$(cat "$out/$name/linux/status")" = 0 ] || [ -z "$expected" ] || problem="the Linux run failed"
  for file in $expected; do
    [ -e "$out/$name/linux/$file" ] || problem="the Linux run wrote no $file"
  done
  # Messages name the program's reasons in the system's words, so they are
  # not compared; but a message on one side needs one on the other.
  [ -s "$out/$name/linux/stderr" ] && [ ! -s "$out/$name/windows/stderr" ] && problem="no message on Windows"
  diff -r -x stderr "$out/$name/linux" "$out/$name/windows" >"$out/$name/diff" || problem="outputs differ"
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL $name: $problem"; head -n 20 "$out/$name/diff"; failed=$((failed + 1))
  fi
done

# The chart: both runners lay it out alike and draw it with their own 2-D
# drawing (cairo, GDI), whose letters and smoothing differ, so the pictures
# are compared by what they show: the same size, the panels' frames on the
# same pixels, and the population curve in its colour (near enough, for
# cairo's smoothed edges) on both.
name=chart
mkdir -p "$out/$name/linux" "$out/$name/windows"
options="--open $source/examples/crowd.tvl --cycles 3000 --threads 4 --stats stats.csv --plot chart.png"
(cd "$out/$name/linux" && "$linux" $options >stdout 2>stderr; echo $? >status)
(cd "$out/$name/windows" && "$wine_run" "$windows" $options >stdout 2>stderr; echo $? >status)
pixel() { convert "$1" -format "%[pixel:p{$2}]" info: 2>/dev/null; }
colour_pixels() {
  convert "$1" -fuzz 8% -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null
}
problem=
for side in linux windows; do
  picture=$out/$name/$side/chart.png
  [ "$(cat "$out/$name/$side/status")" = 0 ] || { problem="the $side run failed"; continue; }
  [ "$(identify -format '%w %h %[channels]' "$picture" 2>/dev/null)" = "960 640 srgb" ] ||
    problem="$side: not a 960 x 640 RGB picture"
  # The upper panel's frame: its left edge, its top edge, the lower panel's bottom edge.
  for at in 84,200 500,60 500,587; do
    [ "$(pixel "$picture" "$at")" = "srgb(38,38,38)" ] || problem="$side: no frame at $at ($(pixel "$picture" "$at"))"
  done
  curve=$(colour_pixels "$picture" '#1F59BF')
  [ "${curve:-0}" -gt 400 ] || problem="$side: no population curve ($curve pixels)"
done
cmp -s "$out/$name/linux/stats.csv" "$out/$name/windows/stats.csv" || problem="the statistics differ"
diff -q "$out/$name/linux/stdout" "$out/$name/windows/stdout" >/dev/null || problem="standard output differs"
if [ -z "$problem" ]; then passed=$((passed + 1)); else echo "FAIL $name: $problem"; failed=$((failed + 1)); fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]

#!/usr/bin/env bash
# Checkpoints cross between the Linux runner and tarvolen-cli.exe under Wine:
# a run cut at a checkpoint made by one and resumed by the other (both ways)
# gives every output of the Linux runner's run made in one go, byte for byte.
#
# usage: checkpoint_cross.sh LINUX_CLI WINE_RUN WINDOWS_CLI SOURCE_DIR OUT_DIR
set -uo pipefail
# The checkpoint's name beyond ASCII is spelt with \u escapes: UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8
linux=$(realpath "$1") wine_run=$(realpath "$2") windows=$(realpath "$3") source=$(realpath "$4") out=$5
rm -rf "$out" && mkdir -p "$out"
outputs="--trace t.txt --stats s.csv --every 50 --save w.tvl --xml w.xml --dump-raw raw"
ck=$(printf '%b' 'ch\u00ebckpoint-\u65e5\u672c.ck')  # a name beyond ASCII, as a user's may be

# name | the world | cycles in all | the cut | threads of the first part, of the second
runs=(
  "seed|--seed 7|1500|1439|1 3"
  "full-world|--seed 1 --open $source/examples/crowd.tvl|300|120|4 1"
  "script|--seed 11 --script $source/examples/grass.tvs|400|200|2 2"
)

cli() {  # cli linux|windows ARGUMENTS...
  local side=$1
  shift
  if [ "$side" = linux ]; then "$linux" "$@"; else "$wine_run" "$windows" "$@"; fi
}

passed=0 failed=0
for run in "${runs[@]}"; do
  IFS='|' read -r name world cycles cut threads <<<"$run"
  read -r first second <<<"$threads"
  mkdir -p "$out/$name/whole"
  (cd "$out/$name/whole" && "$linux" $world $outputs --cycles "$cycles" --threads 2 2>stderr; echo $? >status)
  rm -f "$out/$name/whole/stderr"
  for way in "linux windows" "windows linux"; do
    read -r maker resumer <<<"$way"
    folder=$out/$name/$maker-$resumer
    mkdir -p "$folder"
    (cd "$folder" &&
      cli "$maker" $world $outputs --cycles "$cut" --checkpoint "$ck" --checkpoint-every "$cut" --threads "$first" 2>/dev/null &&
      cli "$resumer" --resume "$ck" $outputs --cycles "$cycles" --threads "$second" 2>stderr; echo $? >status)
    problem=
    [ -s "$folder/$ck" ] || problem="no checkpoint"
    rm -f "$folder/$ck" "$folder/stderr"
    diff -r "$out/$name/whole" "$folder" >"$folder.diff" || problem="outputs differ"
    if [ -z "$problem" ]; then
      passed=$((passed + 1))
    else
      echo "FAIL $name, made by $maker, resumed by $resumer: $problem"; head -n 20 "$folder.diff"
      failed=$((failed + 1))
    fi
  done
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]

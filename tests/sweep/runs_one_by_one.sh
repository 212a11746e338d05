# Sourced by the tests: the table an experiment must have, made from its
# table's own parameter columns by running the runner once for each run,
# one after another, as a user would repeat a run from its line.
#
#   table_by_hand RUNNER EXPERIMENT_FOLDER TABLE OUT
#
# reads the runs' parameters (run, seed, world, script, cycles, every,
# stop_when_extinct) from
# TABLE, makes each run in EXPERIMENT_FOLDER and writes the table they give
# to OUT. The experiments of the tests have no commas or quotes in paths.
table_by_hand() {
    local runner=$1 folder=$2 table=$3 out=$4 work
    work=$(mktemp -d)
    head -n 1 "$table" >"$out"
    tail -n +2 "$table" | cut -d, -f1-7 | uniq | while IFS=, read -r run seed world script cycles every stop; do
        local args=(--threads 1 --quiet --seed "$seed")
        [ "$world" != new ] && args+=(--open "$world")
        [ "$script" != none ] && args+=(--script "$script")
        [ "$stop" = 1 ] && args+=(--stop-when-extinct)
        (cd "$folder" && "$runner" "${args[@]}" --cycles "$cycles" --every "$every" --stats "$work/$run.csv") || true
        tail -n +2 "$work/$run.csv" | sed "s|^|$run,$seed,$world,$script,$cycles,$every,$stop,|" >>"$out"
    done
    rm -rf "$work"
}

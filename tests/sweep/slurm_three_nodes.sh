#!/usr/bin/env bash
# An experiment on a private Slurm of three nodes (three slurmd on loopback
# ports, each in a PID namespace of its own), one of which crashes while
# the array runs: every process of node n2 is killed at once. Slurm finds
# the node down and requeues its tasks on the others; they skip their runs
# that are done, the run that was cut goes on from its last checkpoint (a
# runner without checkpoints makes it again from its seed), and the merged
# table must be the same bytes as the experiment run here and as the runs
# made one by one.
#   slurm_three_nodes.sh SWEEP RUNNER SOURCE_DIR
set -euo pipefail
sweep=$1 runner=$2 source_dir=$3
here=$(dirname "$0")
source "$here/slurm_cluster.sh"
source "$here/runs_one_by_one.sh"
cluster_need
cluster_start 3 2

work=$cluster_base/work
mkdir -p "$work"
cp "$source_dir/examples/grass.tvs" "$work/"
checkpoints=""
"$runner" --help | grep -q -- --checkpoint-every && checkpoints=1
cat >"$work/exp.toml" <<'TOML'
name = "three-nodes"
every = 250
checkpoint_every = 400
[variables]
seed = { first = 1, last = 9 }
script = ["none", "grass.tvs"]
cycles = 2500
[outputs]
save = true
trace = true
TOML

fail() { echo "FAILED: $*" >&2; tail -n 40 "$cluster_base"/log/slurmctld.log >&2 || true; exit 1; }

# 18 runs, two to a task, a CPU each: nine tasks on six CPUs.
read -r array merge < <("$sweep" slurm "$work/exp.toml" --dir "$work/slurm-run" --runs-per-task 2 --runner "$runner")
[ -n "$merge" ] || fail "no job numbers printed"

# The crash comes once a task on n2 has made its first run and is into its
# second (past its first checkpoint, where the runner keeps them).
killed=""
for _ in $(seq 1200); do
    for t in $(squeue -h -j "$array" -t R -w n2 -o '%K' 2>/dev/null); do
        first=$((t * 2 + 1))
        if grep -qs '^done' "$work/slurm-run/runs/$first/status" &&
            grep -qs '^running' "$work/slurm-run/runs/$((first + 1))/status" &&
            { [ -z "$checkpoints" ] || [ -f "$work/slurm-run/runs/$((first + 1))/checkpoint" ]; }; then
            killed=$t
        fi
    done
    [ -n "$killed" ] && break
    sleep 0.1
done
[ -n "$killed" ] || fail "no task of n2 reached its second run"
kill -KILL "$(cluster_node_pid n2)"
echo "node n2 crashed during task $killed"

for _ in $(seq 1200); do
    [ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] && break
    sleep 0.5
done
[ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] && [ -f "$work/slurm-run/table.csv" ] ||
    fail "the merge job did not write the table: $(cat "$work"/slurm-run/slurm/merge-*.out 2>/dev/null)"
grep -q "requeue job JobId=${array}_$killed" "$cluster_base/log/slurmctld.log" ||
    grep -q "Requeuing JobId=${array}_$killed" "$cluster_base/log/slurmctld.log" ||
    fail "task $killed was not requeued"
log="$work/slurm-run/slurm/task-${array}_$killed.out"
grep -q "task $killed: .* 1 made, 1 done before" "$log" || fail "the requeued task did not skip its finished run: $(cat "$log")"
if [ -n "$checkpoints" ]; then
    grep -q "run $((killed * 2 + 2)) done after .*, going on from its checkpoint" "$log" ||
        fail "the cut run did not go on from its checkpoint: $(cat "$log")"
fi
for r in $(seq 18); do [ ! -e "$work/slurm-run/runs/$r/checkpoint" ] || fail "run $r's checkpoint was left"; done

"$sweep" run "$work/exp.toml" --dir "$work/local" --jobs 3 --runner "$runner" 2>/dev/null
"$sweep" collect "$work/exp.toml" --dir "$work/local" 2>/dev/null
table_by_hand "$runner" "$work" "$work/slurm-run/table.csv" "$work/by-hand.csv"
[ "$(wc -l <"$work/by-hand.csv")" -eq $((18 * 11 + 1)) ] || fail "the table has not 11 rows for each of 18 runs"
cmp "$work/slurm-run/table.csv" "$work/local/table.csv" || fail "three nodes and the local runs differ"
cmp "$work/slurm-run/table.csv" "$work/by-hand.csv" || fail "three nodes and the runs one by one differ"
for r in $(seq 18); do
    for f in world.tvl trace.txt; do
        cmp "$work/slurm-run/runs/$r/$f" "$work/local/runs/$r/$f" || fail "run $r's $f differs"
    done
done
echo "three Slurm nodes, n2 crashed in task $killed${checkpoints:+ (its cut run went on from its checkpoint)}: table identical to local and one-by-one runs"

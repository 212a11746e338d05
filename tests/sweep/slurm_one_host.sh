#!/usr/bin/env bash
# An experiment through a private one-host Slurm: 'tarvolen-sweep slurm'
# writes and submits the job array (four tasks of three runs, two CPUs
# each) and the merge job; the merged table must be the same bytes as the
# experiment run here with one and with several jobs, and as the runs made
# one by one with the runner from the table's own lines.
#   slurm_one_host.sh SWEEP RUNNER SOURCE_DIR
set -euo pipefail
sweep=$1 runner=$2 source_dir=$3
here=$(dirname "$0")
source "$here/slurm_cluster.sh"
source "$here/runs_one_by_one.sh"
cluster_need
cluster_start 1 4

work=$cluster_base/work
mkdir -p "$work"
cp "$source_dir/examples/grass.tvs" "$source_dir/examples/crowd.tvl" "$work/"
cat >"$work/exp.toml" <<'TOML'
name = "one-host"
every = 100
[variables]
seed = { first = 3, last = 9, step = 3 }
world = ["new", "crowd.tvl"]
script = ["none", "grass.tvs"]
cycles = 700
[outputs]
save = true
TOML

fail() { echo "FAILED: $*" >&2; tail -n 30 "$cluster_base"/log/slurmctld.log >&2 || true; exit 1; }

# The dry run prints the scripts and submits nothing.
dry=$("$sweep" slurm "$work/exp.toml" --dir "$work/slurm-run" --runs-per-task 3 --cpus-per-task 2 --runner "$runner" --dry-run)
grep -q -- '--dependency=afterok:' <<<"$dry" || fail "the dry run has no merge dependency"
grep -q -- '--threads 1' <<<"$dry" || fail "the dry run does not set --threads"
grep -q -- '#SBATCH --array=0-3$' <<<"$dry" || fail "12 runs, 3 to a task, are not tasks 0-3"
[ ! -e "$work/slurm-run" ] || fail "the dry run made the folder"
[ -z "$(squeue -h)" ] || fail "the dry run submitted a job"

read -r array merge < <("$sweep" slurm "$work/exp.toml" --dir "$work/slurm-run" --runs-per-task 3 --cpus-per-task 2 \
    --runner "$runner")
[ -n "$merge" ] || fail "no job numbers printed"
for _ in $(seq 600); do
    [ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] && break
    sleep 0.5
done
[ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] && [ -f "$work/slurm-run/table.csv" ] ||
    fail "the merge job did not write the table: $(cat "$work"/slurm-run/slurm/merge-*.out 2>/dev/null)"
status=$("$sweep" status "$work/exp.toml" --dir "$work/slurm-run")
grep -q '12 runs: 12 done' <<<"$status" || fail "status says: $status"

"$sweep" run "$work/exp.toml" --dir "$work/local-1" --jobs 1 --runner "$runner" 2>/dev/null
"$sweep" run "$work/exp.toml" --dir "$work/local-5" --jobs 5 --runner "$runner" 2>/dev/null
"$sweep" collect "$work/exp.toml" --dir "$work/local-1" 2>/dev/null
"$sweep" collect "$work/exp.toml" --dir "$work/local-5" 2>/dev/null
table_by_hand "$runner" "$work" "$work/slurm-run/table.csv" "$work/by-hand.csv"
[ "$(wc -l <"$work/by-hand.csv")" -eq $((12 * 8 + 1)) ] || fail "the table has not 8 rows for each of 12 runs"
cmp "$work/slurm-run/table.csv" "$work/local-1/table.csv" || fail "Slurm and --jobs 1 differ"
cmp "$work/slurm-run/table.csv" "$work/local-5/table.csv" || fail "Slurm and --jobs 5 differ"
cmp "$work/slurm-run/table.csv" "$work/by-hand.csv" || fail "Slurm and the runs one by one differ"
for r in $(seq 12); do
    cmp "$work/slurm-run/runs/$r/world.tvl" "$work/local-1/runs/$r/world.tvl" || fail "run $r's world differs"
done
echo "one-host Slurm: array $array, merge $merge: table identical to local and one-by-one runs"

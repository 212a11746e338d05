# A private Slurm cluster on this machine for the tests, sourced by them:
# munge with a key of its own, slurmctld and one or more slurmd, all on
# loopback, every file in one temporary folder. Each daemon is stopped by
# the pid it was started with, whatever happens to the test.
#
#   cluster_start NODES CPUS   NODES slurmd (n1, n2, ...) of CPUS each
#   cluster_node_pid NAME      the pid of that node's slurmd
#   cluster_stop               every daemon, then the folder
#
# Needs root (the daemons run as root, as the job's user) and Debian's
# slurmctld, slurmd, slurm-client and munge; without them the test is
# skipped (status 77).

cluster_pids=()
cluster_base=""

cluster_need() {
    if [ "$(id -u)" -ne 0 ]; then echo "skipped: the private Slurm needs root"; exit 77; fi
    for p in munged mungekey slurmctld slurmd sbatch squeue sinfo scontrol; do
        command -v "$p" >/dev/null || { echo "skipped: $p missing (tools/deps slurm installs Slurm and munge)"; exit 77; }
    done
}

# A free loopback port for each of the arguments' names, as variables.
cluster_free_ports() {
    local name port
    for name in "$@"; do
        while :; do
            port=$((20000 + RANDOM % 30000))
            if ! ss -Hltn "sport = :$port" | grep -q . && [[ " ${cluster_taken:-} " != *" $port "* ]]; then break; fi
        done
        cluster_taken="${cluster_taken:-} $port"
        printf -v "$name" '%s' "$port"
    done
}

cluster_stop() {
    local pid i
    # The nodes first, so that none reports to a controller that is gone;
    # then the controller, then munge.
    for ((i = ${#cluster_pids[@]} - 1; i >= 0; i--)); do
        pid=${cluster_pids[$i]}
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    cluster_pids=()
    if [ -n "$cluster_base" ] && [ -z "${KEEP_CLUSTER:-}" ]; then rm -rf "$cluster_base"; fi
}

cluster_start() {
    local nodes=$1 cpus=$2 host addr
    cluster_base=$(mktemp -d /tmp/tarvolen-slurm.XXXXXX)
    trap cluster_stop EXIT
    trap 'exit 130' INT TERM
    local b=$cluster_base
    mkdir -p "$b/munge" "$b/etc" "$b/state" "$b/spool" "$b/log" "$b/run"
    chmod 711 "$b" "$b/munge"
    mungekey --create --keyfile="$b/munge/munge.key" >/dev/null 2>&1
    munged -F --key-file="$b/munge/munge.key" --socket="$b/munge/munge.socket" \
        --pid-file="$b/munge/munged.pid" --log-file="$b/log/munged.log" --seed-file="$b/munge/munged.seed" \
        >"$b/log/munged.out" 2>&1 &
    cluster_pids+=($!)
    for _ in $(seq 100); do [ -S "$b/munge/munge.socket" ] && break; sleep 0.05; done

    host=$(hostname)
    # The daemons listen on the address of this machine's name, a loopback
    # one (127.0.0.1, or 127.0.1.1 as Debian's installer writes it in
    # /etc/hosts): each is reached there.
    addr=$(getent ahostsv4 "$host" | awk 'NR == 1 { print $1 }')
    [ -n "$addr" ] || addr=127.0.0.1
    cluster_free_ports ctld_port
    export SLURM_CONF=$b/etc/slurm.conf
    cat >"$SLURM_CONF" <<CONF
ClusterName=tarvolentest
SlurmctldHost=localhost($addr)
SlurmctldPort=$ctld_port
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$b/munge/munge.socket,cred_expire=10
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$b/state
SlurmdSpoolDir=$b/spool/%n
SlurmctldPidFile=$b/run/slurmctld.pid
SlurmdPidFile=$b/run/slurmd-%n.pid
SlurmctldLogFile=$b/log/slurmctld.log
SlurmdLogFile=$b/log/slurmd-%n.log
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0,bf_interval=5
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
JobRequeue=1
SlurmdTimeout=10
MinJobAge=600
CONF
    local i
    for ((i = 1; i <= nodes; i++)); do
        cluster_free_ports "node_port"
        echo "NodeName=n$i NodeHostname=$host NodeAddr=$addr Port=$node_port CPUs=$cpus RealMemory=4000 State=UNKNOWN" >>"$SLURM_CONF"
    done
    echo "PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP" >>"$SLURM_CONF"

    slurmctld -D -i -f "$SLURM_CONF" >"$b/log/slurmctld.out" 2>&1 &
    cluster_pids+=($!)
    for ((i = 1; i <= nodes; i++)); do
        cluster_start_node "n$i"
    done
    local idle
    for _ in $(seq 300); do
        # sinfo fails until the controller answers: none idle yet.
        idle=$(sinfo -h -N -t idle -o '%N' 2>/dev/null | sort -u | wc -l) || idle=0
        [ "$idle" -ge "$nodes" ] && return 0
        sleep 0.1
    done
    echo "the private Slurm did not come up; its logs:" >&2
    tail -n 20 "$b"/log/*.log >&2
    return 1
}

# A node's slurmd in a PID namespace of its own, so that killing it (the
# namespace's first process) kills every process of the node at once, as a
# crash of that machine would: its job steps and their runs.
declare -A cluster_node_pids
cluster_start_node() {
    local name=$1 outer inner=""
    unshare --pid --fork --kill-child --mount-proc \
        slurmd -D -f "$SLURM_CONF" -N "$name" >"$cluster_base/log/slurmd-$name.out" 2>&1 &
    outer=$!
    cluster_pids+=("$outer")
    for _ in $(seq 100); do
        inner=$(cat "/proc/$outer/task/$outer/children" 2>/dev/null | tr -d ' ')
        [ -n "$inner" ] && break
        sleep 0.02
    done
    [ -n "$inner" ] || { echo "slurmd $name did not start" >&2; return 1; }
    # Stopped before unshare, which then ends by itself.
    cluster_pids+=("$inner")
    cluster_node_pids[$name]=$inner
}

# The pid of a node's slurmd: the first process of its PID namespace.
cluster_node_pid() { echo "${cluster_node_pids[$1]}"; }

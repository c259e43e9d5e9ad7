#!/usr/bin/env bash
# Runs self-play shards through GNU parallel, in the background: shard k of
# n plays the game indices i < GAMES with i % n == k into PREFIX-k.games
# (its output in PREFIX-k.log), all with the same seed and settings, so that
# the files hold disjoint games.
#
#   selfplay/generate.sh --prefix ~/morrow-data/exact15 --shards 5 --games 200000 \
#       --seed 1 --size 15 --rule exact5 --nodes 40000 --openings openings/15x15.txt
#   selfplay/generate.sh --prefix ~/morrow-data/exact15                  # resume
#   selfplay/generate.sh --prefix ~/morrow-data/exact15 --games 400000   # resume and extend
#   selfplay/generate.sh status --prefix ~/morrow-data/exact15           # what each shard has done
#   selfplay/generate.sh stop --prefix ~/morrow-data/exact15             # stop every shard
#
# The settings of the first start are kept in PREFIX.settings; a later start
# with the prefix alone resumes with them (each shard continues its file
# after its last whole game, and a finished shard ends at once), and one
# that names other game settings is refused, since a file holds the games
# of one set of settings. --rule takes freestyle, exact5, renju or caro (or
# INFO RULE 0, 1, 4, 8). --bin names the program (default: the one of the first
# start, else the build beside this script: a game depends on the engine
# build too); words after -- go to it as they are.
#
# The shards are the jobs of one GNU parallel (its process id in PREFIX.pid,
# its job log in PREFIX.joblog, its own messages in PREFIX.runner.log; each
# shard's host and process id in PREFIX-k.pid): --jobs N runs N shards at
# once (default: all of them on this machine; with other hosts, parallel's
# default of one per core on each), and --sshlogin LOGIN (repeatable) or
# --sshloginfile FILE run them on other hosts over ssh, as parallel's options
# of the same names do (":" is this machine). The hosts must see the
# program, the openings and the prefix's folder at the same paths (a shared
# folder). The runner options of the last start are kept too. A start is
# refused while the prefix's runner or a shard on this machine still runs;
# stop ends the runner and every shard, on this machine and on the others.
set -euo pipefail

usage() {  # usage [STATUS]
    sed -n '2,33p' "$0" | sed 's/^# \{0,1\}//'
    exit "${1:-2}"
}

command=start
case "${1:-}" in
    start | status | stop) command=$1; shift ;;
esac

prefix="" bin="" games="" jobs=""
declare -A given=()
extra=() hosts=() hosts_given=0
while (($#)); do
    case "$1" in
        --prefix) prefix="${2:?}"; shift 2 ;;
        --bin) bin="${2:?}"; shift 2 ;;
        --games) games="${2:?}"; shift 2 ;;
        --jobs) jobs="${2:?}"; shift 2 ;;
        --sshlogin | --sshloginfile) hosts+=("$1" "${2:?}"); hosts_given=1; shift 2 ;;
        --shards | --seed | --size | --rule | --nodes | --openings) given["${1#--}"]="${2:?}"; shift 2 ;;
        --) shift; extra=("$@"); break ;;
        --help | -h) usage 0 ;;
        *) usage ;;
    esac
done
[[ -n "$prefix" ]] || usage
# The prefix as an absolute path, as the runner's and the shards' command
# lines hold it.
[[ "$command" != start ]] || mkdir -p "$(dirname "$prefix")"
if ! folder="$(cd "$(dirname "$prefix")" 2> /dev/null && pwd)"; then
    echo "generate: no folder $(dirname "$prefix")" >&2
    exit 2
fi
prefix="$folder/$(basename "$prefix")"
settings_file="$prefix.settings"
pid_file="$prefix.pid"

# Whether process $1 on this machine runs with $2 in its command line.
runs_with() {
    kill -0 "$1" 2> /dev/null && tr '\0' ' ' < "/proc/$1/cmdline" 2> /dev/null | grep -qF -- "$2"
}

# The prefix's GNU parallel, when it still runs.
runner_pid() {
    [[ -f "$pid_file" ]] || return 1
    local pid
    pid="$(cat "$pid_file")"
    runs_with "$pid" "$prefix.joblog" || return 1
    echo "$pid"
}

# Every shard's last start, "k pid sshlogin" a line (":" for this machine):
# PREFIX-k.pid holds "sshlogin pid", or the pid alone when an earlier
# version of this script started the shard as a process of its own.
shard_starts() {
    local file k words
    for file in "$prefix"-*.pid; do
        [[ -f "$file" ]] || continue
        k="${file#"$prefix"-}"
        k="${k%.pid}"
        read -r -a words < "$file" || true
        ((${#words[@]})) || continue
        if ((${#words[@]} == 1)); then
            echo "$k ${words[0]} :"
        else
            echo "$k ${words[-1]} ${words[*]:0:${#words[@]}-1}"
        fi
    done
}

# Shards still running on this machine, "k pid" a line.
local_shards() {
    local k pid login
    while read -r k pid login; do
        [[ "$login" == : ]] && runs_with "$pid" "$(basename "$prefix")-$k.games" && echo "$k $pid"
    done < <(shard_starts)
    return 0
}

if [[ "$command" == status ]]; then
    [[ -f "$settings_file" ]] || { echo "generate: no run with prefix $prefix ($settings_file is missing)" >&2; exit 2; }
    if pid="$(runner_pid)"; then
        echo "running: GNU parallel, process $pid, since $(ps -o lstart= -p "$pid")"
    else
        echo "the runner is not running"
    fi
    declare -A where=()
    while read -r k pid login; do
        if [[ "$login" != : ]]; then
            where[$k]="started on $login as process $pid"
        elif runs_with "$pid" "$(basename "$prefix")-$k.games"; then
            where[$k]="running here as process $pid"
        else
            where[$k]="not running"
        fi
    done < <(shard_starts)
    done_games=0 all_games=0
    for log in "$prefix"-*.log; do
        [[ -f "$log" ]] || continue
        k="${log#"$prefix"-}"
        k="${k%.log}"
        # The last progress line since the shard's last start; without one,
        # the log's last line (the start, or why the program refused).
        line="$(awk '/ start: / { line = "" } /^selfplay: .* games \(/ { line = $0 } END { print line }' "$log")"
        echo "shard $k (${where[$k]:-not started}): ${line:-$(tail -n 1 "$log")}"
        if [[ "$line" =~ :\ ([0-9]+)\ of\ ([0-9]+)\ games ]]; then
            done_games=$((done_games + BASH_REMATCH[1]))
            all_games=$((all_games + BASH_REMATCH[2]))
        fi
    done
    echo "games in the shards' last progress lines: $done_games of $all_games"
    if [[ -f "$prefix.joblog" ]]; then
        # Columns: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command.
        awk -F'\t' 'NR > 1 { ended++; if ($7 != 0 || $8 != 0) failed++ }
                    END { printf "%d shards ended since the last start, %d with an error or a signal", ended, failed }' \
            "$prefix.joblog"
        echo " ($prefix.joblog)"
    fi
    exit 0
fi

if [[ "$command" == stop ]]; then
    stopped=0
    if pid="$(runner_pid)"; then
        kill -TERM "$pid"
        for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.2; done
        kill -0 "$pid" 2> /dev/null && kill -KILL "$pid"
        echo "stopped GNU parallel (process $pid)"
        stopped=1
    fi
    # The runner ends the shards it runs here; a shard's process is ended by
    # its id all the same (one of an earlier start too), and on another
    # host through parallel's own login, when it is still that shard.
    while read -r k pid login; do
        games_file="$(basename "$prefix")-$k.games"
        if [[ "$login" == : ]]; then
            runs_with "$pid" "$games_file" || continue
            kill -TERM "$pid"
            echo "stopped shard $k (process $pid)"
        else
            parallel --nonall --sshlogin "$login" \
                "grep -qF -- $(printf %q "$games_file") /proc/$pid/cmdline 2> /dev/null && kill -TERM $pid" &&
                echo "stopped shard $k (process $pid on $login)"
        fi
        stopped=1
    done < <(shard_starts)
    ((stopped)) || echo "generate: nothing of $prefix runs"
    exit 0
fi

if pid="$(runner_pid)"; then
    echo "generate: $prefix still runs (GNU parallel, process $pid); stop it first: $0 stop --prefix $prefix" >&2
    exit 2
fi
if [[ -n "$(local_shards)" ]]; then
    echo "generate: shards of $prefix still run:" >&2
    local_shards | sed 's/^\([0-9]*\) \(.*\)/  shard \1: process \2/' >&2
    echo "stop them first: $0 stop --prefix $prefix" >&2
    exit 2
fi
if [[ -n "${given[openings]:-}" ]]; then
    given[openings]="$(cd "$(dirname "${given[openings]}")" && pwd)/$(basename "${given[openings]}")"
fi
# Rules by name or number compare as the INFO RULE number.
if [[ -n "${given[rule]:-}" ]]; then
    case "${given[rule],,}" in
        freestyle) given[rule]=0 ;;
        exact5) given[rule]=1 ;;
        renju) given[rule]=4 ;;
        caro) given[rule]=8 ;;
    esac
fi

# The saved settings are the defaults; a different game setting is refused.
declare -A saved=([shards]=1 [seed]=1 [size]=15 [rule]=1 [nodes]=40000 [openings]="")
saved_games="" saved_bin="" saved_jobs="" saved_extra=() saved_hosts=()
if [[ -f "$settings_file" ]]; then
    # shellcheck source=/dev/null
    source "$settings_file"
    for key in "${!given[@]}"; do
        if [[ "${given[$key]}" != "${saved[$key]}" ]]; then
            echo "generate: $prefix was started with --$key ${saved[$key]}, not ${given[$key]}" >&2
            exit 2
        fi
    done
    if ((${#extra[@]})) && [[ "${extra[*]}" != "${saved_extra[*]}" ]]; then
        echo "generate: $prefix was started with -- ${saved_extra[*]}" >&2
        exit 2
    fi
    extra=("${saved_extra[@]}")
    [[ -n "$games" ]] || games="$saved_games"
    [[ -n "$bin" ]] || bin="$saved_bin"
    [[ -n "$jobs" ]] || jobs="$saved_jobs"
    ((hosts_given)) || hosts=("${saved_hosts[@]}")
else
    for key in "${!given[@]}"; do saved[$key]="${given[$key]}"; done
fi
[[ -n "$games" ]] || { echo "generate: --games is needed" >&2; exit 2; }
[[ -n "$bin" ]] || bin="$(cd "$(dirname "$0")/.." && pwd)/build/selfplay/morrow-selfplay"
[[ -x "$bin" ]] || { echo "generate: no program at $bin (build it, or name it with --bin)" >&2; exit 2; }
command -v parallel > /dev/null || { echo "generate: GNU parallel is missing (tools/install-missing.sh selfplay)" >&2; exit 2; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
{
    declare -p saved
    echo "saved_games=$(printf %q "$games")"
    echo "saved_bin=$(printf %q "$bin")"
    echo "saved_jobs=$(printf %q "$jobs")"
    declare -p extra | sed 's/^declare -a extra=/saved_extra=/'
    declare -p hosts | sed 's/^declare -a hosts=/saved_hosts=/'
} > "$settings_file"

shards="${saved[shards]}"
options=(--seed "${saved[seed]}" --size "${saved[size]}" --rule "${saved[rule]}" --nodes "${saved[nodes]}")
[[ -z "${saved[openings]}" ]] || options+=(--openings "${saved[openings]}")
options+=("${extra[@]}")

# One job a shard: it notes where it runs, then the program takes its
# process (exec), so that the signals that end a job reach the program, and
# plays the indices below the game count that fall to the shard.
job_list="$prefix.jobs"
for ((k = 0; k < shards; ++k)); do
    shard_games=$(((games - k + shards - 1) / shards))
    shard=("$bin" --output "$prefix-$k.games" --games "$shard_games" --shard "$k/$shards" "${options[@]}")
    echo "$(date '+%F %T') start: ${shard[*]}" >> "$prefix-$k.log"
    # shellcheck disable=SC2016 # the job's shell expands them, where it runs
    printf 'echo "${PARALLEL_SSHLOGIN:-:} $$" > %q; exec ' "$prefix-$k.pid"
    printf '%q ' "${shard[@]}"
    printf '>> %q 2>&1\n' "$prefix-$k.log"
done > "$job_list"

runner=(parallel --joblog "$prefix.joblog")
if [[ -n "$jobs" ]]; then
    runner+=(--jobs "$jobs")
elif ((${#hosts[@]} == 0)); then
    runner+=(--jobs "$shards")
fi
runner+=("${hosts[@]}")
# A session of its own, so that the runner outlives this script and the
# terminal it ran in.
nohup setsid "${runner[@]}" < "$job_list" >> "$prefix.runner.log" 2>&1 &
echo $! > "$pid_file"
echo "started $shards shards of $games games through GNU parallel (process $!: ${runner[*]})"
echo "progress: $0 status --prefix $prefix"

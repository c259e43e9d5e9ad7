#!/usr/bin/env bash
# Starts self-play shards in the background: shard k of n plays the game
# indices i < GAMES with i % n == k into PREFIX-k.games (log PREFIX-k.log,
# process id PREFIX-k.pid), all with the same seed and settings, so that the
# files hold disjoint games.
#
#   selfplay/generate.sh --prefix ~/morrow-data/exact15 --shards 5 --games 200000 \
#       --seed 1 --size 15 --rule 1 --nodes 40000 --openings openings/15x15.txt
#   selfplay/generate.sh --prefix ~/morrow-data/exact15                  # resume
#   selfplay/generate.sh --prefix ~/morrow-data/exact15 --games 400000   # resume and extend
#
# The settings of the first start are kept in PREFIX.settings; a later start
# with the prefix alone resumes with them (each shard continues its file
# after its last whole game), and one that names other game settings is
# refused, since a file holds the games of one set of settings. A shard
# whose process still runs is left alone. --bin names the program (default:
# the one of the first start, else the build beside this script: a game
# depends on the engine build too); words after -- go to it as they are.
set -euo pipefail

usage() {
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}

prefix="" bin="" games=""
declare -A given=()
extra=()
while (($#)); do
    case "$1" in
        --prefix) prefix="${2:?}"; shift 2 ;;
        --bin) bin="${2:?}"; shift 2 ;;
        --games) games="${2:?}"; shift 2 ;;
        --shards | --seed | --size | --rule | --nodes | --openings) given["${1#--}"]="${2:?}"; shift 2 ;;
        --) shift; extra=("$@"); break ;;
        *) usage ;;
    esac
done
[[ -n "$prefix" ]] || usage
if [[ -n "${given[openings]:-}" ]]; then
    given[openings]="$(cd "$(dirname "${given[openings]}")" && pwd)/$(basename "${given[openings]}")"
fi

# The saved settings are the defaults; a different game setting is refused.
declare -A saved=([shards]=1 [seed]=1 [size]=15 [rule]=1 [nodes]=40000 [openings]="")
saved_games="" saved_bin="" saved_extra=()
settings_file="$prefix.settings"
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
else
    for key in "${!given[@]}"; do saved[$key]="${given[$key]}"; done
fi
[[ -n "$games" ]] || { echo "generate: --games is needed" >&2; exit 2; }
[[ -n "$bin" ]] || bin="$(cd "$(dirname "$0")/.." && pwd)/build/selfplay/morrow-selfplay"
[[ -x "$bin" ]] || { echo "generate: no program at $bin (build it, or name it with --bin)" >&2; exit 2; }
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
mkdir -p "$(dirname "$prefix")"
{
    declare -p saved
    echo "saved_games=$(printf %q "$games")"
    echo "saved_bin=$(printf %q "$bin")"
    declare -p extra | sed 's/^declare -a extra=/saved_extra=/'
} > "$settings_file"

shards="${saved[shards]}"
options=(--seed "${saved[seed]}" --size "${saved[size]}" --rule "${saved[rule]}" --nodes "${saved[nodes]}")
[[ -z "${saved[openings]}" ]] || options+=(--openings "${saved[openings]}")
options+=("${extra[@]}")

for ((k = 0; k < shards; ++k)); do
    output="$prefix-$k.games"
    pid_file="$prefix-$k.pid"
    if [[ -f "$pid_file" ]]; then
        pid="$(cat "$pid_file")"
        if kill -0 "$pid" 2> /dev/null && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -qF -- "$output"; then
            echo "shard $k: still running (process $pid)"
            continue
        fi
    fi
    # The indices below the game count that fall to this shard.
    shard_games=$(((games - k + shards - 1) / shards))
    command=("$bin" --output "$output" --games "$shard_games" --shard "$k/$shards" "${options[@]}")
    echo "$(date '+%F %T') start: ${command[*]}" >> "$prefix-$k.log"
    nohup "${command[@]}" >> "$prefix-$k.log" 2>&1 < /dev/null &
    echo $! > "$pid_file"
    echo "shard $k: process $! -> $output ($shard_games games)"
done

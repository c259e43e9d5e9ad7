#!/usr/bin/env bash
# Talks to two builds of the engine through their standard streams the way a
# board manager does (CR LF line ends) and checks:
#  - the replies that do not depend on timing are byte-identical between the
#    reference build and the build under test;
#  - the build under test plays a whole game against itself at 1 s per move,
#    every move legal and none later than the allowance;
#  - a position database the build under test writes from its searches (at a
#    mixed-case path) is read back by a second run and answers a query.
# Usage: protocol_exchange.sh 'REFERENCE ENGINE COMMAND' 'ENGINE COMMAND UNDER TEST'
# e.g.   protocol_exchange.sh "$PWD/build/pbrain-morrow" "wine $PWD/build-windows/pbrain-morrow.exe"
# Each engine runs in a folder of its own, so give the programs as absolute paths.
set -euo pipefail

reference=$1
tested=$2
moves_per_side=${MORROW_EXCHANGE_MOVES:-20}
turn_ms=1000
# The time from the command to the move, allowing for the pipes and a loaded
# machine; the engine itself aims well inside turn_ms.
late_ms=$((turn_ms + 1000))
reply_timeout_s=30

work=$(mktemp -d)
engines=()
# Engines still running when the script stops (a failed check) are ended.
cleanup() {
    local pid
    for pid in "${engines[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "protocol exchange: $*" >&2; exit 1; }

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# start NAME COMMAND: runs the engine as a coprocess with fds NAME_in / NAME_out.
start() {
    local name=$1 command=$2
    local dir="$work/$name"
    mkdir -p "$dir"
    mkfifo "$dir/in" "$dir/out"
    (cd "$dir" && exec $command <in >out) &
    eval "${name}_pid=$!"
    engines+=("$!")
    exec {fd_in}>"$dir/in"
    exec {fd_out}<"$dir/out"
    eval "${name}_in=$fd_in ${name}_out=$fd_out"
}

send() {
    local name=$1 line=$2 fd
    fd=${name}_in
    printf '%s\r\n' "$line" >&"${!fd}"
}

# reply NAME: the next line that is not an information line, raw (a stray CR
# stays in it); fails after reply_timeout_s.
reply() {
    local name=$1 fd line
    fd=${name}_out
    while IFS= read -r -t "$reply_timeout_s" -u "${!fd}" line; do
        [[ $line == MESSAGE* ]] || { printf '%s' "$line"; return 0; }
    done
    fail "$name: no reply within ${reply_timeout_s} s"
}

finish() {
    local name=$1 pid
    pid=${name}_pid
    send "$name" END
    wait "${!pid}" || fail "$name: exit status $? after END"
}

# ---------------------------------------------------------------- fixed replies
# Commands whose answers do not depend on timing, the move included: the
# engine has four in a row with one end blocked and completes its five.
fixed_exchange() {
    local name=$1 out=$2
    start "$name" "$3"
    {
        send "$name" ABOUT; reply "$name"; echo
        send "$name" "START 4"; reply "$name"; echo
        send "$name" "START 15"; reply "$name"; echo
        send "$name" "FROBNICATE 1"; reply "$name"; echo
        send "$name" "PLAY 99,1"; reply "$name"; echo
        send "$name" "INFO TIMEOUT_TURN $turn_ms"
        send "$name" "INFO TIME_LEFT 1000000"
        send "$name" "START 15"; reply "$name"; echo
        send "$name" BOARD
        for stone in 3,7,1 4,7,1 5,7,1 6,7,1 2,7,2 9,9,2 10,3,2 12,12,2; do send "$name" "$stone"; done
        send "$name" DONE; reply "$name"; echo
    } >"$out"
    finish "$name"
}

fixed_exchange reference "$work/reference.txt" "$reference"
fixed_exchange tested "$work/tested.txt" "$tested"
if ! cmp -s "$work/reference.txt" "$work/tested.txt"; then
    echo "--- reference"; od -c "$work/reference.txt"
    echo "--- under test"; od -c "$work/tested.txt"
    fail "replies differ"
fi
grep -q '^7,7$' "$work/tested.txt" || fail "the five was not completed: $(tail -1 "$work/tested.txt")"

# ---------------------------------------------------------------- a whole game
declare -A taken
played=()
# timed_move NAME COMMAND: sends the command, reads the move, checks its time
# and that it lands on an empty square; the move is left in $move.
timed_move() {
    local name=$1 command=$2 started elapsed
    started=$(now_ms)
    send "$name" "$command"
    move=$(reply "$name")
    elapsed=$(($(now_ms) - started))
    [[ $move =~ ^([0-9]+),([0-9]+)$ ]] || fail "$name: '$move' is not a move (after $command)"
    ((BASH_REMATCH[1] < 15 && BASH_REMATCH[2] < 15)) || fail "$name: $move is off the board"
    [[ -z ${taken[$move]:-} ]] || fail "$name: $move is taken"
    ((elapsed <= late_ms)) || fail "$name: $move came after $elapsed ms"
    taken[$move]=1
    played+=("$move")
    echo "$name $move ${elapsed} ms"
}

start black "$tested"
start white "$tested"
for name in black white; do
    send "$name" "START 15"; [[ $(reply "$name") == OK ]] || fail "$name: START refused"
    send "$name" "INFO TIMEOUT_TURN $turn_ms"
    send "$name" "INFO TIMEOUT_MATCH 1000000"
    send "$name" "INFO TIME_LEFT 1000000"
done
timed_move black BEGIN
for ((i = 1; i < moves_per_side; ++i)); do
    timed_move white "TURN $move"
    timed_move black "TURN $move"
done
timed_move white "TURN $move"
finish black
finish white

# The opening of that game sent whole with BOARD, the engine to move as
# black, gets a move on an empty square.
start board "$tested"
send board "START 15"; reply board >/dev/null
send board "INFO TIMEOUT_TURN $turn_ms"
send board "INFO TIME_LEFT 1000000"
send board BOARD
opening=$((${#played[@]} < 10 ? ${#played[@]} : 10))
unset taken
declare -A taken
for ((i = 0; i < opening; ++i)); do
    send board "${played[i]},$((1 + i % 2))"
    taken[${played[i]}]=1
done
timed_move board DONE
finish board
# ---------------------------------------------------------------- database
# One run searches a position with the database in use and writes it back at
# END; a second run attaches the same file and asks for the stored results of
# the candidates of that position.
database_stones=(7,7,1 7,8,2 8,8,1 6,6,2)
start recorder "$tested"
send recorder "YXSETDATABASE"
send recorder "../Saved Games.db"
send recorder "INFO USEDATABASE 1"
send recorder "START 15"; reply recorder >/dev/null
send recorder "INFO TIMEOUT_TURN $turn_ms"
send recorder "INFO TIME_LEFT 1000000"
send recorder BOARD
for stone in "${database_stones[@]}"; do send recorder "$stone"; done
send recorder DONE; reply recorder >/dev/null
finish recorder
[[ -s "$work/Saved Games.db" ]] || fail "no database file written at the mixed-case path"

start reader "$tested"
send reader "YXSETDATABASE"
send reader "../Saved Games.db"
send reader "INFO USEDATABASE 1"
send reader "START 15"; reply reader >/dev/null
send reader YXBOARD
for stone in "${database_stones[@]}"; do send reader "$stone"; done
send reader DONE
send reader YXQUERYDATABASEALL
for stone in "${database_stones[@]}"; do send reader "${stone%,*}"; done
send reader DONE
stored=0
while IFS= read -r -t "$reply_timeout_s" -u "$reader_out" line; do
    [[ $line == $'MESSAGE DATABASE DONE\r' || $line == 'MESSAGE DATABASE DONE' ]] && break
    [[ $line =~ ^MESSAGE\ DATABASE\ [0-9]+\ [0-9]+\ [0-9]+\ -?[0-9]+\ [0-9]+$ ]] && ((++stored))
done
((stored > 0)) || fail "the database read back holds no result for the searched position"
finish reader

echo "protocol exchange: replies identical, $((2 * moves_per_side + 1)) moves in time, $stored stored results read back"

#!/usr/bin/env bash
# The checks of the engine's structure:
#   1. no file of src/ includes one from a higher layer. The layers, lowest
#      first; a file may include its own layer and any below it. The
#      platform's two halves (linux, windows) are one layer.
#   2. nothing outside src/search names the search's threads or the
#      transposition table: everything above the search searches through
#      the SearchEngine.
#   3. given a build directory (tools/check-layers.sh build), no object of
#      src/board, src/engine or src/search keeps mutable process-wide data:
#      its compiled objects hold no writable data beside the few read-only
#      tables built once at start-up listed below.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0

# --- 1. Includes point down ---
layers=(platform board engine search database protocol bench app)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

includesFailed=0
while IFS= read -r file; do
    own=${file#src/}
    own=${own%%/*}
    own_rank=$(rank "$own")
    while IFS= read -r included; do
        # A name without a folder is a header the build generates (build_info.h).
        [[ $included == */* ]] || continue
        target=${included%%/*}
        target_rank=$(rank "$target")
        if [ "$target_rank" -lt 0 ] || [ "$target_rank" -gt "$own_rank" ]; then
            echo "$file includes $included: $target is not below $own"
            includesFailed=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cpp' | sort)
[ "$includesFailed" -eq 0 ] && echo "layers: every include of src/ points down"
failed=$((failed | includesFailed))

# --- 2. Only the search names its threads and its table ---
# Where they are made and measured: the search itself, the table's own files
# (it lives in the engine layer), the search's tests and their driver, and
# the table's test and benchmark.
machinery='ThreadPool|SearchThread|TranspositionTable|thread_pool\.h|transposition_table\.h'
allowed='^(src/search/|src/engine/transposition_table\.|tests/search/|tests/support/search_(driver|fixture)\.h|tests/engine/transposition_table_test\.cpp|benchmarks/transposition_table\.cpp)'
named=$(git ls-files '*.h' '*.cpp' | grep -Ev "$allowed" | xargs grep -nwE "$machinery" || true)
if [ -n "$named" ]; then
    echo "$named"
    echo "layers: the lines above name the search's threads or its table outside src/search"
    failed=1
else
    echo "layers: nothing outside src/search names the search's threads or the transposition table"
fi

# --- 3. No mutable process-wide data in board, engine and search ---
build=${1:-}
if [ -n "$build" ]; then
    # Writable data the compiler makes for every object (the personality
    # routine's reference, the guards of function-local statics), and the
    # read-only tables built once at start-up, which are set once and then
    # only read.
    expected='^(DW\.ref\.__gxx_personality_v0|guard variable for .*)$'
    startupTables='^(morrow::detail::cellClassTable|morrow::\(anonymous namespace\)::boardTables\(\)::tables|morrow::builtInNetwork\(\)::weights)$'
    globalsFailed=0
    while IFS= read -r source; do
        object="$build/CMakeFiles/morrow_core.dir/$source.o"
        if [ ! -f "$object" ]; then
            echo "layers: $object is missing; build $build first"
            globalsFailed=1
            continue
        fi
        # Objects in sections written at run time: .data and .bss, but not
        # .data.rel.ro, which is read-only once relocated.
        while IFS= read -r name; do
            [[ $name =~ $expected || $name =~ $startupTables ]] && continue
            echo "$source keeps the writable process-wide object $name"
            globalsFailed=1
        done < <(nm -C --defined-only -f sysv "$object" |
                 awk -F'|' '{ section = $7; gsub(/ /, "", section); name = $1; sub(/ +$/, "", name);
                              if (section ~ /^\.(data|bss)/ && section !~ /^\.data\.rel\.ro/) print name }')
    done < <(git ls-files 'src/board/*.cpp' 'src/engine/*.cpp' 'src/search/*.cpp')
    [ "$globalsFailed" -eq 0 ] &&
        echo "layers: board, engine and search keep no mutable process-wide data beside their start-up tables"
    failed=$((failed | globalsFailed))
fi

exit "$failed"

#!/usr/bin/env bash
# Fails when a file of the engine includes one from a higher layer. The
# layers of src/, lowest first; a file may include its own layer and any
# below it. The platform's two halves (linux, windows) are one layer.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform board engine search database protocol bench app)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

failed=0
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
            failed=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

[ "$failed" -eq 0 ] && echo "layers: every include of src/ points down"
exit "$failed"

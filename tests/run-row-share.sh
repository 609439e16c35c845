#!/usr/bin/env bash
# Runs one share of a Qt Test program's rows, so that a long program runs as several
# CTest entries side by side.
#
# The rows are what the program itself lists (-datatags): each data row of a test
# function as "function:tag", a function without rows as "function". Given function
# names, only their rows count; after --except, the rows of every other function. The
# rows are dealt out to <count> shares in turn, in the order of their names, so that the
# shares agree on who runs what even when the program lists its rows in another order
# in each process; share <index> (1 to <count>) runs the rows dealt to it in one
# process, in the order the program lists them. Every row falls in exactly one share,
# rows added later included. The run must report a result for each row it was given
# (and for initTestCase and cleanupTestCase): a row that Qt Test did not run fails the
# share. The program's exit code is the share's.
#
# Usage: run-row-share.sh <index> <count> <program> [[--except] <function>...]
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 <index> <count> <program> [[--except] <function>...]" >&2
    exit 2
fi
index=$1 count=$2 program=$3
shift 3
if ! [[ $count =~ ^[1-9][0-9]*$ && $index =~ ^[1-9][0-9]*$ ]] || [ "$index" -gt "$count" ]; then
    echo "$0: share $index of $count: the index must be 1 to the count" >&2
    exit 2
fi
except=false
if [ "${1:-}" = "--except" ]; then
    except=true
    shift
    if [ $# -eq 0 ]; then
        echo "$0: --except names no test function" >&2
        exit 2
    fi
fi
# The functions named, each with whether the program has it.
declare -A named=()
for function in "$@"; do
    if ! [[ $function =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
        echo "$0: '$function' is not the name of a test function" >&2
        exit 2
    fi
    named[$function]=0
done

# Qt Test ends the program at once after the listing, before anything is cleaned up:
# the leak check is left out of this run, or its report would cut the listing short.
listing=$(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$program" -datatags) || {
    echo "$0: $program -datatags failed" >&2
    exit 1
}

# "<class> <function> <tag>" or "<class> <function>": class and function names hold no
# blanks, the tag is the rest of the line.
rows=()
declare -A seen=()
class=""
while IFS= read -r line; do
    [ -n "$line" ] || continue
    [ -n "$class" ] || class=${line%% *}
    rest=${line#"$class "}
    if [ "$rest" = "$line" ] || [ -z "$rest" ]; then
        echo "$0: unexpected line in the row listing of $program: '$line'" >&2
        exit 1
    fi
    function=${rest%% *}
    if [ "$function" = "$rest" ]; then
        row=$function
    else
        tag=${rest#"$function "}
        if [ -z "$tag" ] || [[ $tag == __global__* || $tag == *" __global__ "* ]]; then
            echo "$0: $function has a row that cannot be named on the command line: '$tag'" >&2
            exit 1
        fi
        row="$function:$tag"
    fi
    if [ -n "${named[$function]+x}" ]; then
        named[$function]=1
        [ "$except" = false ] || continue
    elif [ ${#named[@]} -gt 0 ] && [ "$except" = false ]; then
        continue
    fi
    # A row named on the command line runs every row of that name.
    if [ -n "${seen[$row]+x}" ]; then
        echo "$0: the row '$row' is listed twice; give the rows distinct tags" >&2
        exit 1
    fi
    seen[$row]=1
    rows+=("$row")
done <<<"$listing"

for function in "${!named[@]}"; do
    if [ "${named[$function]}" -eq 0 ]; then
        echo "$0: $program has no test function $function" >&2
        exit 1
    fi
done
if [ ${#rows[@]} -eq 0 ]; then
    echo "$0: $program lists no rows to run" >&2
    exit 1
fi

# The rows of this share: every count-th name in byte order, starting at the index-th.
declare -A dealt=()
position=0
while IFS= read -r -d '' row; do
    [ $((position % count)) -eq $((index - 1)) ] && dealt[$row]=1
    position=$((position + 1))
done < <(printf '%s\0' "${rows[@]}" | LC_ALL=C sort -z)
mine=()
for row in "${rows[@]}"; do
    [ -z "${dealt[$row]+x}" ] || mine+=("$row")
done
which=""
if [ $# -gt 0 ]; then
    which=" ($([ "$except" = false ] || echo "all but ")$*)"
fi
echo "share $index of $count: ${#mine[@]} of the ${#rows[@]} rows of $(basename "$program")$which"
if [ ${#mine[@]} -eq 0 ]; then
    exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$program" "${mine[@]}" -o -,txt -o "$log",txt || status=$?
[ $status -eq 0 ] || exit $status

# "Totals: <p> passed, <f> failed, <s> skipped, <b> blacklisted, <t>ms"
totals=$(grep -E '^Totals: ' "$log" | tail -n 1 || true)
if ! [[ $totals =~ ^Totals:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed,\ ([0-9]+)\ skipped,\ ([0-9]+)\ blacklisted ]]; then
    echo "$0: share $index of $count: no totals in the output of $program" >&2
    exit 1
fi
results=$((BASH_REMATCH[1] + BASH_REMATCH[2] + BASH_REMATCH[3] + BASH_REMATCH[4]))
expected=$((${#mine[@]} + 2))
if [ "$results" -ne "$expected" ]; then
    echo "$0: share $index of $count ran ${#mine[@]} rows but reports $results results, not $expected ('$totals')" >&2
    exit 1
fi

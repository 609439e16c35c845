#!/usr/bin/env bash
# Runs the whole test suite twice in the sanitizer build, as a small or busy CI machine
# would: first on two cores only (taskset -c 0,1), then on all cores while a load
# generator (stress-ng) keeps every core busy. Builds the tree first, like
# scripts/run-tests.sh. Prints the wall time of each run and its slowest tests; exits
# non-zero when either run fails. For developers: CI runs scripts/run-tests.sh only.
# Usage: bash scripts/stress-tests.sh [build-directory]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-tests"}
build=$(mkdir -p "$build" && cd "$build" && pwd)

bash "$here/scripts/install-deps.sh"
# taskset comes with util-linux, which every Debian system has.
if ! command -v stress-ng >/dev/null 2>&1; then
    echo "Installing: stress-ng"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends stress-ng
fi

cores=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DALARMSCREEN_SANITIZE=ON -DALARMSCREEN_TESTS=ON
cmake --build "$build" --parallel "$cores"

logs="$build/stress-logs"
mkdir -p "$logs"

load_pid=""
stop_load() {
    if [ -n "$load_pid" ]; then
        kill "$load_pid" 2>/dev/null || true
        wait "$load_pid" 2>/dev/null || true
        load_pid=""
    fi
}
trap stop_load EXIT

# The number of worker processes of the load generator: the processes whose parent is
# the generator the script started, read from /proc (no procps needed).
load_workers() {
    local count=0 stat rest stat_file
    for stat_file in /proc/[0-9]*/stat; do
        # read is a builtin: no process per entry, and an ended process is skipped.
        read -r stat 2>/dev/null <"$stat_file" || continue
        # "<pid> (<name>) <state> <parent> ...": the name may hold blanks and parentheses.
        rest=${stat##*) }
        set -- $rest
        [ "${2:-}" = "$load_pid" ] && count=$((count + 1))
    done
    echo "$count"
}

# Whether the load generator runs: the process the script started is alive and has
# started its workers, and is still alive a moment later (waits up to 10 s for the
# workers).
load_running() {
    local tries=0
    while [ $tries -lt 100 ]; do
        kill -0 "$load_pid" 2>/dev/null || return 1
        if [ "$(load_workers)" -gt 0 ]; then
            sleep 0.5
            kill -0 "$load_pid" 2>/dev/null
            return
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    return 1
}
trap 'exit 130' INT TERM

# The slowest tests of a run, from CTest's output: "<seconds> <test>", slowest first.
slowest() {
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*[^0-9]*\([0-9.]*\) sec$/\2 \1/p' "$1" |
        sort -rn | head -n 10
}

results=()
# Runs CTest with a name, a parallelism and an optional command prefix (taskset).
run() {
    local name=$1 parallel=$2
    shift 2
    local log="$logs/$name.log" status=0 start end
    echo "== $name: ctest --parallel $parallel${*:+ under $*}"
    start=$(date +%s)
    (cd "$build" && "$@" ctest --output-on-failure --parallel "$parallel" --timeout 300) >"$log" 2>&1 || status=$?
    end=$(date +%s)
    grep -E "tests passed|tests failed|^\s+[0-9]+ - |\*\*\*" "$log" || true
    echo "== $name: $((end - start)) s wall time, exit code $status (full output: $log)"
    echo "   slowest tests (seconds):"
    slowest "$log" | sed 's/^/     /'
    results+=("$name: $((end - start)) s, exit code $status")
    return $status
}

failed=0
# A two-core machine: CTest and everything it starts run on cores 0 and 1.
run two-cores "$(taskset -c 0,1 nproc)" taskset -c 0,1 || failed=1

# A busy machine: one busy worker per core for as long as the run takes. The load
# must run before the run starts: a stress-ng that ended at once (a bad option, a
# missing binary) would leave the machine idle and the run reported as busy.
stress-ng --cpu "$cores" --timeout 3h --quiet &
load_pid=$!
if ! load_running; then
    stop_load
    echo "== busy-machine: the load generator (stress-ng --cpu $cores) is not running; run not started" >&2
    results+=("busy-machine: not run, the load generator did not start")
    failed=1
else
    run busy-machine "$cores" || failed=1
    # A generator that ended during the run left the machine idle for part of it.
    # The run's own line (wall time, exit code) stays; the finding is added to it.
    if ! kill -0 "$load_pid" 2>/dev/null || [ "$(load_workers)" -eq 0 ]; then
        echo "== busy-machine: the load generator ended before the run did; the run was not under load" >&2
        last=$((${#results[@]} - 1))
        results[$last]="${results[$last]}; unloaded, the load generator ended during the run"
        failed=1
    fi
    stop_load
fi

echo "== summary"
printf '   %s\n' "${results[@]}"
exit $failed

#!/usr/bin/env bash
# Installs what the build needs (Debian packages), builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test with CTest.
# Usage: bash scripts/run-tests.sh [build-directory]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-tests"}

bash "$here/scripts/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DALARMSCREEN_SANITIZE=ON -DALARMSCREEN_TESTS=ON
cmake --build "$build" --parallel "$jobs"
cd "$build"
# Half as many tests again as there are cores run at once: on a machine that other work
# keeps busy the suite keeps its share of the cores (on an idle one this costs a little).
tests_at_once=$(( jobs + (jobs + 1) / 2 ))
ctest --output-on-failure --parallel "$tests_at_once" --timeout 300

#!/usr/bin/env bash
# Installs what the demo needs (Debian packages), builds the host program and the
# alarm screen plug-in, and starts the alarm screen on the demo project of
# tools/demo/alarmscreen. Where a display exists it opens a window that stays until it
# is closed; without one (or with QT_QPA_PLATFORM=offscreen) it runs offscreen, writes
# a screenshot of the screen once the alarms have arrived, prints where it is, and exits.
# The second argument names another script of tools/demo/alarmscreen to run instead of
# demo.script (querylimit.script: a History query cut by its row limit).
# Usage: bash scripts/run-demo.sh [build-directory [script]]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-demo"}
script=${2:-demo.script}

bash "$here/scripts/install-deps.sh"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DALARMSCREEN_TESTS=OFF
cmake --build "$build" --parallel "$jobs" --target ewohost DRAVIK

demo="$here/tools/demo/alarmscreen"
mkdir -p "$build/demo"
cd "$build/demo"
status=0
"$build/stage/bin/ewohost" --project "$demo/project.json" --script "$demo/$script" DRAVIK || status=$?
# The pictures the script takes.
for picture in $(sed -n 's/^screenshot[[:space:]]\+//p' "$demo/$script"); do
    if [ -f "$picture" ]; then
        echo "The screenshot of the alarm screen is $build/demo/$picture"
    fi
done
exit $status

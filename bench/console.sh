#!/usr/bin/env bash
# Builds the bench preset and runs velko_console_bench: the bytes the console sends a terminal
# per byte printed, and start-up time in a tmux pane. Arguments go to the benchmark
# (`bytes`, `start`, `--runs N`). See bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
exec build/bench/bench/velko_console_bench "$@"

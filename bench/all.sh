#!/usr/bin/env bash
# Runs every benchmark: bench/run.sh (velko against cat and an awk split), then
# bench/console.sh (the console's bytes and start-up). Fails when either does.
set -uo pipefail
cd "$(dirname "$0")" || exit 1

status=0
./run.sh || status=1
echo
./console.sh || status=1
exit "$status"

#!/usr/bin/env bash
# Every benchmark against its aims, in one run: bench/run.sh (redirected runs against the
# floor program, with cat and an awk split beside), bench/pane.sh (velko in a tmux pane against
# cat of the same text as plain lines, and of its own bytes) and bench/console.sh (bytes to the
# terminal, start-up in a pane) and bench/large.sh (--large on logs of 10 and 100 MB).
# Installs first what they need and the machine lacks (tools/workflow --install bench), and
# fails when any of them misses an aim. See bench/README.md.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

tools/workflow --install bench || exit 1
source bench/common.sh
have_commands cmake g++ hyperfine valgrind tmux script perl readelf || exit 1
if ! build_bench; then
  echo "the bench preset does not build" >&2
  exit 1
fi
export VELKO_BENCH_BUILT=1

failed=()
bench/run.sh || failed+=(run.sh)
echo
bench/pane.sh || failed+=(pane.sh)
echo
bench/console.sh || failed+=(console.sh)
echo
bench/large.sh || failed+=(large.sh)
echo
if ((${#failed[@]})); then
  echo "missed an aim: ${failed[*]}"
  exit 1
fi
echo "every aim met"

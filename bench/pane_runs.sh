#!/usr/bin/env bash
# Runs in the tmux pane that bench/pane.sh opens, in the directory that holds fits.1, with the
# pane as the terminal: takes velko's terminal bytes with script(1), times velko, cat of the
# text it prints as plain lines and cat of its terminal bytes with velko_pane_timer, and counts velko's instructions; the figures go to
# ./results and ./timings.csv. However it ends, it wakes pane.sh.
# Usage: pane_runs.sh VELKO ROUNDS RUNS SOCKET
velko=$1 rounds=$2 runs=$3 socket=$4
trap 'env -u TMUX tmux -L "$socket" wait-for -S done' EXIT
exec 2>pane.log
source "$(dirname "$0")/common.sh" || exit 1

# A few runs first, so that the files exist and the cursor stands where each timed run leaves
# it, as it will for the bytes taken.
for ((i = 0; i < 3; i++)); do "$velko" fits.1; done
# script(1) writes its own first and last lines around the bytes; the cursor query is a
# question velko asks, not output for cat to repeat.
script -q -e -E never -c "$(printf '%q fits.1' "$velko")" typescript || exit 1
perl -0777 -pe 's/\A[^\n]*\n//; s/\n[^\n]*\n\z//; s/\e\[6n//g' typescript >bytes
# The same text as plain lines: what velko prints with standard output redirected.
"$velko" fits.1 >plain
: >timings.csv
"$build/bench/velko_pane_timer" "$rounds" "$runs" timings.csv \
  --run velko "$velko" fits.1 --run plain "$(type -P cat)" plain --run cat "$(type -P cat)" bytes \
  --quiet own "$velko" fits.1 || exit 1
valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=callgrind.log "$velko" fits.1
count=$(awk '/Collected :/ { print $NF }' callgrind.log)
{
  echo "term ${TERM:-unset}"
  echo "bytes $(wc -c <bytes)"
  echo "plain $(wc -c <plain)"
  echo "instructions $count"
} >results

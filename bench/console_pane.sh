#!/usr/bin/env bash
# Runs in the tmux pane that velko_console_bench opens, with the pane as the terminal: times
# runs of velko in screen mode, the same runs with standard output to a file, and
# /usr/bin/true, then has the benchmark time the cursor query itself. The runs of each command
# are split into ROUNDS, the commands taking turns, so that a slow spell of the machine falls
# on all of them alike. Each round of a command goes to RESULTS as one line: name, total
# nanoseconds, runs. However it ends, it wakes the benchmark, and keeps the pane until the
# benchmark closes the server.
# Usage: console_pane.sh VELKO BENCH RUNS ROUNDS RESULTS SOCKET
velko=$1 bench=$2 runs=$3 rounds=$4 results=$5 socket=$6
per_round=$(((runs + rounds - 1) / rounds))
trap 'tmux -L "$socket" wait-for -S "done"; sleep 60' EXIT
true_program=$(type -P true)
: >empty.1
rm -f missing.1

# Five runs to warm the caches, then one round of runs timed as one.
series() {
  local name=$1 i start end
  shift
  for ((i = 0; i < 5; i++)); do "$@"; done
  start=$(date +%s%N)
  for ((i = 0; i < per_round; i++)); do "$@"; done
  end=$(date +%s%N)
  echo "$name $((end - start)) $per_round" >>"$results.part"
}
to_file() { "$@" >out.txt; }

echo "term ${TERM:-unset}" >"$results.part"
for ((round = 0; round < rounds; round++)); do
  series screen-empty "$velko" empty.1
  series screen-missing "$velko" missing.1
  series redirected-empty to_file "$velko" empty.1
  series redirected-missing to_file "$velko" missing.1
  series true "$true_program"
done
"$bench" --in-pane "$runs" "$results.part" && mv "$results.part" "$results"

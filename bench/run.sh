#!/usr/bin/env bash
# Times velko against `cat` and an awk split of the same log, on the largest log velko can
# split and on one just too large for it (error 14). See bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
velko=$repo/build/release/velko

# A short directory name: each open file's full name is charged to velko's string space, so
# the size limit found below holds for this directory.
work=$(mktemp -d /tmp/vk-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

# Writes a transfer log of $1 lines to $2: DSZ-format lines of ordinary length (about 78
# bytes). Three upper-case code letters to two lower-case: the upper summary must stay alive
# while the lower one grows, so this mix lets the largest log through.
generate() {
  awk -v n="$1" 'BEGIN {
    split("Z R h S z", code, " ")
    split("2400 9600 14400 28800 38400", rate, " ")
    for (i = 0; i < n; i++) {
      bps = rate[i % 5 + 1]
      printf "%s %6d %5d bps %4d cps %3d errors %5d %4d C:\\UPLOAD\\F%05d.ZIP %d\r\n",
             code[i % 5 + 1], 1000 + (i * 7919) % 400000, bps, int(bps / 10.7), i % 4, i % 7,
             (i % 9 ? 1024 : 128), i, 1177
    }
  }' >"$2"
}

# Exit status of velko on a log of $1 lines.
status_for() {
  generate "$1" LOG.1
  local status=0
  "$velko" LOG.1 >/dev/null || status=$?
  rm -f LOG.1U LOG.1D
  return "$status"
}

# Grow the log until velko runs out of string space, then close in on the largest that fits.
good=0 bad=1
while status_for "$bad"; do
  good=$bad
  bad=$((bad * 2))
done
while ((bad - good > 1)); do
  mid=$(((good + bad) / 2))
  if status_for "$mid"; then good=$mid; else bad=$mid; fi
done
status=0
status_for "$bad" || status=$?
if ((status != 14)); then
  echo "velko failed with status $status on $bad lines, not with 14 (out of string space)" >&2
  exit 1
fi
generate "$good" fits.1
generate "$bad" fails.1
: >empty.1
"$velko" fails.1 >/dev/null || true
if [[ -e fails.1D ]]; then failing_pass=lower; else failing_pass=upper; fi

# The awk split, line by line by the case of the first byte, as velko splits items.
# shellcheck disable=SC2016
echo '{ c = substr($0, 1, 1) } c !~ /[a-z]/ { print > (FILENAME ".U") } c !~ /[A-Z]/ { print > (FILENAME ".D") }' >split.awk
awk_name=$(basename "$(readlink -f "$(command -v awk)")")

echo
echo "fits.1:  $good lines, $(wc -c <fits.1) bytes (the largest log velko splits)"
echo "fails.1: $bad lines, $(wc -c <fails.1) bytes (velko stops with error 14 in the $failing_pass pass)"
echo "empty.1: 0 bytes (the fixed cost of a run)"
echo "awk is $awk_name"
echo

# Mean wall time in milliseconds of the command "$@", run in this directory with standard
# output to /dev/null.
mean_ms() {
  if ((use_hyperfine)); then
    hyperfine --shell=none --ignore-failure --warmup 20 --min-runs 300 --style none \
      --export-csv timing.csv "$*" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f", $2 * 1000 }' timing.csv
  else
    local runs=300 start end
    for ((i = 0; i < 20; i++)); do "$@" >/dev/null || true; done
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null || true; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v runs="$runs" 'BEGIN { printf "%.3f", ns / runs / 1e6 }'
  fi
}

use_hyperfine=0
if [[ -z ${VELKO_BENCH_LOOP:-} ]] && command -v hyperfine >/dev/null; then use_hyperfine=1; fi
if ((use_hyperfine)); then
  echo "timing with $(hyperfine --version), at least 300 runs each"
else
  echo "timing with a shell loop of 300 runs each, whose own fork and exec are in every"
  echo "figure (which flatters the slower command)"
fi
printf '%-22s %12s %14s\n' command "mean (ms)" "vs awk split"
verdict=0
for log in fits.1 fails.1 empty.1; do
  t_velko=$(mean_ms "$velko" "$log")
  t_cat=$(mean_ms cat "$log")
  t_awk=$(mean_ms awk -f split.awk "$log")
  for row in "velko $log:$t_velko" "cat $log:$t_cat" "awk split $log:$t_awk"; do
    awk -v name="${row%%:*}" -v t="${row##*:}" -v a="$t_awk" \
      'BEGIN { printf "%-22s %12.3f %13.2fx\n", name, t, t / a }'
  done
  if [[ $log != empty.1 ]] && awk -v v="$t_velko" -v a="$t_awk" 'BEGIN { exit !(v > a) }'; then
    verdict=1
  fi
done

if command -v valgrind >/dev/null; then
  echo
  echo "instructions (valgrind --tool=callgrind)"
  for log in fits.1 fails.1; do
    for command in velko awk; do
      if [[ $command == velko ]]; then run=("$velko" "$log"); else run=(awk -f split.awk "$log"); fi
      refs=$( (valgrind --tool=callgrind --callgrind-out-file=callgrind.out "${run[@]}" \
        2>&1 >/dev/null || true) | awk '/Collected :/ { print $NF }')
      printf '%-22s %14s\n' "$command $log" "$refs"
    done
  done
fi

echo
if ((verdict)); then
  echo "velko is slower than the awk split"
  exit 1
fi
echo "velko is not slower than the awk split"

# Shared by the benchmark scripts, which source it: where the programs are, the logs, timing
# in rounds and the verdicts. See bench/README.md.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$bench_dir")
build=$repo/build/bench
velko=${VELKO_BENCH_VELKO:-$build/velko}
floor=$build/bench/velko_floor
rounds=${VELKO_BENCH_ROUNDS:-21}
runs=${VELKO_BENCH_RUNS:-20}
export LC_ALL=C

# Builds the bench preset: velko and the benchmark programs.
build_bench() {
  cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null
}

# Says which of the commands named is missing; fails when one is.
have_commands() {
  local missing=() c
  for c in "$@"; do command -v "$c" >/dev/null || missing+=("$c"); done
  ((${#missing[@]} == 0)) && return 0
  echo "missing: ${missing[*]} (tools/workflow --install bench installs them)" >&2
  return 1
}

# Writes a transfer log of $1 lines to $2: DSZ-format lines of ordinary length (about 78
# bytes). Three upper-case code letters to two lower-case: the upper summary must stay alive
# while the lower one grows, so this mix lets the largest log through.
generate_log() {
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

# The exit status of velko on a log of $1 lines, in the current directory.
status_for_lines() {
  generate_log "$1" LOG.1
  local status=0
  "$velko" LOG.1 >/dev/null 2>&1 || status=$?
  rm -f LOG.1U LOG.1D
  return "$status"
}

# In the current directory: fits.1, the largest log that velko splits, fails.1, one line more,
# on which it stops with error 14 (out of string space), and empty.1. Each open file's full
# name is charged to the string space, so the limit found holds for this directory. Sets
# fits_lines and fails_lines.
make_logs() {
  local good=0 bad=1 middle status=0
  while status_for_lines "$bad"; do
    good=$bad
    bad=$((bad * 2))
  done
  while ((bad - good > 1)); do
    middle=$(((good + bad) / 2))
    if status_for_lines "$middle"; then good=$middle; else bad=$middle; fi
  done
  status_for_lines "$bad" || status=$?
  if ((status != 14)); then
    echo "velko stopped with status $status on $bad lines, not with 14 (out of string space)" >&2
    return 1
  fi
  generate_log "$good" fits.1
  generate_log "$bad" fails.1
  : >empty.1
  fits_lines=$good fails_lines=$bad
}

# Times the commands, given as NAME=COMMAND, with hyperfine in $rounds rounds of $runs runs of
# each, the commands taking turns, so that a slow spell of the machine falls on all of them;
# each round gives each command its median. Appends "round,NAME,median seconds" to $1. Further
# hyperfine options come before the commands and a "--" ends them. The commands' output goes
# to /dev/null unless those options say otherwise.
time_in_rounds() {
  local out=$1 options=() commands=() named round
  shift
  while (($#)) && [[ $1 != -- ]]; do options+=("$1") && shift; done
  shift
  for named in "$@"; do commands+=(-n "${named%%=*}" "${named#*=}"); done
  for ((round = 1; round <= rounds; round++)); do
    if ! hyperfine -N --style none --ignore-failure --warmup 3 --runs "$runs" "${options[@]}" \
      --export-csv round.csv "${commands[@]}" 2>hyperfine.log; then
      cat hyperfine.log >&2
      return 1
    fi
    awk -F, -v round="$round" 'NR > 1 { print round "," $1 "," $4 }' round.csv >>"$out"
  done
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# The median over the rounds in $1 of the median of $2, in milliseconds.
median_ms() {
  awk -F, -v a="$2" '$2 == a { print $3 * 1000 }' "$1" | median
}

# The median over the rounds in $1 of the ratio of $2's median to $3's in the same round.
median_ratio() {
  awk -F, -v a="$2" -v b="$3" '$2 == a { x[$1] = $3 } $2 == b { y[$1] = $3 }
    END { for (r in x) if (r in y && y[r] > 0) print x[r] / y[r] }' "$1" | median
}

# Prints a ratio against its aim, and counts a miss in `missed`: aim LABEL RATIO MAX [NOTE].
missed=0
aim() {
  local label=$1 ratio=$2 max=$3 note=${4:-}
  if awk -v r="$ratio" -v m="$max" 'BEGIN { exit !(r <= m) }'; then
    printf '  %-44s %6.3f   aim <= %.2f   meets\n' "$label" "$ratio" "$max"
  else
    missed=$((missed + 1))
    printf '  %-44s %6.3f   aim <= %.2f   MISSES by %.1f%%\n' "$label" "$ratio" "$max" \
      "$(awk -v r="$ratio" -v m="$max" 'BEGIN { print (r / m - 1) * 100 }')"
    if [[ -n $note ]]; then printf '  %-44s %s\n' "" "$note"; fi
  fi
}

# The instructions that valgrind's callgrind counts for the command "$@".
instructions() {
  (valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true) |
    awk '/Collected :/ { print $NF }'
}

# The shared libraries a program loads, and whether it is position-independent.
linking_of() {
  readelf -d "$1" | awk '/NEEDED/ { gsub(/[][]/, "", $NF); printf "%s ", $NF }
    /FLAGS_1/ && /PIE/ { pie = 1 } END { printf pie ? "(PIE)" : "(not PIE)" }'
}

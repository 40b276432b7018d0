#!/usr/bin/env bash
# Redirected runs: velko against velko_floor (the fewest host calls that keep what a user can
# observe, and no work), with cat and an awk split of the same log beside them, as ratios of
# medians measured in one run in rounds that take turns; and the instructions and page faults of
# each run.
# Exits 1 when a ratio misses its aim. See bench/README.md.
set -euo pipefail
source "$(dirname "$0")/common.sh"

have_commands hyperfine valgrind awk readelf || exit 1
if [[ -z ${VELKO_BENCH_BUILT:-} ]]; then build_bench; fi

# A short directory name: the names of the open files are charged to velko's string space.
work=$(mktemp -d "${TMPDIR:-/tmp}/vk-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
make_logs
# The awk split, line by line by the case of the first byte, as velko splits items.
# shellcheck disable=SC2016
echo '{ c = substr($0, 1, 1) } c !~ /[a-z]/ { print > (FILENAME ".U") } c !~ /[A-Z]/ { print > (FILENAME ".D") }' >split.awk

# Runs velko and then the floor on log $1, here (the directory decides what fits), keeping
# what each leaves; fails unless they write the same standard output and error, end with the
# same status and leave the same files. Sets `stop`, the line at which the floor must stop, as
# velko does with error 14.
check_floor() {
  local log=$1 upper
  upper=$(tr a-z A-Z <<<"$log")
  rm -rf velko.run floor.run "${upper}U" "${upper}D" && mkdir velko.run floor.run
  "$velko" "$log" >velko.run/out 2>velko.run/err && echo 0 >velko.run/status ||
    echo $? >velko.run/status
  stop=0
  if [[ $(cat velko.run/status) == 14 ]]; then
    stop=$(cat "${upper}U" "${upper}D" 2>/dev/null | grep -c $'\r$' || true)
  fi
  mv "${upper}U" "${upper}D" velko.run/ 2>/dev/null || true
  "$floor" "$log" "$stop" >floor.run/out 2>floor.run/err && echo 0 >floor.run/status ||
    echo $? >floor.run/status
  mv "${upper}U" "${upper}D" floor.run/ 2>/dev/null || true
  if ! diff -r velko.run floor.run >/dev/null; then
    echo "velko_floor does not write what velko writes for $log:" >&2
    diff -r velko.run floor.run | head -5 >&2
    return 1
  fi
}

# The host calls of a run, as strace shows them once the dynamic loader is done, without
# the names, the bytes and the addresses. Memory and locks are left out: each program's
# allocator and C++ run-time ask for them in their own way. The output files exist, as they
# do in the timed runs.
host_calls() {
  "$@" >/dev/null 2>&1 || true
  strace -o calls.txt -e 'trace=!brk,mmap,munmap,mprotect,madvise,futex' "$@" >/dev/null 2>&1 ||
    true
  awk '/libc\.so/ { loaded = NR } { line[NR] = $0 } END { for (i = loaded + 1; i <= NR; i++) print line[i] }' calls.txt |
    sed -n '/^close(3)/,$p' | tail -n +2 |
    sed -E 's/"[^"]*"(\.\.\.)?/S/g; s/0x[0-9a-f]+/X/g; s/\{[^}]*\}/{}/g; s/ +/ /g' |
    sed -E 's/^(set_tid_address\(X\)) = [0-9]+/\1/'
}

echo "Redirected runs, standard output to /dev/null, in $work"
for log in fits.1 fails.1 empty.1; do
  check_floor "$log"
  eval "stop_${log%.1}=$stop"
done
echo "fits.1:  $fits_lines lines, $(wc -c <fits.1) bytes, the largest log velko splits"
echo "fails.1: $fails_lines lines, $(wc -c <fails.1) bytes; velko stops with error 14 at line $stop_fails"
echo "empty.1: 0 bytes, the fixed cost of a run"
echo "velko_floor writes what velko writes, byte for byte, on all three"
velko_linking=$(linking_of "$velko")
floor_linking=$(linking_of "$floor")
if [[ $velko_linking != "$floor_linking" ]]; then
  echo "velko ($velko_linking) and velko_floor ($floor_linking) are not linked alike" >&2
  # The floor is this build's: another velko (VELKO_BENCH_VELKO) may be linked otherwise.
  [[ -n ${VELKO_BENCH_VELKO:-} ]] || exit 1
else
  echo "velko and velko_floor both load $velko_linking"
fi
if command -v strace >/dev/null; then
  differs=0
  for log in fits.1 fails.1 empty.1; do
    eval "stop=\$stop_${log%.1}"
    host_calls "$velko" "$log" >velko.calls
    host_calls "$floor" "$log" "$stop" >floor.calls
    if ! cmp -s velko.calls floor.calls; then
      echo "velko_floor does not make velko's host calls on $log (strace):" >&2
      diff velko.calls floor.calls | head -8 >&2 || true
      # The floor is this build's: another velko (VELKO_BENCH_VELKO) may make other calls.
      [[ -n ${VELKO_BENCH_VELKO:-} ]] || exit 1
      differs=1
    fi
    eval "calls_${log%.1}=$(wc -l <velko.calls)"
  done
  if ((differs)); then
    echo "that velko makes other host calls than this build's, which the floor makes"
  else
    echo "velko_floor makes velko's host calls, in velko's order (strace, memory left out):"
    echo "$calls_fits on fits.1, $calls_fails on fails.1, $calls_empty on empty.1"
  fi
else
  echo "strace is not installed: the floor's host calls are not compared with velko's"
fi

echo
echo "timing: $(hyperfine --version), $rounds rounds of $runs runs of each command in turn;"
echo "each figure is the median over the rounds of the round's median"
time_in_rounds timings.csv -- \
  "velko fits=$velko fits.1" "floor fits=$floor fits.1 0" "cat fits=cat fits.1" \
  "awk fits=awk -f split.awk fits.1" \
  "velko fails=$velko fails.1" "floor fails=$floor fails.1 $stop_fails" \
  "velko empty=$velko empty.1" "floor empty=$floor empty.1 0"
printf '  %-44s %9s\n' command "ms"
for name in "velko fits" "floor fits" "cat fits" "awk fits" "velko fails" "floor fails" \
  "velko empty" "floor empty"; do
  printf '  %-44s %9.3f\n' "$name" "$(median_ms timings.csv "$name")"
done

echo
echo "ratios (the median over the rounds of the ratio within a round)"
aim "velko fits.1 / floor" "$(median_ratio timings.csv "velko fits" "floor fits")" 1.05
aim "velko fails.1 / floor" "$(median_ratio timings.csv "velko fails" "floor fails")" 1.05
aim "velko empty.1 / floor" "$(median_ratio timings.csv "velko empty" "floor empty")" 1.05
printf '  %-44s %6.3f\n' "velko fits.1 / awk split" "$(median_ratio timings.csv "velko fits" "awk fits")"
printf '  %-44s %6.3f\n' "floor fits.1 / awk split" "$(median_ratio timings.csv "floor fits" "awk fits")"
printf '  %-44s %6.3f\n' "velko fits.1 / cat" "$(median_ratio timings.csv "velko fits" "cat fits")"

echo
echo "instructions (valgrind --tool=callgrind) and page faults, whole process"
printf '  %-44s %12s %8s\n' command instructions faults
for run in "velko fits.1" "floor fits.1 0" "velko fails.1" "floor fails.1 $stop_fails" \
  "velko empty.1" "floor empty.1 0"; do
  read -r program log stop_at <<<"$run"
  if [[ $program == velko ]]; then
    command=("$velko" "$log")
  else
    command=("$floor" "$log" "$stop_at")
  fi
  printf '  %-44s %12s %8s\n' "$program $log" "$(instructions "${command[@]}")" \
    "$("$build/bench/velko_page_faults" "${command[@]}")"
done

if ((missed)); then
  echo
  echo "redirected: $missed aim(s) missed"
  exit 1
fi

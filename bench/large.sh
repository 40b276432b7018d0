#!/usr/bin/env bash
# Logs past the DOS limits with --large: velko against velko_floor (the same host calls, no
# work) on a log of 100 MB of realistic lines, standard output to /dev/null; the peak memory of
# the run; and the time per MB at 100 MB against that at 10 MB, which stays level when no
# summary is copied whole for each item. The logs are generated here, never kept.
# Exits 1 when a ratio misses its aim. See bench/README.md.
set -euo pipefail
source "$(dirname "$0")/common.sh"

have_commands hyperfine awk /usr/bin/time || exit 1
if [[ -z ${VELKO_BENCH_BUILT:-} ]]; then build_bench; fi
# A run of a 100 MB log takes most of a second: fewer rounds than the short runs need.
rounds=${VELKO_BENCH_LARGE_ROUNDS:-5}
runs=${VELKO_BENCH_LARGE_RUNS:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/vk-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

mb=$((1000 * 1000))
# Lines of about 78 bytes: $1 MB of them, in BIG$1.1.
make_large_log() {
  generate_log $(($1 * mb / 78)) "BIG$1.1"
}

# velko --large and the floor write the same screen, status and files on the 10 MB log.
make_large_log 10
make_large_log 100
mkdir velko.run floor.run
"$velko" --large BIG10.1 >velko.run/out 2>velko.run/err && echo 0 >velko.run/status ||
  echo $? >velko.run/status
mv BIG10.1U BIG10.1D velko.run/
"$floor" BIG10.1 >floor.run/out 2>floor.run/err && echo 0 >floor.run/status ||
  echo $? >floor.run/status
mv BIG10.1U BIG10.1D floor.run/
if ! diff -r velko.run floor.run >/dev/null; then
  echo "velko --large and velko_floor do not write the same for a 10 MB log:" >&2
  diff -r velko.run floor.run | head -5 >&2
  exit 1
fi
rm -rf velko.run floor.run
size10=$(wc -c <BIG10.1)
size100=$(wc -c <BIG100.1)
echo "--large on logs of realistic lines, standard output to /dev/null, in $work"
echo "BIG10.1: $size10 bytes; BIG100.1: $size100 bytes"
echo "velko --large and velko_floor write the same screen, status and files on BIG10.1"

times=$work/times.csv
time_in_rounds "$times" -- \
  "velko100=$velko --large BIG100.1" "floor100=$floor BIG100.1" \
  "velko10=$velko --large BIG10.1"
velko100=$(median_ms "$times" velko100)
floor100=$(median_ms "$times" floor100)
velko10=$(median_ms "$times" velko10)
printf '  %-44s %8.1f ms\n' "velko --large BIG100.1" "$velko100" "velko_floor BIG100.1" \
  "$floor100" "velko --large BIG10.1" "$velko10"

# The peak resident memory, in KiB, of one run of velko --large on the 100 MB log.
peak_kib=$(/usr/bin/time -f %M "$velko" --large BIG100.1 2>&1 >/dev/null | tail -1)
printf '  %-44s %8d KiB (the log: %d KiB)\n' "peak memory, velko --large BIG100.1" "$peak_kib" \
  $((size100 / 1024))

echo "Aims:"
aim "velko --large / floor, 100 MB" "$(median_ratio "$times" velko100 floor100)" 1.5
aim "peak memory / (1.2 x log + 16 MB)" \
  "$(awk -v p="$peak_kib" -v s="$size100" 'BEGIN { print p * 1024 / (1.2 * s + 16 * 1048576) }')" 1.0
# Per byte of each log as generated (its lines grow by a digit past 100,000 and 1,000,000, so
# the two are not exactly 10 and 100 MB).
aim "time per MB at 100 MB / at 10 MB" \
  "$(awk -F, -v s100="$size100" -v s10="$size10" '$2 == "velko100" { a[$1] = $3 / s100 }
      $2 == "velko10" { b[$1] = $3 / s10 }
      END { for (r in a) if (r in b && b[r] > 0) print a[r] / b[r] }' "$times" | median)" 1.2
((missed == 0))

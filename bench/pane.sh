#!/usr/bin/env bash
# velko in screen mode in a tmux pane against cat of the same text as plain lines, and against
# cat of velko's own terminal bytes, into a pane of the same kind, as ratios of medians
# measured in one run in rounds that take turns; and the instructions of the run in the pane.
# Exits 1 when a ratio misses its aim. See bench/README.md.
set -euo pipefail
source "$(dirname "$0")/common.sh"

have_commands tmux valgrind script perl || exit 1
if [[ -z ${VELKO_BENCH_BUILT:-} ]]; then build_bench; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vk-XXXXXX")
socket=vk-pane-bench-$$
tmux=(env -u TMUX tmux -L "$socket" -f /dev/null)
# The server's socket file goes with it: a server that is killed may leave it behind.
socket_file=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$work" "$socket_file"' EXIT
cd "$work"
make_logs

# One 80 x 25 pane of a server of its own, without configuration, runs pane_runs.sh.
"${tmux[@]}" new-session -d -x 80 -y 25 -c "$work" \
  "bash --norc --noprofile $(printf '%q' "$bench_dir/pane_runs.sh") $(printf '%q' "$velko") $rounds $runs $socket"
if ! timeout 1800 "${tmux[@]}" wait-for done || [[ ! -s results ]]; then
  echo "the pane gave no results" >&2
  cat pane.log >&2 2>/dev/null || true
  exit 1
fi

term=$(awk '$1 == "term" { print $2 }' results)
bytes=$(awk '$1 == "bytes" { print $2 }' results)
plain=$(awk '$1 == "plain" { print $2 }' results)
echo "In a tmux pane ($(tmux -V), 80 x 25, TERM=$term), on fits.1 ($fits_lines lines):"
echo "velko in screen mode against cat of the same text as plain lines ($plain bytes, what"
echo "velko prints redirected) and cat of the $bytes bytes velko sends that pane (its cursor"
echo "query left out), each timed from its start until the pane has taken its last byte"
echo "(velko_pane_timer), $rounds rounds of $runs runs of each command in turn"
printf '  %-44s %9s\n' command "ms"
velko_ms=$(median_ms timings.csv velko)
plain_ms=$(median_ms timings.csv plain)
cat_ms=$(median_ms timings.csv cat)
own_ms=$(median_ms timings.csv own)
printf '  %-44s %9.3f\n' "velko fits.1" "$velko_ms" "cat of the text as plain lines" "$plain_ms" \
  "cat of its terminal bytes" "$cat_ms" "velko fits.1 >/dev/null (its own work)" "$own_ms"
echo
aim "velko fits.1 / cat of plain lines (pane)" "$(median_ratio timings.csv velko plain)" 1.10 \
  "$(awk -v v="$velko_ms" -v c="$plain_ms" -v o="$own_ms" 'BEGIN { printf "velko takes %.2f ms more than cat of the plain text; its own work alone takes %.2f ms, and each summary can be drawn only once its pass has ended", v - c, o }')"
printf '  %-44s %6.3f\n' "velko fits.1 / cat of its bytes (pane)" "$(median_ratio timings.csv velko cat)"
printf '  %-44s %6.3f\n' "cat of its bytes / cat of plain lines" "$(median_ratio timings.csv cat plain)"
echo
echo "instructions (valgrind --tool=callgrind), whole process"
printf '  %-44s %12s\n' "velko fits.1 in the pane" "$(awk '$1 == "instructions" { print $2 }' results)"
if ((missed)); then
  echo
  echo "pane: $missed aim(s) missed"
  exit 1
fi

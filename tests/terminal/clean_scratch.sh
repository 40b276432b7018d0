#!/usr/bin/env bash
# Removes what tmux tests leave when their process dies before its destructors run (a crash,
# or a ctest timeout): for each /tmp/velko-tmux-PID-N whose PID is gone, the tmux server on
# its socket (tmux.sock in the directory), any file system mounted below it, and the directory.
# Runs after the tmux tests.
set -u
for dir in "${TMPDIR:-/tmp}"/velko-tmux-*-*; do
  [[ -d $dir ]] || continue
  name=$(basename "$dir")
  pid=${name#velko-tmux-}
  pid=${pid%%-*}
  kill -0 "$pid" 2>/dev/null && continue
  [[ -S $dir/tmux.sock ]] && tmux -S "$dir/tmux.sock" kill-server 2>/dev/null
  grep -F " $dir/" /proc/mounts | awk '{ print $2 }' | while read -r mounted; do
    umount -l "$mounted" 2>/dev/null
  done
  rm -rf "$dir"
done
exit 0

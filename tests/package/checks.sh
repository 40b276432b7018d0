# The counting that the package tests share; sourced, not run. Each check prints ok: or
# FAILED: with its description, and checks_done prints the count under NAME and fails when a
# check did.
passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok: $*"; }
fail() { failed=$((failed + 1)); echo "FAILED: $*" >&2; }
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
checks_done() {  # checks_done NAME
  echo "$1: $passed passed, $failed failed"
  ((failed == 0))
}

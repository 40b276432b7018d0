#!/usr/bin/env bash
# The README's demo and install steps, run as written. Each fenced block that follows a line
# `<!-- step: NAME -->` in README.md is run by bash from the top of the checkout, in the
# README's order, and what it should have done is checked: the system's packages, the demo, the
# install under ~/.local, PATH, the removal of that copy, the package and its removal. HOME is a
# scratch directory, so ~/.local is the test's own.
#
# apt-get runs only in CI as root (a machine that is thrown away), where the steps run as
# written with no sudo at all, as on a fresh Debian 12 that has none; apt-get's question is
# answered yes, as a user at the terminal would. Elsewhere the package is made and the apt-get
# lines are left out. The line each apt-get step chooses its sudo by is run as root and as
# another user, and must choose none for root and sudo for the user.
#
#   tests/package/readme_steps_test.sh        # from anywhere in the checkout
set -euo pipefail
cd "$(dirname "$0")/../.."
export LC_ALL=C

source tests/package/checks.sh

as_root_in_ci=0
if [[ ${CI:-} == true && $(id -u) == 0 ]]; then as_root_in_ci=1; fi

work=$(mktemp -d /tmp/velko-readme-XXXXXX)
home=$work/home
mkdir "$home"
package_installed_here=0
cleanup() {
  if ((package_installed_here)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q velko >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The lines of the fenced block below `<!-- step: $1 -->`.
step_text() {
  awk -v marker="<!-- step: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md
}

# Runs step $1 as written, then the shell commands $2 (checks that need the step's shell, such
# as its PATH), with HOME the scratch home; leaves the status in $status and the output in
# $work/$1.out.
run_step() {
  local text
  text=$(step_text "$1")
  if [[ -z $text ]]; then
    fail "README.md has a step $1"
    status=1
    return
  fi
  if [[ $1 == package-* || $1 == system-packages ]] && ((!as_root_in_ci)); then
    text=$(grep -v 'apt-get' <<<"$text" || true)
    echo "skipped: the apt-get lines of step $1 (installing runs only in CI as root)"
  fi
  echo "== step $1:"
  sed 's/^/   /' <<<"$text"
  status=0
  HOME=$home DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "$text"$'\n'"${2:-}" \
    < <(yes) >"$work/$1.out" 2>&1 || status=$?
  if ((status != 0)); then tail -n 20 "$work/$1.out" >&2; fi
}

# The line that chooses sudo, as root and as a user: run by root, as root and as nobody (where
# root can become it); run by a user, as that user alone.
for name in system-packages package-install package-uninstall; do
  choice=$(step_text "$name" | grep -m 1 '^sudo=' || true)
  check "$name: chooses its sudo" test -n "$choice"
  if [[ $(id -u) == 0 ]]; then
    check "$name: root needs no sudo" test "$(bash -c "$choice"$'\necho "[$sudo]"')" = "[]"
    if command -v setpriv >/dev/null; then
      check "$name: a user goes through sudo" test "$(setpriv --reuid=65534 --regid=65534 \
        --clear-groups bash -c "$choice"$'\necho "[$sudo]"')" = "[sudo]"
    fi
  else
    check "$name: a user goes through sudo" test "$(bash -c "$choice"$'\necho "[$sudo]"')" = "[sudo]"
  fi
done

run_step system-packages
check "system-packages: status 0" test "$status" = 0
if ((as_root_in_ci)); then
  check "system-packages: git is installed" command -v git
  check "system-packages: man is installed" command -v man
fi

run_step demo
check "demo: status 0" test "$status" = 0
check "demo: build/release/velko is built" test -x build/release/velko
check "demo: it split the example log" test -s build/release/demo/DSZLOG.1U

run_step home-install
check "home-install: status 0" test "$status" = 0
for file in bin/velko share/man/man1/velko.1.gz share/doc/velko/copyright \
  share/doc/velko/changelog.gz; do
  check "home-install: ~/.local/$file" test -f "$home/.local/$file"
done

# Debian's own ~/.profile, which a new login reads, and then the README's line for this shell.
if [[ -f /etc/skel/.profile ]]; then
  check "a login's ~/.profile puts ~/.local/bin on PATH" \
    test "$(HOME=$home PATH=/usr/bin:/bin bash -c '. /etc/skel/.profile && command -v velko')" \
    = "$home/.local/bin/velko"
fi
run_step home-path 'command -v velko >"$HOME/found"; velko --version >"$HOME/version"
if command -v man >/dev/null; then man -w velko >"$HOME/page"; fi'
check "home-path: status 0" test "$status" = 0
check "home-path: velko is found on PATH in ~/.local/bin" \
  test "$(cat "$home/found" 2>/dev/null)" = "$home/.local/bin/velko"
check "home-path: velko --version runs" grep -q '^velko [0-9]' "$home/version"
if command -v man >/dev/null; then
  check "home-path: man finds the page in ~/.local" \
    test "$(cat "$home/page" 2>/dev/null)" = "$home/.local/share/man/man1/velko.1.gz"
fi
rm -f "$home/found" "$home/version" "$home/page"

run_step home-uninstall
check "home-uninstall: status 0" test "$status" = 0
check "home-uninstall: no file is left under ~/.local" test -z "$(find "$home/.local" -type f)"

if ((as_root_in_ci)) && dpkg-query -W -f='${Status}' velko 2>/dev/null | grep -q ' installed$'; then
  fail "velko is installed already: the package steps would replace it"
else
  rm -f build/package/velko_*.deb
  run_step package-install
  check "package-install: status 0" test "$status" = 0
  shopt -s nullglob
  debs=(build/package/velko_*.deb)
  shopt -u nullglob
  check "package-install: one package in build/package" test "${#debs[@]}" = 1
  if ((as_root_in_ci)); then
    package_installed_here=1
    check "package-install: apt-get installed it" \
      test "$(dpkg-query -W -f='${Status}' velko 2>/dev/null)" = "install ok installed"
    check "package-install: /usr/bin/velko runs" grep -q '^velko [0-9]' <(/usr/bin/velko --version)

    run_step package-uninstall
    check "package-uninstall: status 0" test "$status" = 0
    check "package-uninstall: velko is no longer installed" \
      test -z "$(dpkg-query -W -f='${Status}' velko 2>/dev/null | grep ' installed$')"
    check "package-uninstall: /usr/bin/velko is gone" test ! -e /usr/bin/velko
  fi
fi

echo
checks_done "README steps"

#!/usr/bin/env bash
# velko as users get it. Makes the Debian package (the package workflow, in build/package),
# checks its control fields, that the program is hardened as Debian's own programs are and,
# when lintian is installed, that lintian finds no error or warning and no hardening tag;
# installs it (into this machine with apt-get when running as root in CI, else unpacked with
# dpkg -x into a scratch root), runs the installed program on the example logs, and checks what
# `cmake --install` puts under a prefix: the compressed manual page, the copyright file and the
# changelog.
#
#   tests/package/install_test.sh        # from anywhere in the checkout
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
export LC_ALL=C

source tests/package/checks.sh

work=$(mktemp -d /tmp/velko-package-XXXXXX)
installed_here=0
cleanup() {
  if ((installed_here)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q velko >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the package"
rm -f build/package/velko_*.deb
cmake --workflow --preset package >/dev/null
shopt -s nullglob
debs=(build/package/velko_*.deb)
shopt -u nullglob
if ((${#debs[@]} != 1)); then
  echo "FAILED: the package workflow made ${#debs[@]} packages in build/package" >&2
  exit 1
fi
deb=$repo/${debs[0]}
echo "package: $deb"

version=$(sed -n 's/^project(velko VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
field() { dpkg-deb -f "$deb" "$1"; }
check "package name velko" test "$(field Package)" = velko
check "package version $version, as project() says" test "$(field Version)" = "$version"
check "section utils" test "$(field Section)" = utils
check "a maintainer with an address" grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(field Maintainer)"
check "a description" test -n "$(field Description)"
check "file name velko_${version}_$(dpkg --print-architecture).deb" \
  test "$(basename "$deb")" = "velko_${version}_$(dpkg --print-architecture).deb"
# The dependencies come from dpkg-shlibdeps: the C library at least, with a version.
dpkg-deb -I "$deb" >"$work/info.txt"
dpkg-deb -c "$deb" >"$work/contents.txt"
check "dpkg-deb -I lists the dependencies (libc6)" \
  grep -Eq '^ Depends: .*libc6 \(>= [0-9.]+\)' "$work/info.txt"
check "the terminal library is the system's shared libtinfo, a dependency" \
  grep -Eq '^ Depends: .*libtinfo6' "$work/info.txt"
check "the package holds /usr/bin/velko" grep -q ' \./usr/bin/velko$' "$work/contents.txt"
check "the package holds the compressed manual page" \
  grep -q ' \./usr/share/man/man1/velko\.1\.gz$' "$work/contents.txt"
check "the package holds the copyright file and the changelog" \
  test "$(grep -cE ' \./usr/share/doc/velko/(copyright|changelog\.gz)$' "$work/contents.txt")" = 2

# Debian's hardening, read off the packaged program: a position-independent executable, its
# relocations read-only after start-up (relro) and all bound then (bind-now), stack canaries,
# and fortified calls of the C library.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/bin/velko >"$work/velko.packaged"
readelf -hdlW "$work/velko.packaged" >"$work/elf.txt"
readelf --dyn-syms -W "$work/velko.packaged" >"$work/symbols.txt"
check "the program is position-independent (PIE)" grep -Eq 'FLAGS_1.*Flags:.* PIE' "$work/elf.txt"
check "its relocations are read-only after start-up (relro)" grep -q ' GNU_RELRO ' "$work/elf.txt"
check "its symbols are all bound at start-up (bind-now)" grep -Eq '\(FLAGS\).*BIND_NOW' "$work/elf.txt"
check "it has stack canaries (__stack_chk_fail)" grep -q ' __stack_chk_fail@' "$work/symbols.txt"
check "it calls fortified C library functions (__*_chk)" grep -Eq ' __[a-z]+_chk@' "$work/symbols.txt"
if command -v lintian >/dev/null; then
  # Errors and warnings fail; informational tags (such as the system's own "occured") do not,
  # but any hardening tag does, whatever its level.
  lintian_status=0
  lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    lintian_status=$?
  grep -v 'running with root privileges' "$work/lintian.txt" || true
  check "lintian finds no error or warning" test "$lintian_status" = 0
  check "lintian finds no hardening tag" test -z "$(grep ' hardening-' "$work/lintian.txt")"
else
  echo "skipped: lintian is not installed (Debian: lintian)"
fi

echo "== install"
if [[ ${CI:-} == true && $(id -u) == 0 ]]; then
  dpkg-query -W -f='${Status}' velko 2>/dev/null | grep -q "install ok installed" ||
    installed_here=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --no-install-recommends \
    "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
  velko=/usr/bin/velko
  page=/usr/share/man/man1/velko.1.gz
  check "apt-get installed the package" \
    test "$(dpkg-query -W -f='${Status}' velko)" = "install ok installed"
  dpkg-query -L velko >"$work/listed.txt"
  check "dpkg -L lists the program" grep -qx /usr/bin/velko "$work/listed.txt"
  check "dpkg -L lists the page" grep -qx "$page" "$work/listed.txt"
  if grep -qs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
    # This machine's dpkg leaves manual pages out of every package it installs.
    page=$work/root/usr/share/man/man1/velko.1.gz
    dpkg -x "$deb" "$work/root"
  else
    MANPAGER=cat MANWIDTH=80 man velko >"$work/man-velko.txt" 2>&1 || true
    check "man velko finds the installed page" \
      grep -q 'velko - split a transfer log' "$work/man-velko.txt"
  fi
else
  dpkg -x "$deb" "$work/root"
  velko=$work/root/usr/bin/velko
  page=$work/root/usr/share/man/man1/velko.1.gz
fi
check "the installed program is executable" test -x "$velko"
check "the installed manual page is there" test -f "$page"

echo "== the installed program on the example logs"
# Runs the installed velko on examples/$1 (named in small letters, as a user might type it)
# in a directory of its own, standard output to a file; leaves the status in $status.
run_example() {
  rm -rf "$work/run" && mkdir "$work/run"
  cp "examples/$1" "$work/run/"
  status=0
  (cd "$work/run" && "$velko" "$(tr 'A-Z' 'a-z' <<<"$1")" >screen.txt 2>errors.txt) || status=$?
}
# DSZLOG.1 and BIGLOG.3 hold one item a line (no commas, quotes or leading blanks), so the
# upper file is every line whose first byte is not a small letter and the lower file every line
# whose first byte is not a capital.
for log in DSZLOG.1 BIGLOG.3; do
  run_example "$log"
  check "$log: status 0" test "$status" = 0
  check "$log: nothing on standard error" test ! -s "$work/run/errors.txt"
  check "$log: ${log}U holds the lines that do not begin with a small letter" \
    cmp -s "$work/run/${log}U" <(grep -av '^[a-z]' "examples/$log")
  check "$log: ${log}D holds the lines that do not begin with a capital" \
    cmp -s "$work/run/${log}D" <(grep -av '^[A-Z]' "examples/$log")
  for line in "SCANNING $log" "${log}U:" "${log}D:"; do
    check "$log: the screen shows the line $line" grep -Fxq "$line"$'\r' "$work/run/screen.txt"
  done
  check "$log: the screen ends with the completion line" \
    test "$(tail -c 22 "$work/run/screen.txt")" = $'Conversion complete.\r'
done
run_example QUOTES.2
check "QUOTES.2: status 0" test "$status" = 0
check "QUOTES.2: 11 items in the upper file, 5 in the lower" \
  test "$(wc -l <"$work/run/QUOTES.2U") $(wc -l <"$work/run/QUOTES.2D")" = "11 5"
status=0
(cd "$work/run" && "$velko" NOSUCH.1 >/dev/null 2>&1) || status=$?
check "a missing log: status 53 (File not found)" test "$status" = 53

echo "== cmake --install"
cmake --install build/package --prefix "$work/prefix" >/dev/null
check "bin/velko under the prefix" test -x "$work/prefix/bin/velko"
page=$work/prefix/share/man/man1/velko.1.gz
check "share/man/man1/velko.1.gz under the prefix" test -f "$page"
check "the installed page is the one in docs/" cmp -s <(gzip -dc "$page") docs/velko.1
check "the page's footer gives the version, $version" \
  grep -q "^\.TH VELKO 1 [0-9-]* \"velko $version\"" docs/velko.1
check "the changelog's latest entry is this version" \
  test "$(head -n 1 packaging/changelog)" = "velko ($version) unstable; urgency=medium"
check "share/doc/velko/copyright under the prefix" \
  cmp -s "$work/prefix/share/doc/velko/copyright" packaging/copyright
MANPAGER=cat MANWIDTH=80 man -l "$page" >"$work/man.txt" 2>"$work/man.errors" || true
check "man -l renders the installed page" grep -q '^NAME' "$work/man.txt"
check "the rendered page names velko" grep -q 'velko - split a transfer log' "$work/man.txt"
check "the rendered page has every section" \
  test "$(grep -cE '^(SYNOPSIS|DESCRIPTION|OPTIONS|THE SCREEN|EXIT STATUS|LIMITS|ITEMS|ENVIRONMENT|EXAMPLES|SEE ALSO)$' "$work/man.txt")" = 10
check "man -l says nothing on standard error" test ! -s "$work/man.errors"
if command -v groff >/dev/null; then
  check "groff -ww finds nothing to warn about" \
    test -z "$(groff -ww -man -Tutf8 docs/velko.1 2>&1 >/dev/null)"
fi

echo
checks_done "package"

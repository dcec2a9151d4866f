#!/usr/bin/env bash
# Installing: `cmake --install` into a temporary prefix and the Debian package unpacked into a
# temporary root each give a kelvo that runs, a manual page that formats without warnings, and
# the licence and the changelog in Debian's formats. The build directory is the one that holds
# the binary under test.
source "$(dirname "$0")/lib.sh" "$1"
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

BUILD=$(dirname "$KELVO")
if [ ! -f "$BUILD/cmake_install.cmake" ] || [ ! -f "$BUILD/CPackConfig.cmake" ]; then
  echo "FAIL: $BUILD is not a configured build directory"
  exit 1
fi
for tool in cmake cpack dpkg-deb man groff; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is needed (./test installs it)"
    exit 1
  fi
done
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat

sample=$WORK/sample
mkdir -p "$sample"
printf 'id,name,city\r\n1,"Smith, Anna",Lisbon\r\n22,Bob,\r\n' >"$sample/sample.csv"

# check_program NAME BINARY: the binary measures the sample like the program under test: the
# table rows on the screen and in the report, and status 0.
check_program() {
  rm -f "$sample/REPORT.TXT"
  run_redirected_with "$2" sample.csv , report.txt
  check "$1: status" 0 "$STATUS"
  check "$1: screen table" "  1:  Size Min:    1 Max:    2
  2:  Size Min:    3 Max:   11
  3:  Size Min:    0 Max:    6
Min Fields:    2 Max Fields:    3" "$(grep -E '^ *[0-9]+:  Size|^Min Fields' <<<"$OUT")"
  check "$1: report rows" "   1:  Size Min:      1    Max:      2
   2:  Size Min:      3    Max:     11
   3:  Size Min:      0    Max:      6" \
    "$(tr -d '\r' <"$sample/REPORT.TXT" 2>/dev/null | grep -E '^ *[0-9]+:  Size')"
}

run_redirected_with() {
  local binary=$1
  shift
  OUT=$(cd "$sample" && "$binary" "$@" </dev/null)
  STATUS=$?
}

# check_manual NAME MANDIR: the page is there, `man` finds it through MANPATH, and neither man
# nor groff warns while formatting it.
check_manual() {
  local page
  page=$(ls "$2/man1/kelvo.1" "$2/man1/kelvo.1.gz" 2>/dev/null | head -1)
  check "$1: manual page installed" yes "$([ -n "$page" ] && echo yes)"
  [ -n "$page" ] || return
  check "$1: man finds the page" "$page" "$(MANPATH=$2 man -w kelvo 2>&1)"
  check "$1: man warnings" "" "$(man --warnings -l "$page" 2>&1 >/dev/null)"
  check "$1: groff warnings" "" "$(gzip -dcf "$page" | groff -ww -man -Tutf8 2>&1 >/dev/null)"
  check "$1: page title" "KELVO(1)" "$(man -l "$page" 2>/dev/null | head -1 | awk '{print $1}')"
}

# check_docs NAME DOCDIR: the copyright file in Debian's machine-readable format carries the
# permission text of LICENSE; the changelog is compressed without a name or a time stamp
# (gzip -9n) and its newest entry is the version built.
check_docs() {
  local copyright=$2/copyright changelog=$2/changelog.gz
  local format=https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
  check "$1: copyright format" "Format: $format" "$(head -1 "$copyright" 2>/dev/null)"
  check "$1: copyright holder" "$(sed -n 's/^Copyright (c) //p' "$SOURCE/LICENSE")" \
    "$(sed -n 's/^Copyright: //p' "$copyright" 2>/dev/null)"
  check "$1: licence name" Expat "$(sed -n 's/^License: //p' "$copyright" 2>/dev/null)"
  check "$1: licence text" "$(sed -n '/^Permission/,$p' "$SOURCE/LICENSE")" \
    "$(sed -n '/^License:/,$p' "$copyright" 2>/dev/null | tail -n +2 | sed 's/^ //; s/^\.$//')"
  check "$1: changelog gzip header" "1f8b0800000000000203" \
    "$(od -An -tx1 -N10 "$changelog" 2>/dev/null | tr -d ' \n')"
  check "$1: newest changelog entry" "kelvo ($VERSION) unstable; urgency=medium" \
    "$(gzip -dc "$changelog" 2>/dev/null | head -1)"
}
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")

# cmake --install into a temporary prefix.
prefix=$WORK/prefix
install_log=$(cmake --install "$BUILD" --prefix "$prefix" 2>&1)
check "cmake --install status" 0 "$?"
check "installed program" yes "$([ -x "$prefix/bin/kelvo" ] && echo yes)"
[ -x "$prefix/bin/kelvo" ] || echo "$install_log"
check_program "installed" "$prefix/bin/kelvo"
check_manual "installed" "$prefix/share/man"
check_docs "installed" "$prefix/share/doc/kelvo"

# The Debian package, unpacked into a temporary root.
packages=$WORK/packages
cpack_log=$(cd "$BUILD" && cpack -G DEB -B "$packages" 2>&1)
check "cpack status" 0 "$?"
deb=$(ls "$packages"/kelvo_*.deb 2>/dev/null | head -1)
check "package made" yes "$([ -n "$deb" ] && echo yes)"
if [ -z "$deb" ]; then
  echo "$cpack_log"
else
  check "package name" kelvo "$(dpkg-deb -f "$deb" Package)"
  check "package maintainer has a mail address" yes \
    "$(dpkg-deb -f "$deb" Maintainer | grep -qE '^KELVO developers <[^ @]+@[^ @]+>$' && echo yes)"
  check "package version" "$VERSION" "$(dpkg-deb -f "$deb" Version)"
  check "package depends on the C library" yes \
    "$(dpkg-deb -f "$deb" Depends | grep -q 'libc6' && echo yes)"
  check "package files" "./usr/bin/kelvo
./usr/share/doc/kelvo/changelog
./usr/share/doc/kelvo/copyright
./usr/share/man/man1/kelvo.1" \
    "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's/\.gz$//' | sort)"
  root=$WORK/root
  dpkg-deb -x "$deb" "$root"
  check_program "packaged" "$root/usr/bin/kelvo"
  check_manual "packaged" "$root/usr/share/man"
  check_docs "packaged" "$root/usr/share/doc/kelvo"
fi

finish

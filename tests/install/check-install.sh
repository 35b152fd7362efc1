#!/usr/bin/env bash
# Installs Velor into a temporary prefix and checks what a user gets: the
# program runs (a missing document gives status 2 and the report), the
# compressed manual page renders without warnings, the documents are there.
# Then builds the Debian package and checks it as Debian would: lintian finds
# nothing to say, the binary is hardened, and the unpacked package holds a
# manual page that man renders.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# lintian's info tags that are accepted, each with its reason. None today.
accepted_info_tags=()

renders_cleanly() {
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page $1 renders with warnings: $warnings"
    MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null | grep -q 'full-screen viewer' || fail "$1 renders no manual"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/velor share/man/man1/velor.1.gz share/doc/velor/zun1995.dat share/doc/velor/README.md \
    share/doc/velor/copyright share/doc/velor/changelog.gz; do
    [ -f "$work/prefix/$file" ] || fail "$file was not installed"
done
renders_cleanly "$work/prefix/share/man/man1/velor.1.gz"

# The copyright file carries the licence text of LICENSE, not a copy of its own.
grep -q '^License: Expat$' "$work/prefix/share/doc/velor/copyright" || fail "the copyright file names no licence"
licence_line=$(grep -m1 '^Permission is hereby granted' "$source/LICENSE")
grep -qF " $licence_line" "$work/prefix/share/doc/velor/copyright" || fail "the copyright file lacks the licence text"
zcat "$work/prefix/share/doc/velor/changelog.gz" | head -1 | grep -q '^velor (' || fail "the changelog is not a Debian changelog"

# Velor needs a terminal, so it runs under script(1), in a folder without a document.
mkdir "$work/empty"
status=0
output=$(cd "$work/empty" && TERM=xterm script -qec "$work/prefix/bin/velor" /dev/null) || status=$?
[ "$status" -eq 2 ] || fail "the installed velor ended with status $status, not 2"
[[ "$output" == *"Runtime error 002 at 0001:0010."* ]] || fail "no runtime-error report: $output"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack could not build the package"
package=$(ls "$work"/package/velor_*.deb)

tags=$(lintian -I -E --pedantic "$package" 2>/dev/null | grep -E '^[A-Z]: ' || true)
for tag in "${accepted_info_tags[@]}"; do
    tags=$(grep -v "^I: velor: $tag" <<<"$tags" || true)
done
[ -z "$tags" ] || fail "lintian has something to say about the package:
$tags"

hardening=$(hardening-check "$build/velor")
for check in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding" "Control flow integrity"; do
    grep -q "$check: yes" <<<"$hardening" || fail "hardening-check: $(grep "$check" <<<"$hardening")"
done
# hardening-check recognises stack clash protection only by the probe loop of
# a variable-sized stack allocation, which Velor has none of; its fixed large
# frames are probed page by page instead.
if ! grep -q "Stack clash protection: yes" <<<"$hardening"; then
    probes=$(objdump -d -M intel "$build/velor" | grep -c -E 'or +QWORD PTR \[rsp\],0x0' || true)
    [ "$probes" -gt 0 ] || fail "the binary has no stack clash probes"
fi

dpkg -x "$package" "$work/root"
[ -x "$work/root/usr/bin/velor" ] || fail "the package has no /usr/bin/velor"
renders_cleanly "$work/root/usr/share/man/man1/velor.1.gz"
depends=$(dpkg-deb -f "$package" Depends)
[[ "$depends" == *libc6* ]] || fail "the package does not depend on libc6: $depends"
maintainer=$(dpkg-deb -f "$package" Maintainer)
[[ "$maintainer" == "The Velor team <"*">" ]] || fail "the package's maintainer is $maintainer"
echo "installed and packaged: $(basename "$package") (Depends: $depends)"

#!/usr/bin/env bash
# Installs Velor into a temporary prefix and checks what a user gets: the
# program runs (a missing document gives status 2 and the report), the manual
# page renders without warnings, the sample and README are there, and the
# Debian package carries the binary and depends on the ncurses runtime.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/velor share/man/man1/velor.1 share/doc/velor/zun1995.dat share/doc/velor/README.md; do
    [ -f "$work/prefix/$file" ] || fail "$file was not installed"
done

# Velor needs a terminal, so it runs under script(1), in a folder without a document.
mkdir "$work/empty"
status=0
output=$(cd "$work/empty" && TERM=xterm script -qec "$work/prefix/bin/velor" /dev/null) || status=$?
[ "$status" -eq 2 ] || fail "the installed velor ended with status $status, not 2"
[[ "$output" == *"Runtime error 002 at 0001:0010."* ]] || fail "no runtime-error report: $output"

warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$work/prefix/share/man/man1/velor.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
if command -v mandoc >/dev/null; then
    mandoc -T lint -W warning "$work/prefix/share/man/man1/velor.1" || fail "mandoc finds fault with the manual page"
fi

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack could not build the package"
package=$(ls "$work"/package/velor_*.deb)
contents=$(dpkg-deb -c "$package")
grep -q '\./usr/bin/velor$' <<<"$contents" || fail "the package has no /usr/bin/velor"
grep -q '\./usr/share/man/man1/velor.1' <<<"$contents" || fail "the package has no manual page"
depends=$(dpkg-deb -f "$package" Depends)
[[ "$depends" == *libncursesw6* ]] || fail "the package does not depend on libncursesw6: $depends"
echo "installed and packaged: $(basename "$package") (Depends: $depends)"

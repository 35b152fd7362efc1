# Sourced by tools/run and tools/test: makes sure Debian packages are installed.

# need_packages PACKAGE...: installs the missing ones with apt-get when run as
# root or with sudo at hand; otherwise names the exact command and stops.
need_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
            echo "Velor needs these packages. Install them with:" >&2
            echo "    sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing what is missing: ${missing[*]}"
    # A fresh machine may not have the package lists yet: fetch them and try again.
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
        { "${as_root[@]}" apt-get update >/dev/null && "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
}

# The packages that build Velor.
BUILD_PACKAGES=(cmake make g++ pkg-config)

# Also what its tests use: GoogleTest, libvterm for the terminal tests, the
# terminfo library and every terminal description Debian has (ncurses-term)
# to check Velor's own reading of terminfo against, clang's libFuzzer,
# clang-format for the layout of the code, man for the manual page, dpkg-dev
# for the Debian package, lintian and devscripts (hardening-check) to check
# that package as Debian does, and headless Chromium with its WebDriver,
# Python and a font with the PC's glyphs for the test of the exported web page.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev libvterm-dev libncurses-dev ncurses-term clang clang-format man-db
    dpkg-dev file lintian devscripts chromium chromium-driver python3 fonts-dejavu-core less)
# Debian keeps clang's fuzzer and sanitizer runtimes in a package of their own.
if apt-cache show libclang-rt-dev >/dev/null 2>&1; then TEST_PACKAGES+=(libclang-rt-dev); fi

#!/bin/sh
# Checks that the Debian/Ubuntu packages the build needs are installed, and installs the missing
# ones with apt-get when run as root; otherwise prints the one command that installs them.
#
#   scripts/setup.sh demo    what `make demo` needs: the programs vorlan and tnt
#   scripts/setup.sh test    that, plus what the tests and the checks of `make test` need
#   scripts/setup.sh r       what the R package's check needs (`make r-check`)
#   scripts/setup.sh windows what `make windows` needs: the MinGW-w64 cross compiler, wine64 to
#                            run the Windows programs in their test, and zip to pack them
#   scripts/setup.sh browser what `make browser-check` needs: Chromium, and Node.js with npm to
#                            drive it (playwright-core, from tests/browser/package-lock.json)
#
# Every package the project needs is listed here and nowhere else.
set -eu

# The programs: compiler and build tools.
DEMO_PACKAGES="cmake g++ make"
# The tests and checks: GoogleTest, the formatting check, and clang with its libFuzzer runtime
# (libclang-rt-dev, only recommended by clang) for the fuzz targets.
TEST_PACKAGES="libgtest-dev clang-format clang libclang-rt-dev"
# The R package's check: R, ape and testthat, as Debian packages them.
R_PACKAGES="r-base-core r-cran-ape r-cran-testthat"
# The Windows release: the cross compiler with POSIX threads (std::thread needs them), wine64 for
# its test, zip and unzip for the archive.
WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix wine64 zip unzip"
# The checks of the results page in a headless browser. Debian's nodejs comes without npm (its
# package npm); other builds of nodejs carry their own npm and conflict with that package.
BROWSER_PACKAGES="chromium nodejs"

case "${1:-test}" in
demo) wanted="$DEMO_PACKAGES" ;;
test) wanted="$DEMO_PACKAGES $TEST_PACKAGES" ;;
r) wanted="$R_PACKAGES" ;;
windows) wanted="$DEMO_PACKAGES $WINDOWS_PACKAGES" ;;
browser)
    wanted="$BROWSER_PACKAGES"
    command -v npm >/dev/null 2>&1 || wanted="$wanted npm"
    ;;
*)
    echo "usage: $0 [demo|test|r|windows|browser]" >&2
    exit 2
    ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "setup: not a Debian-based system, packages not checked; the build needs: $wanted" >&2
    exit 0
fi

missing=""
for package in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
    *"ok installed") ;;
    *) missing="$missing $package" ;;
    esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages:$missing" >&2
    echo "setup: install them with:  sudo apt-get install -y$missing" >&2
    exit 1
fi

echo "setup: installing$missing" >&2
# Another apt run on the machine holds the lock for a while: wait for it rather than fail.
apt-get -o DPkg::Lock::Timeout=600 update
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing

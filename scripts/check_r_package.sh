#!/bin/sh
# Builds the R package of r/vorlan and checks it as CRAN's tools do (`R CMD build`, then
# `R CMD check --no-manual`), its tests running the program built in build/bin. Fails on any
# error or warning of the check. Needs `scripts/setup.sh r` and a built vorlan (`make build`).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
program="$root/build/bin/vorlan"
test -x "$program" || { echo "check_r_package: build vorlan first (make build)" >&2; exit 1; }

# The package carries a copy of the example for its examples and tests: it must be the example.
for file in dolphins_gpa.tps dolphins.nwk; do
    cmp "examples/$file" "r/vorlan/inst/extdata/$file"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
R CMD build "$root/r/vorlan" >build.log 2>&1 || { cat build.log; exit 1; }
status=0
VORLAN="$program" _R_CHECK_FORCE_SUGGESTS_=true R CMD check --no-manual vorlan_*.tar.gz >check.log 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q "^Status: .*\(WARNING\|ERROR\)" check.log; then
    cat check.log
    cat vorlan.Rcheck/tests/testthat.Rout.fail 2>/dev/null || true
    exit 1
fi
grep "^Status:" check.log
echo "R package: built and checked, its tests run against $program"

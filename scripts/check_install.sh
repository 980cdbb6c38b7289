#!/bin/sh
# Installs vorlan into a fresh temporary prefix with `make install`, then runs the installed vorlan
# on the example from another folder with a PATH that holds no tnt: it must find its own tnt in
# PREFIX/libexec/vorlan, and nothing named tnt may land in PREFIX/bin.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

make install PREFIX="$prefix" >/dev/null
test -x "$prefix/bin/vorlan"
test -x "$prefix/libexec/vorlan/tnt"
test ! -e "$prefix/bin/tnt"
test -x "$prefix/bin/vorlan_simulate"

cd "$work"
env PATH=/usr/bin:/bin "$prefix/bin/vorlan" -i "$root/examples/dolphins_gpa.tps" -t "$root/examples/dolphins.tre" \
    -u installed >/dev/null
test -s installed_report.html
test -s installed_branches.csv
echo "make install: vorlan in $prefix/bin runs from another folder with its tnt in $prefix/libexec/vorlan"

#!/bin/sh
# The Windows release checked under wine64 against the Linux programs: the programs unpacked from
# the archive run the example and the whole-run fixtures, and every result file, every console text
# and every exit status must be the Linux run's, byte for byte (the draws of -g come from the clock,
# so its data sets are compared for their form only). Bad inputs end with the same message and
# status 1; a run stopped by Ctrl-C leaves the folder as it was, and a run killed outright is undone
# by the next run in the folder.
#
#   scripts/check_windows.sh LINUX_BIN_FOLDER WINDOWS_ZIP [SEAM_CHECK_EXE]
#
# SEAM_CHECK_EXE, when given, is run first: the checks of the platform seam's Windows files.
set -eu

linux_bin=$(cd "$1" && pwd)
zip_path=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
seam_check=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
root=$(pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d)
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What ships: two programs and the example data, no DLL beside them, nothing but system DLLs named.
mkdir "$work/zip"
(cd "$work/zip" && unzip -q "$zip_path")
release=$work/zip/vorlan-windows-x86_64
for file in vorlan.exe tnt.exe README.txt examples/dolphins_gpa.tps examples/dolphins.tre; do
    [ -f "$release/$file" ] || fail "the archive has no $file"
done
[ -z "$(find "$release" -iname '*.dll')" ] || fail "the archive holds a DLL"
for program in vorlan tnt; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$release/$program.exe" | sed -n 's/^.*DLL Name: //p'); do
        case "$dll" in
        KERNEL32.dll | msvcrt.dll | SHELL32.dll | ADVAPI32.dll | USER32.dll) ;;
        *) fail "$program.exe needs $dll" ;;
        esac
    done
done

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

if [ -n "$seam_check" ]; then
    mkdir "$work/seam"
    (cd "$work/seam" && "$wine" "$seam_check") >"$work/seam.out" 2>&1 || fail "the seam's checks: $(grep -v '^ok' "$work/seam.out")"
    echo "seam: $(grep -c '^ok' "$work/seam.out") checks passed$(grep '^skipped' "$work/seam.out" | sed 's/^/, /')"
fi

# The inputs, the same for both programs and named the same from both case folders.
inputs=$work/in
mkdir -p "$inputs/données 2"
cp examples/* tests/fixtures/e2e/small2d.* tests/fixtures/alignment/dolphins_raw.tps "$inputs/"
cp tests/fixtures/e2e/small2d.tps "$inputs/données 2/petit jeu.tps"
printf 'LM=2\n1 2\nnot a number\n' >"$inputs/bad.tps"

# Runs vorlan in linux/CASE and windows/CASE (created afresh) with the same arguments; the console
# texts and the exit status go to CASE.out, CASE.err and CASE.status beside the folders.
run_both() {
    name=$1
    shift
    mkdir -p "$work/linux/$name" "$work/windows/$name"
    status=0
    (cd "$work/linux/$name" && "$linux_bin/vorlan" "$@" >"../$name.out" 2>"../$name.err") || status=$?
    echo "$status" >"$work/linux/$name.status"
    status=0
    (cd "$work/windows/$name" && "$wine" "$release/vorlan.exe" "$@" >"../$name.out" 2>"../$name.err") || status=$?
    echo "$status" >"$work/windows/$name.status"
}

same_run() {
    name=$1
    for part in out err status; do
        cmp -s "$work/linux/$name.$part" "$work/windows/$name.$part" || fail "$name: standard $part differs"
    done
    diff -r "$work/linux/$name" "$work/windows/$name" >"$work/$name.diff" || fail "$name: result files differ (see below)"
    [ -s "$work/$name.diff" ] && head -n 20 "$work/$name.diff" >&2
    [ "$(cat "$work/linux/$name.status")" = 0 ] || fail "$name: the run failed: $(cat "$work/linux/$name.err")"
    echo "same: $name ($(find "$work/linux/$name" -type f | wc -l) files)"
}

in=../../in
run_both demo -i "$in/dolphins_gpa.tps" -t "$in/dolphins.tre" -u dolphins -y -r 100 -m -c
same_run demo
run_both newick -i "$in/dolphins_gpa.tps" -t "$in/dolphins.nwk" -u whales -d pair
same_run newick
run_both nexus -i "$in/dolphins_gpa.tps" -t "$in/dolphins_mesquite.nex" -u whales -d var -m
same_run nexus
run_both table -i "$in/dolphins_gpa.txt" 39 3 -t "$in/dolphins.tre" -u table -y -r 20
same_run table
run_both small -i "$in/small2d.tps" -t "$in/small2d.tre" -u run -m -c -d pair -y -r 50
same_run small
run_both align -i "$in/dolphins_raw.tps" -t "$in/dolphins.tre" -u whales -d pair --align shape
same_run align
run_both "names en français" -i "$in/données 2/petit jeu.tps" -t "$in/small2d.tre" -u "résultat final" -m
same_run "names en français"

# -g: the same files, each of the same form: the draws pick other specimens, and so many records, so
# a file's form is the set of its kinds of lines and of how many of a kind follow one another, with
# numbers and specimen names taken out.
form_of() {
    sed -E -e 's/^ID=.*/ID=/' -e 's/-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?/N/g' "$1" | uniq -c | sort -u
}
run_both gapped -i "$in/dolphins_gpa.tps" -t "$in/dolphins.tre" -d pair -g 5
(cd "$work/linux/gapped" && ls) >"$work/gapped.linux-names"
(cd "$work/windows/gapped" && ls) >"$work/gapped.windows-names"
cmp -s "$work/gapped.linux-names" "$work/gapped.windows-names" || fail "gapped: not the same files"
for file in $(cat "$work/gapped.linux-names"); do
    [ "$(form_of "$work/linux/gapped/$file")" = "$(form_of "$work/windows/gapped/$file")" ] ||
        fail "gapped: $file is not of the same form"
done
echo "same form: gapped ($(wc -l <"$work/gapped.linux-names") files)"

# Bad inputs: the same message, status 1, nothing written.
for bad in "missing" "bad data" "wrong tree"; do
    case "$bad" in
    missing) set -- -i missing.tps -t "$in/dolphins.tre" ;;
    "bad data") set -- -i "$in/bad.tps" -t "$in/dolphins.tre" ;;
    "wrong tree") set -- -i "$in/dolphins_gpa.tps" -t "$in/dolphins_gpa.tps" ;;
    esac
    run_both "$bad" "$@"
    for part in out err status; do
        cmp -s "$work/linux/$bad.$part" "$work/windows/$bad.$part" || fail "$bad: standard $part differs"
    done
    [ "$(cat "$work/windows/$bad.status")" = 1 ] || fail "$bad: exit status $(cat "$work/windows/$bad.status"), not 1"
    [ -z "$(ls -A "$work/windows/$bad")" ] || fail "$bad: the failed run left files"
    echo "same refusal: $bad"
done

# Interruptions, in a folder holding the demo's results: a long run is stopped once its journal
# shows it writing.
long_run="-i $in/dolphins_gpa.tps -t $in/dolphins.tre -u dolphins -y -r 1000000 -m -c"
start_long_run() {
    folder=$1
    # shellcheck disable=SC2086 # the words of the long run
    (cd "$folder" && exec "$wine" "$release/vorlan.exe" $long_run >"../$2.out" 2>"../$2.err") &
    run_pid=$!
    waited=0
    until grep -q '^W ' "$folder/.vorlan.lock" 2>/dev/null; do
        sleep 0.2
        waited=$((waited + 1))
        [ "$waited" -lt 300 ] || break
    done
    sleep 1
}

cp -R "$work/windows/demo" "$work/windows/ctrl-c"
cp -R "$work/windows/demo" "$work/before"
start_long_run "$work/windows/ctrl-c" ctrl-c
kill -INT "$run_pid" # what wine turns into the console's Ctrl-C
status=0
wait "$run_pid" || status=$?
[ "$status" = 130 ] || fail "ctrl-c: exit status $status, not 130"
grep -q 'interrupted by SIGINT' "$work/windows/ctrl-c.err" || fail "ctrl-c: no interruption message"
diff -r "$work/before" "$work/windows/ctrl-c" >/dev/null || fail "ctrl-c: the folder is not as it was"
[ ! -e "$work/windows/ctrl-c/.vorlan.lock" ] || fail "ctrl-c: the lock file was left"
echo "undone: ctrl-c"

# A second run in the folder waits for the lock of the first, and goes on once the first is stopped.
mkdir "$work/windows/waiting"
start_long_run "$work/windows/waiting" waiting
first_pid=$run_pid
(cd "$work/windows/waiting" && exec "$wine" "$release/vorlan.exe" -i "$in/dolphins_gpa.tps" \
    -t "$in/dolphins.tre" -u dolphins -y -r 100 -m -c >/dev/null 2>"../second.err") &
second_pid=$!
waited=0
until grep -q 'waiting for another run' "$work/windows/second.err" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt 150 ] || break
done
grep -q 'waiting for another run' "$work/windows/second.err" || fail "waiting: the second run did not wait"
kill -INT "$first_pid"
wait "$first_pid" || true
status=0
wait "$second_pid" || status=$?
[ "$status" = 0 ] || fail "waiting: the second run failed: $(cat "$work/windows/second.err")"
diff -r "$work/linux/demo" "$work/windows/waiting" >/dev/null || fail "waiting: the second run's results differ"
echo "waited: a second run in the folder"

cp -R "$work/windows/demo" "$work/windows/killed"
start_long_run "$work/windows/killed" killed
kill -KILL "$run_pid"
wait "$run_pid" 2>/dev/null || true
"$wineserver" -w
head -n 1 "$work/windows/killed/.vorlan.lock" | grep -q 'VORLAN run journal' || fail "killed: no journal left"
if ps -eo args | grep -q '[t]nt\.exe'; then
    fail "killed: tnt.exe outlived the run"
fi
status=0
(cd "$work/windows/killed" && "$wine" "$release/vorlan.exe" -i "$in/dolphins_gpa.tps" -t "$in/dolphins.tre" \
    -u dolphins -y -r 100 -m -c >/dev/null 2>"../killed.err") || status=$?
[ "$status" = 0 ] || fail "killed: the next run failed: $(cat "$work/windows/killed.err")"
grep -q 'earlier run in this folder was killed' "$work/windows/killed.err" || fail "killed: no recovery note"
diff -r "$work/linux/demo" "$work/windows/killed" >/dev/null || fail "killed: the next run's results differ"
echo "undone: killed"

if [ "$failures" -gt 0 ]; then
    echo "check_windows: $failures failures" >&2
    exit 1
fi
echo "check_windows: the Windows programs give the Linux results"
cd "$root"

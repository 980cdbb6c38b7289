#!/bin/sh
# Runs every fuzzing target for a bounded time, each from its committed seeds (corpus/TARGET) plus
# the inputs earlier runs found (kept in the build folder, never in the sources). Prints the
# executions of each target and fails when any target finds a crash, a sanitizer report, a hang
# (more than 10 seconds on one input) or an input that takes more than 2 GB.
#
#   tests/fuzz/run_targets.sh BIN_DIR SECONDS [TARGET ...]
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 BIN_DIR SECONDS [TARGET ...]" >&2
    exit 2
fi
# Absolute paths: a target may change its working folder (tnt_commands_fuzz does).
bin=$(cd "$1" && pwd) || exit 2
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(dirname "$bin")/fuzz-work
targets="$*"
if [ -z "$targets" ]; then
    targets="tps_reader_fuzz text_reader_fuzz specimen_files_fuzz tree_reader_fuzz links_reader_fuzz tnt_node_numbers_fuzz tnt_landmark_log_fuzz
             tnt_ages_fuzz tnt_commands_fuzz tnt_matrix_fuzz"
fi

failed=""
for target in $targets; do
    corpus="$work/corpus/$target"
    log="$work/$target.log"
    mkdir -p "$corpus" "$work/findings"
    set -- -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/findings/$target-"
    if [ -f "$here/dict/$target.dict" ]; then
        set -- "$@" -dict="$here/dict/$target.dict"
    fi
    "$bin/$target" "$@" "$corpus" "$here/corpus/$target" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ "$status" -ne 0 ]; then
        failed="$failed $target"
        echo "$target: FINDING after ${runs:-?} executions (log: $log)"
        tail -n 40 "$log"
    else
        echo "$target: ${runs:-?} executions in ${seconds} s, no finding"
    fi
done

if [ -n "$failed" ]; then
    echo "fuzzing found problems in:$failed" >&2
    exit 1
fi

#!/bin/sh
# Prints a table of changes (PREFIX_branches.csv) for reading on a terminal: one line per branch
# with its changes in aligned stages, their heterochrony terms, support and decay (onset|offset,
# "-" where there is none), and whether that support rests on a species never resampled.
#
#   scripts/show_table.sh PREFIX_branches.csv
set -eu
[ $# -eq 1 ] || { echo "usage: $0 PREFIX_branches.csv" >&2; exit 2; }

awk '
# One record into f[1..n], RFC 4180 quotes taken off (a record is one line here).
function split_record(line,    n, i, c, field, quoted) {
    n = 0; field = ""; quoted = 0
    for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (quoted) {
            if (c == "\"" && substr(line, i + 1, 1) == "\"") { field = field c; i++ }
            else if (c == "\"") quoted = 0
            else field = field c
        } else if (c == "\"") quoted = 1
        else if (c == ",") { f[++n] = field; field = "" }
        else field = field c
    }
    f[++n] = field
    return n
}
function dash(value) { return value == "" ? "-" : value }
{
    sub(/\r$/, "")
    split_record($0)
    if (NR == 1) {
        for (i in f) column[f[i]] = i
        row[0] = sprintf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s", "parent", "child", "onset", "offset",
                         "heterochrony", "support", "decay", "never resampled")
        next
    }
    terms = f[column["onset_term"]]
    if (f[column["offset_term"]] != "") terms = (terms == "" ? "" : terms ", ") f[column["offset_term"]]
    row[NR - 1] = sprintf("%s\t%s\t%s\t%s\t%s\t%s|%s\t%s|%s\t%s", f[column["parent"]], f[column["child"]],
                          f[column["onset_change"]], f[column["offset_change"]], dash(terms),
                          dash(f[column["onset_support"]]), dash(f[column["offset_support"]]),
                          dash(f[column["onset_decay"]]), dash(f[column["offset_decay"]]),
                          f[column["never_resampled"]] == "TRUE" ? "yes" : "no")
}
END {
    for (r = 0; r < NR; r++) {
        n = split(row[r], cell, "\t")
        for (i = 1; i <= n; i++) if (length(cell[i]) > width[i]) width[i] = length(cell[i])
    }
    for (r = 0; r < NR; r++) {
        n = split(row[r], cell, "\t")
        line = ""
        for (i = 1; i <= n; i++) line = line (i < n ? sprintf("%-" width[i] "s  ", cell[i]) : cell[i])
        print "  " line
    }
}
' "$1"

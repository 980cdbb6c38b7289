#!/bin/sh
# Renumbers a links file (one pair of landmark numbers per line, comma or blanks between them) for
# a data set that keeps only some of the source's landmarks. KEPT lists the source's numbers of the
# kept landmarks in their new order, separated by commas or blanks; "21-42" stands for a run. The
# renumbered pairs go to standard output; a pair naming a landmark that was not kept is left out
# and named on standard error, and so is a line that is not a pair of numbers.
#
#   scripts/renumber_links.sh "2 3 4 5 11-14 21-42 44 49 53-56 60 61 63" landpairs_LM.csv > links.csv
set -eu

if [ "$#" -ne 2 ]; then
    echo "usage: $0 KEPT LINKS_FILE" >&2
    exit 2
fi
[ -r "$2" ] || {
    echo "$0: cannot read $2" >&2
    exit 1
}

awk -v kept="$1" '
BEGIN {
    count = split(kept, items, /[ ,]+/)
    n = 0
    for (i = 1; i <= count; ++i) {
        if (items[i] == "") continue
        if (items[i] ~ /^[0-9]+-[0-9]+$/) {
            split(items[i], ends, "-")
            for (k = ends[1] + 0; k <= ends[2] + 0; ++k) newNumber[k] = ++n
        } else if (items[i] ~ /^[0-9]+$/) {
            newNumber[items[i] + 0] = ++n
        } else {
            print "renumber_links: not a landmark number or run: " items[i] > "/dev/stderr"
            failed = 1
            exit 1
        }
    }
}
{
    sub(/\r$/, "")
    if ($0 ~ /^[ \t]*$/) next
    fields = split($0, pair, /[ \t,;]+/)
    if (pair[1] == "") { pair[1] = pair[2]; pair[2] = pair[3]; --fields }
    if (fields != 2 || pair[1] !~ /^[0-9]+$/ || pair[2] !~ /^[0-9]+$/) {
        print "renumber_links: line " NR " is not a pair of landmark numbers, left out: " $0 > "/dev/stderr"
        next
    }
    a = pair[1] + 0
    b = pair[2] + 0
    if (!(a in newNumber) || !(b in newNumber)) {
        print "renumber_links: line " NR " (" a "," b ") names a landmark that was not kept, left out" > "/dev/stderr"
        next
    }
    print newNumber[a] "," newNumber[b]
}
END { if (failed) exit 1 }
' "$2"

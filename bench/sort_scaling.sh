#!/bin/sh
# SORT TO and INDEX ON at two table sizes: time and peak memory of each,
# and the ratio of the large table's time to the small one's.
#
#   bench/sort_scaling.sh [SMALL [LARGE [RUNS]]]   (defaults 1000000, 10000000, 5)
#
# Makes both benchmark tables with xbbench gen in a temporary directory
# (the large one takes 76 bytes a record: 760 MB for 10,000,000; check the
# free space first), then RUNS alternating whole-process runs of
# `xbbench sort T OUT NAME` and `xbbench index T OUT NAME` on each table,
# the output removed before each run, untimed. Prints the medians of the
# wall time and of the peak resident set size (/usr/bin/time -f %M) and the
# processors the runs may use. Everything is removed at the end.
# XBBENCH names the xbbench binary (default: build/bench/xbbench).
set -eu

small=${1:-1000000}
large=${2:-10000000}
runs=${3:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
xbbench=${XBBENCH:-$here/build/bench/xbbench}
[ -x "$xbbench" ] || { echo "no xbbench at $xbbench (build first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/sort_scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
"$xbbench" gen SMALL.DBF "$small" >/dev/null
"$xbbench" gen LARGE.DBF "$large" >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
run() {  # op table: appends "seconds kb" to op_table.txt
    rm -f OUT.DBF OUT.NTX
    if [ "$1" = sort ]; then
        /usr/bin/time -f '%e %M' -o time.out "$xbbench" sort "$2.DBF" OUT.DBF NAME >/dev/null
    else
        /usr/bin/time -f '%e %M' -o time.out "$xbbench" index "$2.DBF" OUT.NTX NAME >/dev/null
    fi
    cat time.out >>"$1_$2.txt"
}

i=0
while [ "$i" -lt "$runs" ]; do
    for op in sort index; do
        run "$op" SMALL
        run "$op" LARGE
    done
    i=$((i + 1))
done

echo "records: $small and $large, runs: $runs, processors usable: $(nproc)"
for op in sort index; do
    s=$(cut -d' ' -f1 "${op}_SMALL.txt" | median)
    l=$(cut -d' ' -f1 "${op}_LARGE.txt" | median)
    sk=$(cut -d' ' -f2 "${op}_SMALL.txt" | median)
    lk=$(cut -d' ' -f2 "${op}_LARGE.txt" | median)
    echo "$op NAME: $small records ${s} s, peak ${sk} KB; $large records ${l} s, peak ${lk} KB" \
         "(runs: $(cut -d' ' -f1 "${op}_LARGE.txt" | tr '\n' ' '))"
    awk -v a="$l" -v b="$s" -v op="$op" 'BEGIN { printf "%s: large / small time %.1f\n", op, a / b }'
done

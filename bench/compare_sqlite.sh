#!/bin/sh
# INDEX ON NAME against SQLite's CREATE INDEX on the same data, and the peak
# memory of INDEX ON, in one run; also INDEX ON "NAME+Balken( .T.)", the
# program's own key with its progress call (xbbench counts the calls).
#
#   bench/compare_sqlite.sh [RECORDS [RUNS]]     (defaults 1000000 and 5)
#
# Makes the benchmark table with xbbench gen in a temporary directory; when
# sqlite3 is installed, it also imports the same rows into an SQLite copy
# (names without their trailing blanks, as an import would give them).
# Then RUNS alternating whole-process runs of each side: `xbbench index`
# (INDEX ON NAME, flushed and renamed into place) and `sqlite3 copy.db
# "CREATE INDEX ..."` (its index dropped before each run, untimed). Prints
# the median wall time of each, their ratio, the median peak resident set
# size of INDEX ON (/usr/bin/time -f %M, mapped file pages included) and
# the processors the runs may use. Without sqlite3 the ratio is skipped.
# XBBENCH names the xbbench binary (default: build/bench/xbbench).
set -eu

records=${1:-1000000}
runs=${2:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
xbbench=${XBBENCH:-$here/build/bench/xbbench}
[ -x "$xbbench" ] || { echo "no xbbench at $xbbench (build first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/compare_sqlite.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

"$xbbench" gen BENCH.DBF "$records" >/dev/null
have_sqlite=no
if command -v sqlite3 >/dev/null 2>&1; then
    have_sqlite=yes
    echo "sqlite3 found ($(sqlite3 --version | cut -d' ' -f1)): building the SQLite copy"
    "$xbbench" list BENCH.DBF \
        'TRIM(NAME)+"|"+TRIM(ORT)+"|"+LTRIM(STR(BETRAG,10,2))+"|"+DTOS(DATUM)+"|"+IIF(AKTIV,"1","0")+"|"+LTRIM(STR(NR,6))' \
        | grep '|' >rows.csv
    sqlite3 copy.db \
        "CREATE TABLE t(name TEXT, ort TEXT, betrag REAL, datum TEXT, aktiv INTEGER, nr INTEGER);" \
        ".mode list" ".separator |" ".import rows.csv t"
    rm -f rows.csv
else
    echo "sqlite3 not installed: INDEX ON is measured alone, the ratio is skipped"
fi

# Wall seconds and peak KB of one whole-process run: "seconds kb".
measure() {
    /usr/bin/time -f '%e %M' -o time.out "$@" >/dev/null
    cat time.out
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >ours.txt
: >ours_kb.txt
: >theirs.txt
: >balken.txt
i=0
while [ "$i" -lt "$runs" ]; do
    set -- $(measure "$xbbench" index BENCH.DBF BYNAME.NTX NAME)
    echo "$1" >>ours.txt
    echo "$2" >>ours_kb.txt
    set -- $(measure "$xbbench" index BENCH.DBF BYNAME.NTX "NAME+Balken( .T.)")
    echo "$1" >>balken.txt
    if [ "$have_sqlite" = yes ]; then
        sqlite3 copy.db "DROP INDEX IF EXISTS byname;"
        set -- $(measure sqlite3 copy.db "CREATE INDEX byname ON t(name);")
        echo "$1" >>theirs.txt
    fi
    i=$((i + 1))
done

ours=$(median <ours.txt)
kb=$(median <ours_kb.txt)
echo "records: $records, runs: $runs, processors usable: $(nproc)"
echo "INDEX ON NAME: median ${ours} s (runs: $(tr '\n' ' ' <ours.txt)), peak ${kb} KB"
echo "INDEX ON NAME+Balken( .T.): median $(median <balken.txt) s (runs: $(tr '\n' ' ' <balken.txt))"
if [ "$have_sqlite" = yes ]; then
    theirs=$(median <theirs.txt)
    echo "SQLite CREATE INDEX: median ${theirs} s (runs: $(tr '\n' ' ' <theirs.txt))"
    awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio INDEX ON / CREATE INDEX: %.2f (goal at most 0.5)\n", a / b }'
fi

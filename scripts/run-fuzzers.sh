#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds each; fails on a crash.
set -eu
dir=$1; secs=${2:-5}
shopt -s nullglob
found=0
for f in "$dir"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name=$(basename "$f")
  corpus="$dir/corpus/$name"; mkdir -p "$corpus"
  echo "fuzzing $name for ${secs}s"
  "$f" -max_total_time="$secs" -max_len=4096 -rss_limit_mb=1024 -timeout=10 "$corpus" >"$dir/$name.log" 2>&1 || {
    echo "fuzz target $name failed:"; tail -40 "$dir/$name.log"; exit 1; }
done
[ $found -eq 1 ] || echo "no fuzz targets built"

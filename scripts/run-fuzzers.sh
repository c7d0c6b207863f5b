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
  # Each target gets its own temporary directory, which must be empty again
  # when it ends: scratch files of a target stay out of /tmp.
  scratch=$(mktemp -d)
  TMPDIR="$scratch" "$f" -max_total_time="$secs" -max_len=4096 -rss_limit_mb=1024 -timeout=10 "$corpus" \
    >"$dir/$name.log" 2>&1 || {
    echo "fuzz target $name failed:"; tail -40 "$dir/$name.log"; rm -rf "$scratch"; exit 1; }
  left=$(ls -A "$scratch")
  rm -rf "$scratch"
  if [ -n "$left" ]; then echo "fuzz target $name left behind in its temporary directory: $left"; exit 1; fi
done
[ $found -eq 1 ] || echo "no fuzz targets built"

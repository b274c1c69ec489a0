#!/usr/bin/env bash
# Compares two fogrender programs on the same whole-program run, by the CPU
# time (user + system) of each, runs alternating so that a busy machine
# slows both alike; prints each one's median and the ratio of the medians.
#
#   bench/fogrender_scene_ratio.sh BEFORE AFTER [runs] [scene options...]
#
# BEFORE and AFTER are fogrender programs (each loads the fog.so it was
# built with); the default run is "scene --size 1280x720". AFTER runs with
# --jobs 1 (one process, as BEFORE, which may predate the option).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE AFTER [runs] [scene options...]" >&2
  exit 2
fi
before=$1
after=$2
runs=${3:-9}
shift $(($# < 3 ? $# : 3))
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(--size 1280x720)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# CPU seconds of one run, from bash's own accounting of the child.
cpu_seconds() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.4f\n", $1 + $2 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

b=()
a=()
for _ in $(seq "$runs"); do
  b+=("$(cpu_seconds "$before" --out "$out/before" scene "${options[@]}")")
  a+=("$(cpu_seconds "$after" --out "$out/after" scene --jobs 1 "${options[@]}")")
done
mb=$(printf '%s\n' "${b[@]}" | median)
ma=$(printf '%s\n' "${a[@]}" | median)
awk -v b="$mb" -v a="$ma" -v n="$runs" \
  'BEGIN { printf "before %.3f s, after %.3f s (CPU, medians of %d runs): %.2fx as fast\n", b, a, n, b / a }'

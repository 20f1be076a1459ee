#!/usr/bin/env bash
# Whole-process timing of laying out a 128 MB disk's partitions (created, then
# "1. EXT3 - FAT " without protection), beside dd writing the same amount of zeros
# (the disk's 128 MB and its partitions' 128 MB). Prints the medians, their ratio and
# the program's peak resident memory.
# Usage: bash bench/particiones.sh PATH_TO_TOVARN [RUNS]
set -euo pipefail

tovarn=$(realpath "${1:?usage: particiones.sh PATH_TO_TOVARN [RUNS]}")
runs=${2:-7}

if [ ! -x /usr/bin/time ]; then
  apt-get install -y time >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y time >/dev/null; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Main menu: create disk b of 128 MB; list, open it, create the partitions (EXT3 - FAT,
# no protection), leave the disk, go back and quit.
input=$'1\nb\n128\n2\n1\n2\n1\n2\n9\n2\n3\n'

ahora() { date +%s%N; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

prog=()
ref=()
mem=()
for ((i = 0; i < runs; i++)); do
  dir="$work/run$i"
  mkdir -p "$dir"
  t0=$(ahora)
  (cd "$dir" && /usr/bin/time -f %M -o "$work/mem" "$tovarn" <<<"$input" >"$work/out")
  t1=$(ahora)
  grep -q "Particiones creadas" "$work/out" || { echo "the layout did not finish" >&2; exit 1; }
  prog+=($(((t1 - t0) / 1000)))
  mem+=("$(tail -n 1 "$work/mem")")
  rm -rf "$dir"

  t0=$(ahora)
  dd if=/dev/zero of="$work/dd.img" bs=1M count=256 status=none
  t1=$(ahora)
  ref+=($(((t1 - t0) / 1000)))
  rm -f "$work/dd.img"
done

mp=$(printf '%s\n' "${prog[@]}" | median)
mr=$(printf '%s\n' "${ref[@]}" | median)
mm=$(printf '%s\n' "${mem[@]}" | sort -n | tail -n 1)
echo "particiones 128 MB: tovarn median $(awk -v u="$mp" 'BEGIN {printf "%.1f", u / 1000}') ms," \
  "dd 256 MiB median $(awk -v u="$mr" 'BEGIN {printf "%.1f", u / 1000}') ms," \
  "ratio $(awk -v a="$mp" -v b="$mr" 'BEGIN {printf "%.2f", a / b}')x," \
  "peak memory $(awk -v k="$mm" 'BEGIN {printf "%.1f", k / 1024}') MiB ($runs runs)"

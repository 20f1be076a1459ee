#!/usr/bin/env bash
# Whole-process timing of creating a 128 MB disk with the program, beside dd writing
# the same number of zero bytes. Prints both medians and their ratio.
# Usage: bash bench/crear_disco.sh PATH_TO_TOVARN [RUNS]
set -euo pipefail

tovarn=$(realpath "${1:?usage: crear_disco.sh PATH_TO_TOVARN [RUNS]}")
runs=${2:-9}
dir=$(mktemp -d "${TMPDIR:-/tmp}/tovarn-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

ahora_ns() { date +%s%N; }

# Median of the numbers given, in the unit they are in.
mediana() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

programa=()
referencia=()
for ((i = 0; i < runs; i++)); do
  rm -rf sistema zeros
  t0=$(ahora_ns)
  printf '1\ndk\n128\n3\n' | "$tovarn" >/dev/null
  t1=$(ahora_ns)
  [ "$(stat -c %s sistema/dk)" -eq $((128 << 20)) ] || { echo "disco de tamaño incorrecto" >&2; exit 1; }
  dd if=/dev/zero of=zeros bs=1M count=128 status=none
  t2=$(ahora_ns)
  programa+=($(((t1 - t0) / 1000)))
  referencia+=($(((t2 - t1) / 1000)))
done

mp=$(mediana "${programa[@]}")
mr=$(mediana "${referencia[@]}")
awk -v p="$mp" -v r="$mr" -v n="$runs" 'BEGIN {
  printf "crear_disco 128 MB (%d runs): tovarn median %.1f ms, dd median %.1f ms, ratio %.2f\n",
         n, p / 1000, r / 1000, p / r }'

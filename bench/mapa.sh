#!/usr/bin/env bash
# The disk's picture on the 128 MB disk that bench/carga.py's long session leaves, EXT3
# active and FAT active: the page's size, and the whole-process time of `tovarn --mapa`
# beside `tovarn --verificar` on the same disk (medians and their ratio; the aims are a
# page of at most 2 MB written in at most twice the verifier's time). Where chromium is
# installed, also what headless Chromium takes to load the page and make it work, and to
# light up one file (the page's own timings, read from its body's data-ms-listo and
# data-ms-seleccion attributes), and the whole browser run.
# Usage: bash bench/mapa.sh PATH_TO_TOVARN [RUNS]
set -euo pipefail

tovarn=$(realpath "${1:?usage: mapa.sh PATH_TO_TOVARN [RUNS]}")
runs=${2:-7}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/tovarn-mapa-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/carga.py" "$work/carga" >/dev/null

ahora_us() { echo $(($(date +%s%N) / 1000)); }
mediana() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fallo() { echo "mapa.sh: $*" >&2; exit 1; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f ms", u / 1000}'; }

for a in ext3 fat; do
  d="$work/$a"
  mkdir -p "$d"
  (cd "$d" && "$tovarn" <"$work/carga/prepara-$a.in" >/dev/null && "$tovarn" <"$work/carga/sesion-$a.in" >salida)
  (cd "$d" && "$tovarn" --verificar bench >/dev/null) || fallo "$a: the disk the session left is not sound"
  verificar=()
  mapa=()
  for ((i = 0; i < runs; i++)); do
    t0=$(ahora_us)
    (cd "$d" && "$tovarn" --verificar bench >/dev/null)
    t1=$(ahora_us)
    (cd "$d" && "$tovarn" --mapa bench >/dev/null)
    t2=$(ahora_us)
    verificar+=($((t1 - t0)))
    mapa+=($((t2 - t1)))
  done
  mv=$(mediana "${verificar[@]}")
  mm=$(mediana "${mapa[@]}")
  pagina="$d/reporte/bench_mapa.html"
  bytes=$(stat -c %s "$pagina")
  nombre=$([ "$a" = ext3 ] && echo "EXT3 activa" || echo "FAT activa ")
  awk -v n="$nombre" -v b="$bytes" -v m="$mm" -v v="$mv" -v r="$runs" 'BEGIN {
    printf "mapa 128 MB, carga larga, %s (%d runs, medians): page %.2f MB (%d bytes); --mapa %.1f ms, --verificar %.1f ms, ratio %.2fx\n",
           n, r, b / 1048576, b, m / 1000, v / 1000, m / v }'

  command -v chromium >/dev/null || continue
  ruta=$(grep -o 'data-entrada="[^"]*" class="archivo' "$pagina" | sed -n 1p | cut -d'"' -f2)
  [ -n "$ruta" ] || fallo "$a: the page lists no file"
  listo=()
  seleccion=()
  total=()
  for ((i = 0; i < runs; i++)); do
    t0=$(ahora_us)
    chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/perfil" --dump-dom \
      "file://$pagina#ruta=$ruta" 2>/dev/null >"$work/dom.html"
    t1=$(ahora_us)
    cuerpo=$(grep -o '<body[^>]*>' "$work/dom.html")
    grep -q 'data-errores=""' <<<"$cuerpo" || fallo "$a: the page's script failed: $cuerpo"
    listo+=($(sed 's/.*data-ms-listo="\([0-9.]*\)".*/\1/' <<<"$cuerpo"))
    seleccion+=($(sed 's/.*data-ms-seleccion="\([0-9.]*\)".*/\1/' <<<"$cuerpo"))
    total+=($((t1 - t0)))
  done
  echo "  chromium headless ($runs runs, medians): page ready after $(mediana "${listo[@]}") ms," \
    "lighting up $ruta $(mediana "${seleccion[@]}") ms; whole browser run $(ms "$(mediana "${total[@]}")")"
done

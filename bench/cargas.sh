#!/usr/bin/env bash
# Whole-process timing of a long session (folders, files, edits, renames, deletions, a
# recursive listing and a search; bench/carga.py) on a 128 MB disk, EXT3 active and FAT
# active, beside debugfs and mtools doing the same operations. Each run starts from a
# fresh image: ours from a partitioned disk prepared once and copied before the run, the
# peers from a freshly made file system; only the session is timed. Prints the medians,
# the ratios (ours / peer) and the program's peak resident memory.
# Usage: bash bench/cargas.sh PATH_TO_TOVARN [RUNS]
#   CARGA_OPCIONES="--carpetas 30 ..." passes other sizes to bench/carga.py (another
#   plan too: bench/carpeta_grande.sh is this script on "--carpeta-grande 300").
#   CARGA_TITULO names the workload in the figures (default "carga larga").
#   TOVARN_ANTES=OTHER_TOVARN also times another build of the program (one from before a
#   change) in the same rounds, and prints the ratio of the two.
set -euo pipefail

tovarn=$(realpath "${1:?usage: cargas.sh PATH_TO_TOVARN [RUNS]}")
antes=${TOVARN_ANTES:+$(realpath "$TOVARN_ANTES")}
runs=${2:-5}
here=$(dirname "$(realpath "$0")")
# shellcheck source=bench/comun.sh
. "$here/comun.sh"
instalar debugfs e2fsprogs
instalar mke2fs e2fsprogs
instalar mformat mtools
[ -x /usr/bin/time ] || { instalar /usr/bin/time time; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tovarn-cargas-XXXXXX")
trap 'rm -rf "$work"' EXIT
carga="$work/carga"
# shellcheck disable=SC2086
python3 "$here/carga.py" "$carga" --imagen-fat "$work/fat.img" ${CARGA_OPCIONES:-}

fallo() { echo "cargas.sh: $*" >&2; exit 1; }

# The partitioned disks, made once with the program itself.
for a in ext3 fat; do
  mkdir -p "$work/prep-$a"
  (cd "$work/prep-$a" && "$tovarn" <"$carga/prepara-$a.in" >salida)
  grep -qxF "Particiones creadas" "$work/prep-$a/salida" || fallo "the $a disk was not partitioned"
done

# A fresh image for each workload; none of this is timed.
preparar() {
  case $1 in
    ext3 | fat | ext3-antes | fat-antes)
      rm -rf "$work/run" && mkdir -p "$work/run/sistema"
      cp "$work/prep-${1%-antes}/sistema/bench" "$work/run/sistema/bench" ;;
    debugfs)
      rm -f "$work/ext3.img" && truncate -s 128M "$work/ext3.img"
      mke2fs -q -t ext3 -F "$work/ext3.img" ;;
    mtools)
      rm -f "$work/fat.img"
      mformat -C -i "$work/fat.img" -T 262144 -h 16 -s 32 :: ;;
  esac
}

# One session; its output goes to $2.
correr() {
  case $1 in
    ext3 | fat) (cd "$work/run" && "$tovarn" <"$carga/sesion-$1.in" >"$2") ;;
    ext3-antes | fat-antes) (cd "$work/run" && "$antes" <"$carga/sesion-${1%-antes}.in" >"$2") ;;
    debugfs) debugfs -w -f "$carga/debugfs.cmd" "$work/ext3.img" >"$2" 2>"$2.err" ;;
    mtools) sh -e "$carga/mtools.sh" >"$2" ;;
  esac
}

# One untimed run of each, checked: the program printed every success of the plan and
# no refusal; debugfs reported nothing and left a clean file system. Ours also gives
# its peak memory here.
declare -A memoria
for w in ext3 fat; do
  preparar "$w"
  (cd "$work/run" && /usr/bin/time -f %M -o "$work/mem" "$tovarn" <"$carga/sesion-$w.in" >"$work/out")
  memoria[$w]=$(tail -n 1 "$work/mem")
  while IFS=$'\t' read -r n linea; do
    [ "$(grep -cxF -- "$linea" "$work/out")" = "$n" ] || fallo "$w: expected $n times: $linea"
  done <"$carga/esperado.txt"
  ! grep -q -e "Seleccione una opcion valida" -e "Error" -e "no existe" -e "en uso" "$work/out" ||
    fallo "$w: the session was refused somewhere"
done
preparar debugfs
correr debugfs "$work/out"
! grep -v '^debugfs [0-9]' "$work/out.err" | grep -q . || fallo "debugfs: $(head -n 3 "$work/out.err")"
e2fsck -fn "$work/ext3.img" >/dev/null 2>&1 || fallo "debugfs left a damaged file system"
preparar mtools
correr mtools "$work/out" || fallo "mtools: a command failed"

todos="ext3 fat debugfs mtools"
[ -z "$antes" ] || todos="$todos ext3-antes fat-antes"
declare -A tiempos
for ((i = 0; i < runs; i++)); do
  for w in $todos; do
    preparar "$w"
    t0=$(ahora_us)
    correr "$w" /dev/null
    t1=$(ahora_us)
    tiempos[$w]+=" $((t1 - t0))"
  done
done

declare -A med
for w in $todos; do
  # shellcheck disable=SC2086
  med[$w]=$(mediana ${tiempos[$w]})
done
ms() { awk -v u="$1" 'BEGIN {printf "%.1f ms", u / 1000}'; }
razon() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
echo "${CARGA_TITULO:-carga larga} 128 MB, every step checked ($runs runs, medians):"
for w in ext3 fat; do
  nombre=$([ "$w" = ext3 ] && echo "EXT3 activa" || echo "FAT activa ")
  echo "  tovarn $nombre $(ms "${med[$w]}"), peak memory $(mib "${memoria[$w]}");" \
    "vs debugfs -f $(ms "${med[debugfs]}") ratio $(razon "${med[$w]}" "${med[debugfs]}");" \
    "vs mtools $(ms "${med[mtools]}") ratio $(razon "${med[$w]}" "${med[mtools]}")"
done
if [ -n "$antes" ]; then
  for w in ext3 fat; do
    echo "  $w activa: this build $(ms "${med[$w]}") vs $antes $(ms "${med[$w-antes]}")," \
      "ratio $(razon "${med[$w]}" "${med[$w-antes]}")"
  done
fi

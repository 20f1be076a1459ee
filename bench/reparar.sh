#!/usr/bin/env bash
# Checking a disk: `tovarn --verificar` on the disk bench/carga.py's long session leaves
# (EXT3 active and FAT active) beside `e2fsck -fn` on an ext3 image and `fsck.fat -n` on a
# FAT image of the same size holding the same tree (made with mke2fs and debugfs -w, and
# with mkfs.fat and the mtools commands, from the same workload). Whole-process medians
# of RUNS runs (interleaved, so that a busy machine weighs on all alike), their ratios,
# and each one's peak resident memory. Also the verifier on a copy of each disk whose
# every byte is written (cp --sparse=never: no space left that the file system knows to
# be zeros, so the verifier reads all of it). Where the program knows `--reparar`, also
# `tovarn --reparar` on the sound disk itself (it must stay unwritten) and on a copy
# with a few bytes of a record flipped (each run on a fresh copy; only the command is
# timed).
# Sizes: 128 MB with the long session, and 4 MB with a smaller one (the long one does not
# fit); REPARAR_TAMANOS="128" chooses. TOVARN_ANTES=OTHER_TOVARN also times another
# build of the program (one from before a change) on disks of its own, made by it.
# Usage: bash bench/reparar.sh PATH_TO_TOVARN [RUNS]
set -euo pipefail

tovarn=$(realpath "${1:?usage: reparar.sh PATH_TO_TOVARN [RUNS]}")
runs=${2:-11}
antes=${TOVARN_ANTES:+$(realpath "$TOVARN_ANTES")}
tamanos=${REPARAR_TAMANOS:-4 128}
here=$(dirname "$(realpath "$0")")
# shellcheck source=bench/comun.sh
. "$here/comun.sh"
instalar debugfs e2fsprogs
instalar mke2fs e2fsprogs
instalar e2fsck e2fsprogs
instalar mmd mtools
instalar mkfs.fat dosfstools
instalar fsck.fat dosfstools
[ -x /usr/bin/time ] || { instalar /usr/bin/time time; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tovarn-reparar-XXXXXX")
trap 'rm -rf "$work"' EXIT

fallo() { echo "reparar.sh: $*" >&2; exit 1; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f ms", u / 1000}'; }
razon() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
# The peak resident memory of one run of a command, in KiB.
memoria() { /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null 2>&1 || true; tail -n 1 "$work/mem"; }

# Whether this build has the repair command: an unknown option is refused by name.
reparar=1
(mkdir -p "$work/sonda" && cd "$work/sonda" && "$tovarn" --reparar sonda 2>&1 || true) |
  grep -q "opcion desconocida" && reparar=0

# Flips three bytes of the contents of the first FAT data record in use of disk $1: the
# mirror then differs from the active partition in one file.
danar() {
  python3 - "$1" <<'EOF'
import sys
ruta = sys.argv[1]
with open(ruta, "r+b") as f:
    def numero(offset, ancho):
        f.seek(offset)
        texto = f.read(ancho).split(b"\0")[0]
        return int(texto or b"0")
    f.seek(79 + 20)
    activa = f.read(7).split(b"\0")[0]
    inicio = numero(79 + (10 if activa == b"EXT3" else 0), 10)  # the FAT partition
    n = (numero(inicio + 156, 9) - 345) // 1471
    datos = inicio + 345 + 161 * n
    for k in range(n):
        f.seek(datos + 72 * k)
        if f.read(3).split(b"\0")[0] == b"1":
            f.seek(datos + 72 * k + 3)
            pieza = bytearray(f.read(3))
            f.seek(datos + 72 * k + 3)
            f.write(bytes(b ^ 0x20 if b else ord("z") for b in pieza))
            break
    else:
        sys.exit("no data record in use")
EOF
}

for megas in $tamanos; do
  opciones="--megas $megas"
  [ "$megas" -ge 64 ] || opciones="$opciones --carpetas 30 --archivos 30 --ediciones 20 --renombres 10 --borrados 20"
  carga="$work/carga-$megas"
  # shellcheck disable=SC2086
  python3 "$here/carga.py" "$carga" --imagen-fat "$work/fat-$megas.img" $opciones >/dev/null

  # The program's disks, each left by the long session, and a copy of each written whole.
  # The copy is made from a disk of its own: reading a disk whole (as cp does) makes its
  # never-written space count as data while the kernel keeps its pages.
  for a in ext3 fat; do
    for d in "$work/$a-$megas" "$work/$a-$megas-origen" ${antes:+"$work/$a-$megas-antes"}; do
      t=$tovarn
      [ "$d" != "$work/$a-$megas-antes" ] || t=$antes
      mkdir -p "$d"
      (cd "$d" && "$t" <"$carga/prepara-$a.in" >salida && "$t" <"$carga/sesion-$a.in" >>salida)
      grep -qxF "Particiones creadas" "$d/salida" || fallo "$a $megas MB: the disk was not partitioned"
      (cd "$d" && "$tovarn" --verificar bench >/dev/null) || fallo "$a $megas MB: the disk is not sound"
    done
    mkdir -p "$work/$a-$megas-escrito/sistema"
    cp --sparse=never "$work/$a-$megas-origen/sistema/bench" "$work/$a-$megas-escrito/sistema/bench"
    rm -rf "$work/$a-$megas-origen"
  done

  # The peers, holding the same tree.
  ext="$work/ext3-$megas.img"
  truncate -s "${megas}M" "$ext"
  mke2fs -q -t ext3 -F "$ext"
  debugfs -w -f "$carga/debugfs.cmd" "$ext" >/dev/null 2>"$work/debugfs.err"
  ! grep -v '^debugfs [0-9]' "$work/debugfs.err" | grep -q . || fallo "debugfs: $(head -n 3 "$work/debugfs.err")"
  e2fsck -fn "$ext" >/dev/null 2>&1 || fallo "the ext3 image is not clean"
  fat="$work/fat-$megas.img"
  mkfs.fat -C "$fat" $((megas * 1024)) >/dev/null
  sh -e "$carga/mtools.sh" >/dev/null || fallo "mtools: a command failed"
  fsck.fat -n "$fat" >/dev/null 2>&1 || fallo "the FAT image is not clean"

  declare -A cmd=(
    [ext3]="cd $work/ext3-$megas && $tovarn --verificar bench"
    [fat]="cd $work/fat-$megas && $tovarn --verificar bench"
    [ext3-escrito]="cd $work/ext3-$megas-escrito && $tovarn --verificar bench"
    [fat-escrito]="cd $work/fat-$megas-escrito && $tovarn --verificar bench"
    [e2fsck]="e2fsck -fn $ext"
    [fsckfat]="fsck.fat -n $fat"
  )
  todos="ext3 fat ext3-escrito fat-escrito e2fsck fsckfat"
  if [ -n "$antes" ]; then
    cmd[ext3-antes]="cd $work/ext3-$megas-antes && $antes --verificar bench"
    cmd[fat-antes]="cd $work/fat-$megas-antes && $antes --verificar bench"
    todos="$todos ext3-antes fat-antes"
  fi
  declare -A tiempos=()
  for ((i = 0; i < runs; i++)); do
    for w in $todos; do
      t0=$(ahora_us)
      (eval "${cmd[$w]}") >/dev/null 2>&1 || [ "$w" = e2fsck ] || [ "$w" = fsckfat ] || fallo "$w failed"
      t1=$(ahora_us)
      tiempos[$w]+=" $((t1 - t0))"
    done
  done
  declare -A med=() mem=()
  for w in $todos; do
    # shellcheck disable=SC2086
    med[$w]=$(mediana ${tiempos[$w]})
    case $w in
      e2fsck) mem[$w]=$(memoria e2fsck -fn "$ext") ;;
      fsckfat) mem[$w]=$(memoria fsck.fat -n "$fat") ;;
      *-antes) mem[$w]=$(cd "$work/${w%-antes}-$megas-antes" && memoria "$antes" --verificar bench) ;;
      *) mem[$w]=$(cd "$work/${w%-escrito}-$megas${w#"${w%-escrito}"}" && memoria "$tovarn" --verificar bench) ;;
    esac
  done
  echo "verificar $megas MB, carga de bench/carga.py $opciones ($runs runs, medians; peak memory):"
  echo "  e2fsck -fn $(ms "${med[e2fsck]}") $(mib "${mem[e2fsck]}");" \
    "fsck.fat -n $(ms "${med[fsckfat]}") $(mib "${mem[fsckfat]}")"
  for a in ext3 fat; do
    nombre=$([ "$a" = ext3 ] && echo "EXT3 activa" || echo "FAT activa ")
    echo "  tovarn --verificar, $nombre: $(ms "${med[$a]}") $(mib "${mem[$a]}")" \
      "(vs e2fsck $(razon "${med[$a]}" "${med[e2fsck]}"), vs fsck.fat $(razon "${med[$a]}" "${med[fsckfat]}"));" \
      "every byte written: $(ms "${med[$a-escrito]}") $(mib "${mem[$a-escrito]}")" \
      "(vs e2fsck $(razon "${med[$a-escrito]}" "${med[e2fsck]}"))"
    [ -z "$antes" ] || echo "    $antes: $(ms "${med[$a-antes]}") $(mib "${mem[$a-antes]}")," \
      "this build / it $(razon "${med[$a]}" "${med[$a-antes]}")"
  done

  if [ "$reparar" = 0 ]; then
    echo "  tovarn --reparar: skipped, this build does not know the option"
    continue
  fi
  for a in ext3 fat; do
    sano="$work/$a-$megas/sistema/bench"
    danado="$work/danado-$a-$megas"
    # Copied from the disk written whole, which holds the same session: copying the
    # sound disk would read it whole, and its never-written space would count as data.
    cp "$work/$a-$megas-escrito/sistema/bench" "$danado"
    danar "$danado"
    rm -rf "$work/r" && mkdir -p "$work/r/sistema" && cp "$danado" "$work/r/sistema/bench"
    (cd "$work/r" && "$tovarn" --verificar bench >/dev/null) && fallo "$a: the damaged copy is sound"
    # The sound disk is repaired where it lies, as --verificar checks it: a copy (cp
    # reads it whole) would make its never-written space count as data, and so would a
    # checksum. A sound disk is not written: its times of change stay as they were.
    suma=$(stat -c '%Y.%y %Z.%z %s' "$sano")
    sanos=() danados=()
    for ((i = 0; i < runs; i++)); do
      t0=$(ahora_us)
      (cd "$work/$a-$megas" && "$tovarn" --reparar bench >/dev/null 2>&1) || true
      t1=$(ahora_us)
      sanos+=($((t1 - t0)))
      rm -rf "$work/r" && mkdir -p "$work/r/sistema" && cp "$danado" "$work/r/sistema/bench"
      t0=$(ahora_us)
      (cd "$work/r" && "$tovarn" --reparar bench >/dev/null 2>&1) || true
      t1=$(ahora_us)
      danados+=($((t1 - t0)))
    done
    m_sano=$(cd "$work/$a-$megas" && memoria "$tovarn" --reparar bench)
    [ "$(stat -c '%Y.%y %Z.%z %s' "$sano")" = "$suma" ] || fallo "$a: repairing the sound disk wrote it"
    rm -rf "$work/r" && mkdir -p "$work/r/sistema" && cp "$danado" "$work/r/sistema/bench"
    m=$(cd "$work/r" && memoria "$tovarn" --reparar bench)
    estado=$( (cd "$work/r" && "$tovarn" --verificar bench >/dev/null 2>&1) && echo "sound after" || echo "still not sound after")
    nombre=$([ "$a" = ext3 ] && echo "EXT3 activa" || echo "FAT activa ")
    echo "  tovarn --reparar, $nombre: sound disk $(ms "$(mediana "${sanos[@]}")") $(mib "$m_sano");" \
      "three bytes of a FAT data record flipped $(ms "$(mediana "${danados[@]}")") $(mib "$m"), $estado"
  done
done

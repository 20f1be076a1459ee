#!/usr/bin/env bash
# Records what a build of the program does on many sessions, so that a change meant to
# keep its behaviour can be shown to reproduce every session byte for byte; and compares
# two recordings.
#
#   bash tests/grabacion/grabar.sh [OPTIONS] TOVARN OUT      record into OUT
#   bash tests/grabacion/grabar.sh --comparar A B            compare two recordings
#
# The sessions: the transcripts tests/e2e/cases/*.in (transcripcion_*), the two long
# sessions of bench/carga.py (carga_*: each partitioned disk made first, as
# bench/cargas.sh does, then the session on a copy of it), the stress test's random
# sessions written by tovarn_sesiones from tests/grabacion/sesiones.cpp (estres_*), the
# command-line options (argumentos_*), and, after each long or stress session, a look at
# the disk it left through the disk menu: the MBR, the current data and every report of
# the active file system (*_reportes). Each runs in a fresh directory, empty or holding
# a copy of another run's disks, with a bare environment (SOURCE_DATE_EPOCH fixed,
# TZ=UTC, LC_ALL=C, umask 022) and its input read from a file. OUT/NAME/ then holds:
#   entrada        the standard input
#   argumentos     (some runs) the command-line arguments, one a line
#   desde          (some runs) the run whose sistema/ the run starts from
#   estado         the exit status (124: the time limit ended it)
#   salida, errores  standard output and standard error
#   arbol          every entry the run left in its directory: type, mode, size, path
#   sistema/, reporte/  byte copies of the files the run left there
#   verificar/NAME.{salida,errores,estado}  `tovarn --verificar NAME` for each disk
# OUT/grabacion.txt says what was recorded, with what, and whether the recording is
# whole; a comparison ignores it.
#
# Options of a recording:
#   --desde A       replay the inputs of recording A instead of writing new ones (the way
#                   to record a build after a change: the very same sessions)
#   --estres N      stress sessions per kind of disk (default 40: 284 sessions, and as
#                   many looks at their disks; 612 runs in all)
#   --semilla S     first stress seed (default 1)
#   --pasos P       navigator actions per stress session (default 200)
#   --sesiones-bin G  the tovarn_sesiones program (default: beside TOVARN in tests/, or
#                   build/tests/ of this tree)
#   -j J            sessions run at once (default: half the processors)
# Compare exits 0 only when both recordings hold the same runs with identical files.
set -euo pipefail
export LC_ALL=C

raiz=$(cd "$(dirname "$(realpath "$0")")/../.." && pwd)
epoca=1362492420 # 5 March 2013 14:07 UTC
limite=${GRABAR_LIMITE:-300}

fallo() {
  echo "grabar.sh: $*" >&2
  exit 2
}
uso() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
procesadores() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo $((n / 2 > 0 ? n / 2 : 1))
}

# ---------------------------------------------------------------------------------
# One run: OUT/NAME/entrada (and desde) are in place; the program runs in a fresh
# directory and what it left is copied beside them.

programa() {
  env -i PATH=/usr/bin:/bin HOME=/nonexistent LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH="$epoca" \
    timeout -k 5 "$limite" "$tovarn" "$@"
}

correr_una() {
  local nombre=$1 r="$out/$1" w st disco d
  w=$(mktemp -d "$trabajo/w.XXXXXX")
  if [ -f "$r/desde" ]; then
    d="$out/$(cat "$r/desde")"
    [ -f "$d/estado" ] || {
      echo "grabar.sh: $nombre starts from a run not recorded" >&2
      return 255
    }
    mkdir "$w/sistema"
    # A whole copy, as bench/cargas.sh makes, not a sparse one.
    [ ! -d "$d/sistema" ] || cp -r --sparse=never "$d/sistema/." "$w/sistema/"
  fi
  local argumentos=()
  [ ! -f "$r/argumentos" ] || mapfile -t argumentos <"$r/argumentos"
  st=0
  (cd "$w" && umask 022 && programa "${argumentos[@]}" <"$r/entrada" >"$r/salida" 2>"$r/errores") ||
    st=$?
  local st_sesion=$st
  # A directory's size is the file system's, not the program's: it is left out.
  (cd "$w" && find . -mindepth 1 \( -type d -printf 'd %m %P\n' \) -o -printf '%y %m %s %P\n' |
    sort) >"$r/arbol"
  for d in sistema reporte; do
    [ ! -d "$w/$d" ] || cp -r --sparse=always "$w/$d" "$r/"
  done
  # A disk the run left as it found it is the same file as the one it started from.
  if [ -f "$r/desde" ] && [ -d "$r/sistema" ]; then
    d="$out/$(cat "$r/desde")"
    while IFS= read -r -d '' disco; do
      ! cmp -s "$r/sistema/$disco" "$d/sistema/$disco" || ln -f "$d/sistema/$disco" "$r/sistema/$disco"
    done < <(cd "$r/sistema" && find . -type f -printf '%P\0')
  fi
  # The verifier on every disk the run left, from a copy already taken.
  if [ -d "$w/sistema" ]; then
    mkdir -p "$r/verificar"
    while IFS= read -r -d '' disco; do
      st=0
      (cd "$w" && programa --verificar "$disco" </dev/null \
        >"$r/verificar/$disco.salida" 2>"$r/verificar/$disco.errores") || st=$?
      echo "$st" >"$r/verificar/$disco.estado"
    done < <(cd "$w/sistema" && find . -mindepth 1 -maxdepth 1 -type f -printf '%P\0' | sort -z)
  fi
  rm -rf "$w"
  # Written last: a run with its status is a whole one.
  echo "$st_sesion" >"$r/estado"
}

# ---------------------------------------------------------------------------------
# Recording.

# A look at the disk run $1 leaves, through the menus of the file system $2 (ext3 or
# fat) active on it: the MBR, the current data, then every report; the input ends in
# the reports menu. On a FAT partition with a user the report lines are a wrong login
# instead, and the input still ends before any other option is reached.
reportes() {
  local r="$out/$1_reportes"
  mkdir "$r"
  echo "$1" >"$r/desde"
  case $2 in
    ext3) printf '2\n1\n7\n\n8\n\n6\n1\n\n2\n\n3\n\n' ;;
    fat) printf '2\n1\n7\n\n8\n\n6\n1\n\n2\n\n' ;;
    *) fallo "$1: no file system named $2" ;;
  esac >"$r/entrada"
}

# A run of the program with the arguments $2... and no input, named argumentos_$1.
argumentos() {
  local r="$out/argumentos_$1"
  mkdir "$r"
  shift
  printf '%s\n' "$@" >"$r/argumentos"
  : >"$r/entrada"
}

grabar() {
  local desde="" estres=40 semilla=1 pasos=200 generador="" trabajos
  trabajos=$(procesadores)
  while [ $# -gt 0 ]; do
    case $1 in
      --desde) desde=${2:?}; shift 2 ;;
      --estres) estres=${2:?}; shift 2 ;;
      --semilla) semilla=${2:?}; shift 2 ;;
      --pasos) pasos=${2:?}; shift 2 ;;
      --sesiones-bin) generador=${2:?}; shift 2 ;;
      -j) trabajos=${2:?}; shift 2 ;;
      -h | --help) uso ;;
      -*) fallo "unknown option $1" ;;
      *) break ;;
    esac
  done
  [ $# = 2 ] || uso
  tovarn=$(realpath "$1")
  if [ ! -f "$tovarn" ] || [ ! -x "$tovarn" ]; then fallo "$1: not an executable"; fi
  out=$(realpath -m "$2")
  # Checked before OUT is cleared: the recording replayed must not be the one replaced.
  if [ -n "$desde" ]; then
    desde=$(realpath "$desde")
    grep -qx "estado: completa" "$desde/grabacion.txt" 2>/dev/null ||
      fallo "$desde is not a whole recording"
    case "$out/" in "$desde/"*) fallo "OUT lies in the recording given to --desde" ;; esac
    case "$desde/" in "$out/"*) fallo "the recording given to --desde lies in OUT" ;; esac
  fi
  if [ -e "$out" ]; then
    # Only a recording, or an empty folder, is replaced.
    [ -d "$out" ] || fallo "$out is not a folder"
    if [ -n "$(ls -A "$out")" ]; then
      [ -f "$out/grabacion.txt" ] || fallo "$out is neither empty nor a recording"
      find "$out" -mindepth 1 -delete
    fi
  fi
  mkdir -p "$out"
  # Marks the folder as a recording, so that a run cut short may be replaced.
  echo "estado: incompleta" >"$out/grabacion.txt"
  trabajo=$(mktemp -d "${TMPDIR:-/tmp}/tovarn-grabar-XXXXXX")
  trap 'rm -rf "$trabajo"' EXIT
  export tovarn out trabajo epoca limite
  export -f programa correr_una
  local inicio=$SECONDS

  # The inputs.
  local n f b a
  if [ -n "$desde" ]; then
    for d in "$desde"/*/; do
      n=$(basename "$d")
      [ -f "$d/entrada" ] || continue
      mkdir "$out/$n"
      for f in entrada argumentos desde; do
        [ ! -f "$d/$f" ] || cp "$d/$f" "$out/$n/"
      done
    done
  else
    for f in "$raiz"/tests/e2e/cases/*.in; do
      b=$(basename "$f" .in)
      mkdir "$out/transcripcion_$b"
      cp "$f" "$out/transcripcion_$b/entrada"
    done
    python3 "$raiz/bench/carga.py" "$trabajo/carga" >/dev/null
    for a in ext3 fat; do
      mkdir "$out/carga_prepara_$a" "$out/carga_sesion_$a"
      cp "$trabajo/carga/prepara-$a.in" "$out/carga_prepara_$a/entrada"
      cp "$trabajo/carga/sesion-$a.in" "$out/carga_sesion_$a/entrada"
      echo "carga_prepara_$a" >"$out/carga_sesion_$a/desde"
      reportes "carga_sesion_$a" "$a"
    done
    argumentos ayuda --help
    argumentos version --version
    argumentos desconocida --nada
    argumentos de_mas --help --version
    argumentos verificar_sin_nombre --verificar
    argumentos verificar_ausente --verificar ausente
    if [ -z "$generador" ]; then
      for g in "$(dirname "$tovarn")/tests/tovarn_sesiones" "$raiz/build/tests/tovarn_sesiones"; do
        [ ! -x "$g" ] || { generador=$g; break; }
      done
      [ -n "$generador" ] || fallo "tovarn_sesiones not found (build the tests, or --sesiones-bin)"
    fi
    local partes=$((trabajos * 2))
    seq 0 $((partes - 1)) | xargs -P "$trabajos" -I{} "$generador" "$trabajo/estres" \
      --sesiones "$estres" --semilla "$semilla" --pasos "$pasos" --parte "{}/$partes" ||
      fallo "tovarn_sesiones failed"
    for f in "$trabajo"/estres/*.in; do
      b=$(basename "$f" .in)
      mkdir "$out/$b"
      mv "$f" "$out/$b/entrada"
      reportes "$b" "$(cat "$trabajo/estres/$b.activa")"
    done
  fi

  # The runs, in rounds: each round those not yet recorded that start from an empty
  # directory or from a run already recorded. The longest inputs go first, so that none
  # is left alone at the end.
  local listas total
  for ((;;)); do
    listas=$(cd "$out" && for d in */; do
      d=${d%/}
      [ ! -f "$d/estado" ] || continue
      [ ! -f "$d/desde" ] || [ -f "$(cat "$d/desde")/estado" ] || continue
      printf '%s %s\n' "$(stat -c %s "$d/entrada")" "$d"
    done | sort -k1,1nr -k2 | cut -d' ' -f2)
    [ -n "$listas" ] || break
    # shellcheck disable=SC2016 # $1 is the inner shell's
    printf '%s\n' "$listas" |
      xargs -d '\n' -P "$trabajos" -n 1 bash -c 'set -euo pipefail; correr_una "$1"' _ ||
      fallo "a run could not be recorded"
  done
  for d in "$out"/*/; do
    [ -f "$d/estado" ] || fallo "$(basename "$d") starts from a run that is not recorded"
  done

  total=$(find "$out" -mindepth 2 -maxdepth 2 -name estado | wc -l)
  [ "$total" -gt 0 ] || fallo "nothing was recorded"
  local distintos
  distintos=$(find "$out" -mindepth 2 -maxdepth 2 -name estado -exec cat {} + | grep -cvx 0 || true)
  {
    echo "binario: $tovarn"
    echo "sha256: $(sha256sum "$tovarn" | cut -d' ' -f1)"
    if [ -n "$desde" ]; then
      echo "entradas: las de $desde"
    else
      echo "entradas: tests/e2e/cases, bench/carga.py, tovarn_sesiones --sesiones $estres" \
        "--semilla $semilla --pasos $pasos"
    fi
    echo "sesiones: $total"
    echo "estado: completa"
  } >"$out/grabacion.txt"
  echo "grabadas $total sesiones en $out ($((SECONDS - inicio)) s; $distintos con estado de salida distinto de 0)"
}

# ---------------------------------------------------------------------------------
# Comparison.

# The order files are compared in: what the run was given, how it ended, what it
# showed, the disks, the reports, the verifier, and last the list of what it left
# (which tells only of what the files before it do not: an entry more, another mode).
orden() {
  awk '{ k = 8
    if ($0 == "entrada") k = 0; else if ($0 == "argumentos" || $0 == "desde") k = 1
    else if ($0 == "estado") k = 2; else if ($0 == "salida" || $0 == "errores") k = 3
    else if ($0 ~ /^sistema\//) k = 4; else if ($0 ~ /^reporte\//) k = 5
    else if ($0 ~ /^verificar\//) k = 6; else if ($0 == "arbol") k = 9
    print k "\t" $0 }' | sort -t "$(printf '\t')" -k1,1n -k2 | cut -f2-
}

byte_en() {
  od -An -tx1 -j "$2" -N1 "$1" | tr -d ' \n'
}

# Prints one line for a run that differs, after its name and a tab (to sort on);
# nothing when it is identical.
comparar_una() {
  local n=$1 a="$ga/$1" b="$gb/$1" f r off linea
  informar() { printf '%s\t%s\n' "$n" "$*"; }
  if [ ! -d "$a" ]; then
    informar "FALTA    $n: solo en $gb"
    return
  fi
  if [ ! -d "$b" ]; then
    informar "FALTA    $n: solo en $ga"
    return
  fi
  while IFS= read -r f; do
    if [ ! -f "$a/$f" ]; then
      informar "DIFIERE  $n: $f existe solo en $gb"
      return
    fi
    if [ ! -f "$b/$f" ]; then
      informar "DIFIERE  $n: $f existe solo en $ga"
      return
    fi
    r=$(cmp -- "$a/$f" "$b/$f" 2>&1) && continue
    if [[ $r =~ differ:\ (char|byte)\ ([0-9]+),\ line\ ([0-9]+) ]]; then
      off=$((BASH_REMATCH[2] - 1))
      # The line is told for text; an image has none.
      linea=""
      [[ $f == sistema/* ]] || linea=" (linea ${BASH_REMATCH[3]})"
      informar "DIFIERE  $n: $f, byte $off$linea: 0x$(byte_en "$a/$f" "$off") en A," \
        "0x$(byte_en "$b/$f" "$off") en B"
    elif [[ $r =~ EOF\ on\ (.*)\ (after\ byte\ ([0-9]+)|which\ is\ empty) ]]; then
      off=${BASH_REMATCH[3]:-0}
      if [ "${BASH_REMATCH[1]}" = "$a/$f" ]; then
        informar "DIFIERE  $n: $f, byte $off: A termina ahi, B sigue"
      else
        informar "DIFIERE  $n: $f, byte $off: B termina ahi, A sigue"
      fi
    else
      informar "DIFIERE  $n: $f: $r"
    fi
    return
  done < <({
    (cd "$a" && find . -type f -printf '%P\n')
    (cd "$b" && find . -type f -printf '%P\n')
  } | sort -u | orden)
}

comparar() {
  [ $# = 2 ] || uso
  ga=$(realpath "$1")
  gb=$(realpath "$2")
  for g in "$ga" "$gb"; do
    [ -f "$g/grabacion.txt" ] || fallo "$g is not a recording"
  done
  export ga gb
  export -f comparar_una orden byte_en
  local nombres total informe distintas faltan
  nombres=$({
    (cd "$ga" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n')
    (cd "$gb" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n')
  } | sort -u)
  total=$(printf '%s\n' "$nombres" | grep -c . || true)
  # shellcheck disable=SC2016 # $1 is the inner shell's
  informe=$(printf '%s\n' "$nombres" | grep . |
    xargs -d '\n' -P "$(procesadores)" -n 1 bash -c 'set -euo pipefail; comparar_una "$1"' _ |
    sort -t "$(printf '\t')" -k1,1V | cut -f2-)
  [ -z "$informe" ] || printf '%s\n' "$informe"
  distintas=$(printf '%s\n' "$informe" | grep -c '^DIFIERE' || true)
  faltan=$(printf '%s\n' "$informe" | grep -c '^FALTA' || true)
  echo "A: $ga"
  echo "B: $gb"
  echo "comparadas $total sesiones: $((total - distintas - faltan)) identicas," \
    "$distintas distintas, $faltan en una sola grabacion"
  [ "$total" -gt 0 ] && [ "$distintas" = 0 ] && [ "$faltan" = 0 ]
}

case ${1:-} in
  --comparar) shift; comparar "$@" || exit 1 ;;
  "" | -h | --help) uso ;;
  *) grabar "$@" ;;
esac

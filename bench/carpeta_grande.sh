#!/usr/bin/env bash
# Whole-process timing of a session where showing a large folder is most of the work:
# the top folder holds 300 entries and every change starts and ends there (each
# navigator showing lists the folder), EXT3 active and FAT active, beside debugfs and
# mtools doing the same changes. It is bench/cargas.sh on the plan
# `bench/carga.py --carpeta-grande 300`; medians of RUNS rounds (default 5).
# Usage: bash bench/carpeta_grande.sh PATH_TO_TOVARN [RUNS]
#   CARPETA_GRANDE=N another number of top entries; TOVARN_ANTES as in cargas.sh.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
n=${CARPETA_GRANDE:-300}
CARGA_OPCIONES="--carpeta-grande $n" CARGA_TITULO="carpeta grande ($n entradas arriba)" \
  exec bash "$here/cargas.sh" "$@"

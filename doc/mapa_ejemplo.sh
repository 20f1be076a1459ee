#!/usr/bin/env bash
# Makes the README's picture of a disk from the real program: a 4 MB disk "ejemplo" with
# a short session (folders, files, one long enough to continue in a second inode, a
# rename and an edit), its page from `tovarn --mapa ejemplo`, and a screenshot of that
# page in headless Chromium with /docs/a.txt chosen.
# Usage: bash doc/mapa_ejemplo.sh PATH_TO_TOVARN OUTPUT.png
set -euo pipefail

tovarn=$(realpath "${1:?usage: mapa_ejemplo.sh PATH_TO_TOVARN OUTPUT.png}")
destino=$(realpath -m "${2:?usage: mapa_ejemplo.sh PATH_TO_TOVARN OUTPUT.png}")
command -v chromium >/dev/null || { echo "mapa_ejemplo.sh: chromium is needed (apt-get install -y chromium)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tovarn-mapa-XXXXXX")
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1362492420  # the same dates on every run

texto_largo="Este archivo es largo: sus trescientos caracteres no caben en los cuatro bloques de un inodo, asi que siguen en un inodo de continuacion en EXT3 y en una cadena de seis registros de datos en FAT. Eso se ve en el mapa: al elegirlo se encienden dos inodos, cinco bloques y seis registros."
sesion=(
  1 ejemplo 4 2 1    # create the 4 MB disk and open it
  2 1 2              # partitions EXT3 - FAT, no protection
  1                  # mount
  3 docs 3           # folder docs, enter it
  7 a.txt "$texto_largo"
  8 notas.txt "Ideas para el proyecto"
  15                 # leave docs
  4 fotos            # folder fotos
  9 borrador "texto viejo"
  12 borrador leeme.txt
  5 1 "Leame: el texto nuevo del archivo"
  16                 # leave the root
  9 2 3              # leave the disk menu, the list and the program
)
(cd "$work" && printf '%s\n' "${sesion[@]}" | "$tovarn" >salida)
grep -q "Se creo el directorio exitosamente" "$work/salida" || { echo "mapa_ejemplo.sh: the session failed" >&2; exit 1; }
(cd "$work" && "$tovarn" --mapa ejemplo)
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/perfil" \
  --window-size=1280,2060 --screenshot="$destino" \
  "file://$work/reporte/ejemplo_mapa.html#ruta=/docs/a.txt" 2>/dev/null
# A page of flat colours needs few of them: with pngquant the picture is a third the size.
if command -v pngquant >/dev/null; then pngquant --force --quality 70-90 --output "$destino" "$destino"; fi
echo "$destino"

#!/usr/bin/env python3
"""Writes the long workload: the program's scripted sessions and the same operations
for debugfs and for mtools.

One plan of operations (folders, files of 200 characters spread over them, edits,
renames, deletions, then a recursive listing and a search) is rendered four ways:

  prepara-ext3.in, prepara-fat.in  create the 128 MB disk "bench" and lay out its
                                   partitions (EXT3 - FAT or FAT - EXT3, no protection)
  sesion-ext3.in, sesion-fat.in    open that disk, mount it, run the plan in the
                                   navigator, leave the navigator, the disk and the
                                   program
  esperado.txt                     "count<TAB>line": how often a session prints each
                                   success message and the found file's path, to
                                   check that a run did the whole plan
  debugfs.cmd                      for `debugfs -w -f debugfs.cmd IMAGE`
  mtools.sh                        one mtools command per line, for `sh mtools.sh`
  contenido.txt, editado.txt       the 200-byte contents the peers copy in

The navigators number their lines, so the session is written from a model of every
folder: the EXT3 navigator lists a folder's content lines (".", "..", then entries in
the order added, a rename keeping its line) from 1 and numbers its menu from
F = lines + 1; the FAT navigator lists a folder's table records in record order (a
freed record is reused lowest first) from 1 and numbers its menu from F = entries + 1.
Folders are only deleted at the end, by name, so that every position stays simple.

With --carpeta-grande N the plan is another one, where showing a large folder is most
of the work: the top folder is filled with N entries (half folders, half files), and
every later change starts and ends there, so that each one shows the N entries at
least twice: every top file is edited, a third of them renamed, deleted and made again
under new names, and in every folder, entered from the top and left back to it, a file
is made, edited and renamed.
"""

import argparse
import heapq
import os
import sys

DISCO = "bench"
CONTENIDO = ("Contenido de prueba de la carga larga de Tovarn, doscientos caracteres. " * 4)[:200]
EDITADO = ("Texto nuevo tras la edicion en la carga larga de rendimiento de Tovarn. " * 4)[:200]


def plan(carpetas, archivos, ediciones, renombres, borrados):
    """The operations in the order a user would make them, each tagged with the folder
    it happens in (None for the top level)."""
    con_archivos = max(1, carpetas // 2)
    borrados_archivos = borrados // 2
    borrados_carpetas = borrados - borrados_archivos
    if ediciones > archivos or renombres > archivos or borrados_archivos > archivos:
        sys.exit("carga.py: more edits, renames or deletions than files")
    if borrados_carpetas > carpetas - con_archivos:
        sys.exit("carga.py: more folder deletions than empty folders")

    ancho = len(str(max(carpetas, archivos)))
    carpeta = [f"d{i + 1:0{ancho}d}" for i in range(carpetas)]
    archivo = [f"f{k + 1:0{ancho}d}" for k in range(archivos)]
    nuevo = [f"r{k + 1:0{ancho}d}" for k in range(archivos)]
    donde = [k % con_archivos for k in range(archivos)]
    nombre = list(archivo)

    def por_carpeta(ks, hacer):
        # Grouped by folder, so that each folder is entered once per phase.
        ops = []
        for c in range(con_archivos):
            for k in ks:
                if donde[k] == c:
                    ops.append(hacer(k))
        return ops

    ops = [(None, ("mkdir", n)) for n in carpeta]
    ops += por_carpeta(range(archivos),
                       lambda k: (carpeta[donde[k]], ("crear", nombre[k], CONTENIDO)))
    ops += por_carpeta(range(ediciones),
                       lambda k: (carpeta[donde[k]], ("editar", nombre[k], EDITADO)))

    def renombrar(k):
        op = (carpeta[donde[k]], ("renombrar", nombre[k], nuevo[k]))
        nombre[k] = nuevo[k]
        return op

    ops += por_carpeta(range(renombres), renombrar)
    primero = max(0, min(renombres // 2, archivos - borrados_archivos))
    ops += por_carpeta(range(primero, primero + borrados_archivos),
                       lambda k: (carpeta[donde[k]], ("borrar", nombre[k])))
    ops += [(None, ("rmdir", n)) for n in carpeta[carpetas - borrados_carpetas:]]
    ops.append((None, ("listar",)))
    ops.append((None, ("buscar", nombre[archivos - 1])))
    return ops


def plan_grande(n):
    """The big top folder's plan: n entries at the top, then changes that all start and
    end there (None is the top level)."""
    if n < 6:
        sys.exit("carga.py: --carpeta-grande takes at least 6 entries")
    carpetas = n // 2
    archivos = n - carpetas
    ancho = len(str(n))
    carpeta = [f"d{i + 1:0{ancho}d}" for i in range(carpetas)]
    archivo = [f"f{k + 1:0{ancho}d}" for k in range(archivos)]
    nuevo = [f"r{k + 1:0{ancho}d}" for k in range(archivos)]
    otra = [f"g{k + 1:0{ancho}d}" for k in range(archivos)]
    dentro = [f"h{i + 1:0{ancho}d}" for i in range(carpetas)]
    otro_dentro = [f"s{i + 1:0{ancho}d}" for i in range(carpetas)]
    tercio = n // 3

    def en_cada_carpeta(hacer):
        return [(carpeta[i], hacer(i)) for i in range(carpetas)]

    ops = [(None, ("mkdir", c)) for c in carpeta]
    ops += [(None, ("crear", a, CONTENIDO)) for a in archivo]
    ops += en_cada_carpeta(lambda i: ("crear", dentro[i], CONTENIDO))
    ops += [(None, ("editar", a, EDITADO)) for a in archivo]
    ops += en_cada_carpeta(lambda i: ("editar", dentro[i], EDITADO))
    ops += [(None, ("renombrar", archivo[k], nuevo[k])) for k in range(tercio)]
    ops += en_cada_carpeta(lambda i: ("renombrar", dentro[i], otro_dentro[i]))
    # The deleted files are the renamed ones; as many are made again under new names,
    # so that the folder keeps its n entries.
    ops += [(None, ("borrar", nuevo[k])) for k in range(tercio)]
    ops += [(None, ("crear", otra[k], CONTENIDO)) for k in range(tercio)]
    ops.append((None, ("listar",)))
    # A file never opened, so that its path is printed by the listing and the search only.
    ops.append((None, ("buscar", otra[tercio - 1])))
    return ops


class Carpeta:
    """One folder as both navigators see it: its entries in EXT3 line order and the FAT
    table record of each."""

    def __init__(self):
        self.lineas = []
        self.registro = {}

    def en_orden_fat(self):
        return sorted(self.lineas, key=lambda n: self.registro[n])


class Sesion:
    """Renders the plan as the navigator's standard input, for one active file system."""

    def __init__(self, activo, registros, volver=False):
        self.ext3 = activo == "ext3"
        self.volver = volver  # back to the top folder after every operation
        self.libres = list(range(1, registros + 1))  # FAT table records, lowest first
        self.carpetas = {None: Carpeta()}
        self.lineas = []
        self.actual = None  # folder being shown; None is the top level

    def poner(self, *valores):
        self.lineas.extend(str(v) for v in valores)

    def base(self, c):
        # F: the number of the first menu option below the entries.
        return len(c.lineas) + (3 if self.ext3 else 1)

    def posicion(self, c, n):
        if self.ext3:
            return c.lineas.index(n) + 3
        return c.en_orden_fat().index(n) + 1

    def regresar(self):
        c = self.carpetas[self.actual]
        self.poner(self.base(c) + (10 if self.ext3 else 8))

    def ir(self, destino):
        if destino == self.actual:
            return
        if self.actual is not None:
            self.regresar()
            self.actual = None
        if destino is not None:
            self.poner(self.posicion(self.carpetas[None], destino))
            self.actual = destino

    def agregar(self, c, n):
        c.lineas.append(n)
        c.registro[n] = heapq.heappop(self.libres)

    def quitar(self, c, n):
        c.lineas.remove(n)
        heapq.heappush(self.libres, c.registro.pop(n))

    def hacer(self, donde, op):
        self.ir(donde)
        c = self.carpetas[self.actual]
        f = self.base(c)
        tipo = op[0]
        if tipo == "mkdir":
            self.poner(f, op[1])
            self.agregar(c, op[1])
            self.carpetas[op[1]] = Carpeta()
        elif tipo == "rmdir":
            self.poner(f + 1, op[1])
            self.quitar(c, op[1])
            del self.carpetas[op[1]]
        elif tipo == "crear":
            self.poner(f + 4, op[1], op[2])
            self.agregar(c, op[1])
        elif tipo == "editar":
            # Open the file, "1. Editar", the new content; the folder is shown again.
            self.poner(self.posicion(c, op[1]), 1, op[2])
        elif tipo == "renombrar":
            self.poner(f + 6, op[1], op[2])
            c.lineas[c.lineas.index(op[1])] = op[2]
            c.registro[op[2]] = c.registro.pop(op[1])
        elif tipo == "borrar":
            self.poner(f + 5, op[1])
            self.quitar(c, op[1])
        elif tipo == "listar":
            self.poner(f + 2)
        elif tipo == "buscar":
            self.poner(f + 7, op[1])

    def texto(self, ops):
        # Main menu "Listar Discos", the only disk, "Montar particion primaria".
        self.poner(2, 1, 1)
        for donde, op in ops:
            self.hacer(donde, op)
            if self.volver:
                self.ir(None)
        self.ir(None)
        self.regresar()
        # "Desmontar disco duro", the list's "Regresar", "Salir".
        self.poner(9, 2, 3)
        return "\n".join(self.lineas) + "\n"


def preparacion(activo, megas):
    # Create the disk, open it, "Crear particiones" in the chosen order, no protection,
    # then leave the disk, the list and the program.
    orden = 1 if activo == "ext3" else 2
    return "\n".join(str(v) for v in [1, DISCO, megas, 2, 1, 2, orden, 2, 9, 2, 3]) + "\n"


def esperado(ops):
    mensajes = {
        "mkdir": "Se creo el directorio exitosamente",
        "crear": "Se creo el archivo exitosamente",
        "editar": "Archivo editado correctamente",
        "renombrar": "Se renombro el archivo correctamente",
        "borrar": "Se elimino el archivo correctamente",
        "rmdir": "Se elimino la carpeta correctamente",
    }
    cuenta = {}
    for _, op in ops:
        if op[0] in mensajes:
            cuenta[mensajes[op[0]]] = cuenta.get(mensajes[op[0]], 0) + 1
    # The file searched for: one line from the recursive listing, one from the search.
    buscado = [op[1] for _, op in ops if op[0] == "buscar"][-1]
    for donde, op in ops:
        if (op[0] == "crear" and op[1] == buscado) or (op[0] == "renombrar" and op[2] == buscado):
            cuenta[f"{DISCO}://{buscado}" if donde is None else f"{DISCO}://{donde}/{buscado}"] = 2
    return "".join(f"{n}\t{m}\n" for m, n in cuenta.items())


def ruta(donde, nombre):
    return f"/{nombre}" if donde is None else f"/{donde}/{nombre}"


def carpetas_vivas(ops):
    vivas = []
    for donde, op in ops:
        if op[0] == "mkdir":
            vivas.append(op[1])
        elif op[0] == "rmdir":
            vivas.remove(op[1])
    return vivas


def debugfs(ops, contenido, editado):
    """debugfs has no rename, edit or search: a rename is a new link and the old one
    unlinked, an edit the file removed and written again, and the listing and the search
    each read every folder with ls."""
    cmds = []
    for donde, op in ops:
        tipo = op[0]
        if tipo == "mkdir":
            cmds.append(f"mkdir {ruta(donde, op[1])}")
        elif tipo == "rmdir":
            cmds.append(f"rmdir {ruta(donde, op[1])}")
        elif tipo == "crear":
            cmds.append(f"write {contenido} {ruta(donde, op[1])}")
        elif tipo == "editar":
            cmds.append(f"rm {ruta(donde, op[1])}")
            cmds.append(f"write {editado} {ruta(donde, op[1])}")
        elif tipo == "renombrar":
            cmds.append(f"ln {ruta(donde, op[1])} {ruta(donde, op[2])}")
            cmds.append(f"unlink {ruta(donde, op[1])}")
        elif tipo == "borrar":
            cmds.append(f"rm {ruta(donde, op[1])}")
        elif tipo in ("listar", "buscar"):
            cmds.append("ls -l /")
            cmds += [f"ls -l /{c}" for c in carpetas_vivas(ops)]
    return "\n".join(cmds) + "\n"


def mtools(ops, imagen, contenido, editado):
    cmds = []
    for donde, op in ops:
        tipo = op[0]
        destino = "::" + ruta(donde, op[1]) if len(op) > 1 else "::"
        if tipo == "mkdir":
            cmds.append(f"mmd -i {imagen} {destino}")
        elif tipo == "rmdir":
            cmds.append(f"mrd -i {imagen} {destino}")
        elif tipo == "crear":
            cmds.append(f"mcopy -i {imagen} {contenido} {destino}")
        elif tipo == "editar":
            cmds.append(f"mcopy -o -i {imagen} {editado} {destino}")
        elif tipo == "renombrar":
            cmds.append(f"mren -i {imagen} {destino} ::{ruta(donde, op[2])}")
        elif tipo == "borrar":
            cmds.append(f"mdel -i {imagen} {destino}")
        elif tipo == "listar":
            cmds.append(f"mdir -/ -i {imagen} ::")
        elif tipo == "buscar":
            cmds.append(f"mdir -/ -b -i {imagen} :: | grep '/{op[1]}$'")
    return "\n".join(cmds) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("salida", help="directory that receives the files")
    p.add_argument("--megas", type=int, default=128, help="disk size in MB (default 128)")
    p.add_argument("--carpetas", type=int, default=300)
    p.add_argument("--archivos", type=int, default=300)
    p.add_argument("--ediciones", type=int, default=200)
    p.add_argument("--renombres", type=int, default=100)
    p.add_argument("--borrados", type=int, default=200,
                   help="deletions: half of them files, then the rest empty folders")
    p.add_argument("--carpeta-grande", type=int, metavar="N",
                   help="the big top folder's plan instead: N entries at the top, every "
                   "change starting and ending there (the sizes above are then unused)")
    p.add_argument("--imagen-fat", default="fat.img", help="image path in mtools.sh")
    a = p.parse_args()

    os.makedirs(a.salida, exist_ok=True)
    salida = os.path.abspath(a.salida)
    contenido = os.path.join(salida, "contenido.txt")
    editado = os.path.join(salida, "editado.txt")
    grande = a.carpeta_grande is not None
    if grande:
        ops = plan_grande(a.carpeta_grande)
    else:
        ops = plan(a.carpetas, a.archivos, a.ediciones, a.renombres, a.borrados)
    # FAT table records of a partition of this disk: n = (partition size - 345) / 1471.
    registros = (((a.megas << 20) - 132) // 2 - 345) // 1471

    archivos = {
        "prepara-ext3.in": preparacion("ext3", a.megas),
        "prepara-fat.in": preparacion("fat", a.megas),
        "sesion-ext3.in": Sesion("ext3", registros, grande).texto(ops),
        "sesion-fat.in": Sesion("fat", registros, grande).texto(ops),
        "esperado.txt": esperado(ops),
        "debugfs.cmd": debugfs(ops, contenido, editado),
        "mtools.sh": mtools(ops, a.imagen_fat, contenido, editado),
        "contenido.txt": CONTENIDO,
        "editado.txt": EDITADO,
    }
    for nombre, texto in archivos.items():
        with open(os.path.join(salida, nombre), "w", encoding="ascii") as f:
            f.write(texto)


if __name__ == "__main__":
    main()

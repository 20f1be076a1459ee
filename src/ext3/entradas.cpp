// Deleting folders and files and renaming files in one folder, with their journal
// records; the messages only on the active partition.
#include "ext3/entradas.h"

#include "bitacora/bitacora.h"
#include "ext3/cadena.h"
#include "ext3/carpetas.h"
#include "ext3/liberacion.h"
#include "ext3/lineas.h"
#include "ext3/pasos.h"
#include "ext3/renombre.h"
#include "menus/ayudas.h"

namespace tovarn {

namespace {

std::string operacion(const char* nombre, int selector) {
  return selector != 0 ? std::string(nombre) : std::string("COPIA:") + nombre;
}

void decir(Contexto& ctx, int selector, const char* mensaje) {
  if (selector != 0) ctx.consola.linea(mensaje);
}

}  // namespace

void PasosEnCarpeta::eliminar(std::string_view tipo, std::string_view nombre,
                              std::string_view ruta) {
  std::string nuevo = eliminar_en(particion_, tipo, contenido(), nombre, selector_, ruta, disco_);
  actualizar_en(particion_, nuevo, "dir", carpeta_);
}

void PasosEnCarpeta::renombrar(std::string_view viejo, std::string_view nuevo,
                               std::string_view ruta) {
  std::string resultado =
      renombrar_en(particion_, contenido(), viejo, nuevo, selector_, ruta, disco_);
  actualizar_en(particion_, resultado, "dir", carpeta_);
}

void EXT3_eliminar_carpeta(Contexto& ctx, std::string_view nombre, long long carpeta, int selector,
                           std::string_view ruta, const Disco& disco) {
  PasosEnCarpeta(ctx, carpeta, selector, disco).eliminar("dir", nombre, ruta);
}

void EXT3_eliminar_archivo(Contexto& ctx, std::string_view nombre, long long carpeta, int selector,
                           std::string_view ruta, const Disco& disco) {
  PasosEnCarpeta(ctx, carpeta, selector, disco).eliminar("file", nombre, ruta);
}

void EXT3_renombrar_archivo(Contexto& ctx, std::string_view viejo, std::string_view nuevo,
                            long long carpeta, int selector, std::string_view ruta,
                            const Disco& disco) {
  PasosEnCarpeta(ctx, carpeta, selector, disco).renombrar(viejo, nuevo, ruta);
}

std::string EXT3eliminar(Contexto& ctx, std::string_view tipo, std::string_view contenido,
                         std::string_view nombre, int selector, std::string_view ruta,
                         const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  return eliminar_en(p, tipo, contenido, nombre, selector, ruta, disco);
}

std::string EXT3renombrar(Contexto& ctx, std::string_view contenido, std::string_view viejo,
                          std::string_view nuevo, int selector, std::string_view ruta,
                          const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  return renombrar_en(p, contenido, viejo, nuevo, selector, ruta, disco);
}

std::string eliminar_en(ParticionExt3& p, std::string_view tipo, std::string_view contenido,
                        std::string_view nombre, int selector, std::string_view ruta,
                        const Disco& disco) {
  Contexto& ctx = p.ctx();
  const bool carpeta = tipo == "dir";
  std::string sin_entrada;
  sin_entrada.reserve(contenido.size() + 1);
  long long numero = 0;
  bool hallado = false;
  const bool punto = es_punto(nombre);
  // Lines written again as they stand are copied in runs straight from the content; only
  // a line without a blank, or the last one without its line end, is rebuilt.
  const char* const fin = contenido.data() + contenido.size();
  const char* desde = contenido.data();
  cada_linea(contenido, [&](const LineaCarpeta& l) {
    const bool quitada = !punto && l.nombre == nombre;
    const char* final = l.numero.data() != nullptr ? l.numero.data() + l.numero.size()
                                                   : l.nombre.data() + l.nombre.size();
    const bool igual = l.numero.data() != nullptr && final != fin;
    if (quitada) {
      hallado = true;
      numero = leer_numero_campo(l);
    }
    if (quitada || !igual) {
      sin_entrada.append(desde, l.nombre.data());
      if (!quitada) reconstruir_en(sin_entrada, l);
      desde = final == fin ? fin : final + 1;
    }
    return true;
  });
  sin_entrada.append(desde, fin);
  if (!hallado) {
    decir(ctx, selector, carpeta ? "Directorio no existe" : "Archivo no existe");
    return sin_entrada;
  }

  // Everything the release touches is checked before the journal record is written.
  PlanLiberacion plan;
  {
    Inodo entrada = p.inodo(numero);
    if (carpeta && !entrada.es(Inodo::i_tipo, "dir")) {
      decir(ctx, selector, "La seleccion es un archivo, ERROR!");
      return std::string(contenido);
    }
    if (!carpeta && !entrada.es(Inodo::i_tipo, "file")) {
      decir(ctx, selector, "La seleccion es una carpeta, ERROR!");
      return std::string(contenido);
    }
    plan = planear_liberacion(p, carpeta ? std::string(nombre) + "/" : std::string(nombre), numero);
  }
  if (carpeta) {
    registrar_por_selector(ctx, selector, disco, operacion("Eliminar carpeta", selector), 1, ruta,
                           "Carpeta eliminada: " + std::string(nombre) + "/");
  } else {
    registrar_por_selector(ctx, selector, disco, operacion("Eliminar archivo", selector), 0, ruta,
                           "Archivo eliminado: " + std::string(nombre));
  }
  {
    Cambio c(p);
    aplicar_liberacion(c, plan);
    c.confirmar();
  }
  if (selector != 0) anunciar_liberacion(ctx, plan);
  decir(ctx, selector,
        carpeta ? "Se elimino la carpeta correctamente" : "Se elimino el archivo correctamente");
  return sin_entrada;
}

std::string renombrar_en(ParticionExt3& p, std::string_view contenido, std::string_view viejo,
                         std::string_view nuevo, int selector, std::string_view ruta,
                         const Disco& disco) {
  Contexto& ctx = p.ctx();
  std::vector<bool> archivos;
  std::string resultado = renombrar_lineas(p, contenido, viejo, nuevo, archivos);
  for (bool archivo : archivos) {
    if (!archivo) {
      decir(ctx, selector, "La seleccion es una carpeta, ERROR!");
      continue;
    }
    registrar_por_selector(ctx, selector, disco, operacion("Renombrar archivo", selector), 0, ruta,
                           "nuevo nombre: " + std::string(nuevo));
    decir(ctx, selector, "Se renombro el archivo correctamente");
  }
  if (archivos.empty()) decir(ctx, selector, "Archivo no existe");
  return resultado;
}

}  // namespace tovarn

// Verifying both file systems' journals.
#pragma once

#include "imagen/imagen.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "verificador/informe.h"

namespace tovarn::verificacion {

// The slots in use lie contiguous from slot 1, each a well-formed record (one of the
// journal's operation names, its folder flag), every free slot blank; `logs_libres`
// counts the free ones.
void verificar_bitacora_ext3(Imagen& img, const Ext3Layout& l, const Superbloque& sb, Informe& inf);
// The same for a FAT journal, whose `logs_usados`, `logs_libres` and
// `siguiente_log_libre` count the slots in use.
void verificar_bitacora_fat(Imagen& img, const FatLayout& l, const Boot& boot, Informe& inf);

}  // namespace tovarn::verificacion

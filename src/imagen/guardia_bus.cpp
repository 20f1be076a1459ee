// The guard against SIGBUS: its table of mappings, the handler and its installing.
#include "imagen/guardia_bus.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tovarn::posix {

namespace {

// Far more mappings than are ever open at once: the program holds the last image opened
// and the one a report or a check reads. With none free, an image does not open.
constexpr std::size_t kGuardadas = 256;
Guardada guardadas[kGuardadas];
std::uintptr_t tamano_pagina = 0;  // set before the handler is installed
struct sigaction anterior {};      // SIGBUS's disposition before the handler
bool instalado = false;

void al_fallar_bus(int, siginfo_t* info, void*) {
  const int error = errno;
  // si_code > 0: raised by the kernel for a fault at si_addr, not sent by a process.
  if (info != nullptr && info->si_code > 0) {
    const auto direccion = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guardada& g : guardadas) {
      const std::uintptr_t hasta = g.hasta.load(std::memory_order_relaxed);
      if (hasta == 0 || direccion < g.desde.load(std::memory_order_relaxed) || direccion >= hasta) {
        continue;
      }
      void* pagina = reinterpret_cast<void*>(direccion & ~(tamano_pagina - 1));
      const int proteccion =
          PROT_READ | (g.escribible.load(std::memory_order_relaxed) ? PROT_WRITE : 0);
      if (::mmap(pagina, tamano_pagina, proteccion, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED) {
        g.perdida.store(true, std::memory_order_relaxed);
        errno = error;
        return;  // the copy starts again at the faulting instruction, over the zeros
      }
      break;
    }
  }
  // Not an image's: the disposition from before takes it, a fault by happening again
  // when this returns, a sent signal by being raised again (blocked until then).
  ::sigaction(SIGBUS, &anterior, nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(SIGBUS);
  errno = error;
}

bool instalar_guardia() {
  if (instalado) return true;
  const long pagina = ::sysconf(_SC_PAGESIZE);
  if (pagina <= 0) return false;
  tamano_pagina = static_cast<std::uintptr_t>(pagina);
  struct sigaction accion {};
  accion.sa_sigaction = al_fallar_bus;
  accion.sa_flags = SA_SIGINFO;
  sigemptyset(&accion.sa_mask);
  if (::sigaction(SIGBUS, &accion, &anterior) != 0) return false;
  instalado = true;
  return true;
}

}  // namespace

Guardada* guardar(void* mapa, std::size_t largo, bool escribible) {
  if (!instalar_guardia()) return nullptr;
  for (Guardada& g : guardadas) {
    if (g.hasta.load(std::memory_order_relaxed) != 0) continue;
    const auto desde = reinterpret_cast<std::uintptr_t>(mapa);
    g.perdida.store(false, std::memory_order_relaxed);
    g.escribible.store(escribible, std::memory_order_relaxed);
    g.desde.store(desde, std::memory_order_relaxed);
    g.hasta.store(desde + largo, std::memory_order_relaxed);  // last: now it is in use
    return &g;
  }
  return nullptr;
}

std::uintptr_t tamano_pagina_guardia() {
  return tamano_pagina;
}

}  // namespace tovarn::posix

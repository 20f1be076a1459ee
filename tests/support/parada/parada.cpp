// A library the kill test preloads into the real program: it counts the writes that reach
// a disk image and can stop the program with SIGKILL right before one of them, so that a
// seed names the exact moment of a stop inside a change.
//
// A write to an image is a copy into a shared writable mapping of a file under
// "sistema/" (memcpy, memmove, memset), or a pwrite, pwritev, write, writev, fallocate,
// posix_fallocate or ftruncate on a descriptor of such a file. Standard input is read one
// byte at a time, so that the number of bytes read when a write comes says which part of
// the scripted input was being carried out (the program only ever takes what it needs),
// and it never tells that more is waiting (see ioctl below).
//
// Only what goes through the C library is seen: a copy into the mapping that the compiler
// turned into plain moves would not be (the program's image layer copies a run-time
// length, which stays a call), and the kill test fails when a session writes nothing seen.
//
// TOVARN_PARADA_REGISTRO=FILE  writes, for every image write in order, one line holding
//                              the number of input bytes read before it.
// TOVARN_PARADA_EN=N           sends SIGKILL to the program right before its N-th image
//                              write (N from 1): the image keeps the first N-1.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using Copia = void* (*)(void*, const void*, std::size_t);
using Relleno = void* (*)(void*, int, std::size_t);
using Mapeo = void* (*)(void*, std::size_t, int, int, int, off_t);
using Desmapeo = int (*)(void*, std::size_t);
using Lectura = ssize_t (*)(int, void*, std::size_t);
using LecturaV = ssize_t (*)(int, const iovec*, int);
using Escritura = ssize_t (*)(int, const void*, std::size_t);
using EscrituraEn = ssize_t (*)(int, const void*, std::size_t, off_t);
using EscrituraV = ssize_t (*)(int, const iovec*, int);
using EscrituraVEn = ssize_t (*)(int, const iovec*, int, off_t);
using EscrituraVEn2 = ssize_t (*)(int, const iovec*, int, off_t, int);
using Reserva = int (*)(int, int, off_t, off_t);
using ReservaPosix = int (*)(int, off_t, off_t);
using Truncado = int (*)(int, off_t);
using Cierre = int (*)(int);
using Control = int (*)(int, unsigned long, void*);

template <class F>
F real(const char* nombre) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nombre));
}

// Until the real copy is known (dlsym itself may copy), a plain loop that the compiler is
// kept from turning back into a memcpy call.
void copiar_a_mano(void* d, const void* o, std::size_t n) {
  auto* a = static_cast<volatile unsigned char*>(d);
  const auto* b = static_cast<const volatile unsigned char*>(o);
  if (a < b) {
    for (std::size_t i = 0; i < n; ++i) a[i] = b[i];
  } else {
    for (std::size_t i = n; i-- > 0;) a[i] = b[i];
  }
}

struct Mapa {
  std::uintptr_t inicio = 0;
  std::uintptr_t fin = 0;
};

constexpr int kMapas = 16;
constexpr int kDescriptores = 1024;

Mapa mapas[kMapas];
// For each descriptor: 0 not looked at yet, 1 an image, 2 something else.
unsigned char clase_fd[kDescriptores];
long long escrituras = 0;
long long leidos = 0;
long long matar_en = -1;
int registro = -1;
bool iniciado = false;
bool dentro = false;  // inside the library's own work: nothing counts
char pendiente[1 << 16];
std::size_t usado = 0;

long long numero_de_entorno(const char* nombre) {
  const char* v = std::getenv(nombre);
  if (v == nullptr || *v == '\0') return -1;
  long long n = 0;
  for (; *v >= '0' && *v <= '9'; ++v) n = n * 10 + (*v - '0');
  return n;
}

void iniciar() {
  if (iniciado) return;
  iniciado = true;
  dentro = true;
  matar_en = numero_de_entorno("TOVARN_PARADA_EN");
  if (const char* r = std::getenv("TOVARN_PARADA_REGISTRO"); r != nullptr && *r != '\0') {
    registro = ::open(r, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  dentro = false;
}

void vaciar_registro() {
  static auto escribir = real<Escritura>("write");
  std::size_t hecho = 0;
  while (registro >= 0 && hecho < usado) {
    ssize_t k = escribir(registro, pendiente + hecho, usado - hecho);
    if (k <= 0) break;
    hecho += static_cast<std::size_t>(k);
  }
  usado = 0;
}

void anotar() {
  if (registro < 0) return;
  if (usado + 24 > sizeof pendiente) vaciar_registro();
  char cifras[24];
  int n = 0;
  long long v = leidos;
  do {
    cifras[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) pendiente[usado++] = cifras[--n];
  pendiente[usado++] = '\n';
}

// Called right before every image write.
void escritura() {
  iniciar();
  ++escrituras;
  if (escrituras == matar_en) {
    vaciar_registro();
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
  }
  anotar();
}

bool es_imagen(int fd) {
  if (fd < 3 || fd >= kDescriptores) return false;
  if (clase_fd[fd] == 0) {
    char enlace[64] = "/proc/self/fd/";
    int n = 14;
    char cifras[12];
    int k = 0;
    for (int v = fd; v > 0; v /= 10) cifras[k++] = static_cast<char>('0' + v % 10);
    while (k > 0) enlace[n++] = cifras[--k];
    enlace[n] = '\0';
    char destino[4096];
    ssize_t largo = ::readlink(enlace, destino, sizeof destino - 1);
    bool imagen = false;
    if (largo > 0) {
      destino[largo] = '\0';
      const char* buscado = "/sistema/";
      for (ssize_t i = 0; i + 9 <= largo && !imagen; ++i) {
        int j = 0;
        while (j < 9 && destino[i + j] == buscado[j]) ++j;
        imagen = j == 9;
      }
    }
    clase_fd[fd] = imagen ? 1 : 2;
  }
  return clase_fd[fd] == 1;
}

bool en_un_mapa(const void* p, std::size_t n) {
  if (n == 0) return false;
  auto a = reinterpret_cast<std::uintptr_t>(p);
  for (const Mapa& m : mapas) {
    if (m.fin != 0 && a < m.fin && a + n > m.inicio) return true;
  }
  return false;
}

void antes_de_copiar(void* destino, std::size_t n) {
  if (!dentro && en_un_mapa(destino, n)) escritura();
}

void antes_de_escribir(int fd) {
  if (!dentro && es_imagen(fd)) escritura();
}

Copia memcpy_real() {
  static Copia f = nullptr;
  static bool buscando = false;
  if (f == nullptr && !buscando) {
    buscando = true;
    f = real<Copia>("memcpy");
    buscando = false;
  }
  return f;
}

Copia memmove_real() {
  static Copia f = nullptr;
  static bool buscando = false;
  if (f == nullptr && !buscando) {
    buscando = true;
    f = real<Copia>("memmove");
    buscando = false;
  }
  return f;
}

}  // namespace

extern "C" {

void* memcpy(void* destino, const void* origen, std::size_t n) {
  antes_de_copiar(destino, n);
  if (Copia f = memcpy_real()) return f(destino, origen, n);
  copiar_a_mano(destino, origen, n);
  return destino;
}

void* memmove(void* destino, const void* origen, std::size_t n) {
  antes_de_copiar(destino, n);
  if (Copia f = memmove_real()) return f(destino, origen, n);
  copiar_a_mano(destino, origen, n);
  return destino;
}

void* memset(void* destino, int c, std::size_t n) {
  static Relleno f = nullptr;
  static bool buscando = false;
  antes_de_copiar(destino, n);
  if (f == nullptr && !buscando) {
    buscando = true;
    f = real<Relleno>("memset");
    buscando = false;
  }
  if (f != nullptr) return f(destino, c, n);
  auto* a = static_cast<volatile unsigned char*>(destino);
  for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<unsigned char>(c);
  return destino;
}

void* __memcpy_chk(void* destino, const void* origen, std::size_t n, std::size_t) {
  return memcpy(destino, origen, n);
}
void* __memmove_chk(void* destino, const void* origen, std::size_t n, std::size_t) {
  return memmove(destino, origen, n);
}
void* __memset_chk(void* destino, int c, std::size_t n, std::size_t) {
  return memset(destino, c, n);
}

void* mmap(void* dir, std::size_t largo, int proteccion, int opciones, int fd, off_t offset) {
  static auto f = real<Mapeo>("mmap");
  void* m = f(dir, largo, proteccion, opciones, fd, offset);
  if (m != MAP_FAILED && (opciones & MAP_SHARED) != 0 && (proteccion & PROT_WRITE) != 0 &&
      es_imagen(fd)) {
    for (Mapa& hueco : mapas) {
      if (hueco.fin == 0) {
        hueco.inicio = reinterpret_cast<std::uintptr_t>(m);
        hueco.fin = hueco.inicio + largo;
        break;
      }
    }
  }
  return m;
}

void* mmap64(void* dir, std::size_t largo, int proteccion, int opciones, int fd, off_t offset) {
  return mmap(dir, largo, proteccion, opciones, fd, offset);
}

int munmap(void* dir, std::size_t largo) {
  static auto f = real<Desmapeo>("munmap");
  auto a = reinterpret_cast<std::uintptr_t>(dir);
  for (Mapa& m : mapas) {
    if (m.fin != 0 && a < m.fin && a + largo > m.inicio) m = Mapa{};
  }
  return f(dir, largo);
}

int close(int fd) {
  static auto f = real<Cierre>("close");
  if (fd >= 0 && fd < kDescriptores) clase_fd[fd] = 0;
  return f(fd);
}

ssize_t read(int fd, void* destino, std::size_t n) {
  static auto f = real<Lectura>("read");
  if (fd != 0) return f(fd, destino, n);
  iniciar();
  vaciar_registro();
  ssize_t r = f(fd, destino, n > 0 ? 1 : 0);
  if (r > 0) leidos += r;
  return r;
}

// Standard input never says it holds more than the byte already read, as a terminal
// whose user has typed nothing more: the program then shows all it printed before every
// read, so that what a stopped run printed is everything up to the input it waited for.
int ioctl(int fd, unsigned long pedido, ...) {
  static auto f = real<Control>("ioctl");
  va_list args;
  va_start(args, pedido);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (fd == 0 && pedido == FIONREAD && arg != nullptr) {
    *static_cast<int*>(arg) = 0;
    return 0;
  }
  return f(fd, pedido, arg);
}

ssize_t readv(int fd, const iovec* v, int cuantos) {
  static auto f = real<LecturaV>("readv");
  if (fd != 0) return f(fd, v, cuantos);
  for (int i = 0; i < cuantos; ++i) {
    if (v[i].iov_len > 0) return read(fd, v[i].iov_base, 1);
  }
  return 0;
}

ssize_t write(int fd, const void* origen, std::size_t n) {
  static auto f = real<Escritura>("write");
  antes_de_escribir(fd);
  return f(fd, origen, n);
}

ssize_t writev(int fd, const iovec* v, int cuantos) {
  static auto f = real<EscrituraV>("writev");
  antes_de_escribir(fd);
  return f(fd, v, cuantos);
}

ssize_t pwrite(int fd, const void* origen, std::size_t n, off_t offset) {
  static auto f = real<EscrituraEn>("pwrite");
  antes_de_escribir(fd);
  return f(fd, origen, n, offset);
}

ssize_t pwrite64(int fd, const void* origen, std::size_t n, off_t offset) {
  return pwrite(fd, origen, n, offset);
}

ssize_t pwritev(int fd, const iovec* v, int cuantos, off_t offset) {
  static auto f = real<EscrituraVEn>("pwritev");
  antes_de_escribir(fd);
  return f(fd, v, cuantos, offset);
}

ssize_t pwritev64(int fd, const iovec* v, int cuantos, off_t offset) {
  return pwritev(fd, v, cuantos, offset);
}

ssize_t pwritev2(int fd, const iovec* v, int cuantos, off_t offset, int opciones) {
  static auto f = real<EscrituraVEn2>("pwritev2");
  antes_de_escribir(fd);
  return f(fd, v, cuantos, offset, opciones);
}

int fallocate(int fd, int modo, off_t offset, off_t largo) {
  static auto f = real<Reserva>("fallocate");
  antes_de_escribir(fd);
  return f(fd, modo, offset, largo);
}

int fallocate64(int fd, int modo, off_t offset, off_t largo) {
  return fallocate(fd, modo, offset, largo);
}

int posix_fallocate(int fd, off_t offset, off_t largo) {
  static auto f = real<ReservaPosix>("posix_fallocate");
  antes_de_escribir(fd);
  return f(fd, offset, largo);
}

int posix_fallocate64(int fd, off_t offset, off_t largo) {
  return posix_fallocate(fd, offset, largo);
}

int ftruncate(int fd, off_t largo) {
  static auto f = real<Truncado>("ftruncate");
  antes_de_escribir(fd);
  return f(fd, largo);
}

int ftruncate64(int fd, off_t largo) {
  return ftruncate(fd, largo);
}

}  // extern "C"

namespace {

// The log is complete when the program ends on its own.
__attribute__((destructor)) void al_terminar() {
  vaciar_registro();
}

}  // namespace

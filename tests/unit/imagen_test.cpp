// The image layer: bounds, faults turned into DiscoDanado, real files and holds.
#include "imagen/imagen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "imagen/imagen_memoria.h"
#include "support/sin_escritura.h"

namespace tovarn {
namespace {

namespace fs = std::filesystem;

class ImagenEnMemoria : public ::testing::Test {
 protected:
  void SetUp() override {
    entorno.crear("img", 100);
    auto& b = entorno.bytes("img");
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i);
    original = b;
  }
  Imagen abrir() { return Imagen(entorno.abrir("img")); }
  EntornoMemoria entorno;
  std::vector<unsigned char> original;
};

TEST_F(ImagenEnMemoria, LeeYEscribeDentroDeSusLimites) {
  Imagen img = abrir();
  std::vector<unsigned char> dos{7, 8};
  img.escribir(98, dos);
  std::vector<unsigned char> leidos(2);
  img.leer(98, leidos);
  EXPECT_EQ(leidos, dos);
  EXPECT_TRUE(img.contiene(0, 100));
  EXPECT_TRUE(img.contiene(100, 0));
  EXPECT_FALSE(img.contiene(99, 2));
  EXPECT_FALSE(img.contiene(-1, 1));
}

// Accesses that do not lie inside the image: refused as damage, nothing written.
TEST_F(ImagenEnMemoria, LoQueCaeFueraEsDanoYNoSeEscribe) {
  Imagen img = abrir();
  std::vector<unsigned char> dos{1, 1};
  std::vector<unsigned char> destino(2);
  for (long long offset : {99LL, 100LL, -1LL, 1LL << 62}) {
    EXPECT_THROW(img.escribir(offset, dos), DiscoDanado) << offset;
    EXPECT_THROW(img.leer(offset, destino), DiscoDanado) << offset;
  }
  EXPECT_THROW(img.escribir_ceros(50, 51), DiscoDanado);
  EXPECT_THROW(img.escribir_ceros(50, -1), DiscoDanado);
  EXPECT_EQ(entorno.bytes("img"), original);
  EXPECT_EQ(entorno.escrituras, 0);
}

TEST_F(ImagenEnMemoria, EscribirCerosSoloTocaSuTramo) {
  Imagen img = abrir();
  img.escribir_ceros(10, 20);
  auto esperado = original;
  std::fill(esperado.begin() + 10, esperado.begin() + 30, 0);
  EXPECT_EQ(entorno.bytes("img"), esperado);
}

// Zeros go in chunks of a MiB, each counted and failing as one write: a failing chunk
// stores its first half, and nothing after it is written.
TEST(EntornoMemoria, PonerACeroCuentaYFallaPorTrozosComoSusEscrituras) {
  constexpr std::size_t kMiB = 1 << 20;
  for (long long fallar : {0LL, 2LL}) {
    EntornoMemoria entorno;
    entorno.crear("img", 3 * kMiB);
    auto& b = entorno.bytes("img");
    std::fill(b.begin(), b.end(), 0x5a);
    entorno.fallar_escritura = fallar;
    Imagen img(entorno.abrir("img"));
    const long long n = static_cast<long long>(2 * kMiB + kMiB / 2);
    if (fallar == 0) {
      img.escribir_ceros(1, n);
    } else {
      EXPECT_THROW(img.escribir_ceros(1, n), DiscoDanado);
    }
    EXPECT_EQ(entorno.escrituras, fallar == 0 ? 3 : 2) << fallar;
    const std::size_t hasta = fallar == 0 ? 1 + static_cast<std::size_t>(n) : 1 + kMiB + kMiB / 2;
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, hasta - 1, hasta, b.size() - 1}) {
      EXPECT_EQ(b[i], i >= 1 && i < hasta ? 0 : 0x5a) << fallar << " byte " << i;
    }
    EXPECT_EQ(std::count(b.begin(), b.end(), 0), static_cast<long>(hasta - 1)) << fallar;
  }
}

TEST_F(ImagenEnMemoria, UnaLecturaFallidaEsDano) {
  Imagen img = abrir();
  entorno.fallar_lectura = 1;
  std::vector<unsigned char> destino(4);
  EXPECT_THROW(img.leer(0, destino), DiscoDanado);
  EXPECT_NO_THROW(img.leer(0, destino));  // the fault was one read
}

TEST_F(ImagenEnMemoria, UnaEscrituraCortaEsDano) {
  Imagen img = abrir();
  entorno.fallar_escritura = 2;
  std::vector<unsigned char> cuatro(4, 0xee);
  img.escribir(0, cuatro);
  EXPECT_THROW(img.escribir(40, cuatro), DiscoDanado);
  EXPECT_EQ(entorno.bytes("img").size(), 100u);  // never extended
}

TEST(Imagen, UnaImagenQueNoAbreEsDano) {
  EntornoMemoria entorno;
  EXPECT_THROW(Imagen(entorno.abrir("no-existe")), DiscoDanado);
}

TEST(EntornoMemoria, UnaSegundaReservaEncuentraLaImagenEnUso) {
  EntornoMemoria entorno;
  EXPECT_EQ(entorno.reservar("d").estado, EstadoReserva::kSinImagen);
  entorno.crear("d", 10);
  {
    Reserva r = entorno.reservar("d");
    ASSERT_EQ(r.estado, EstadoReserva::kTomada);
    EXPECT_EQ(entorno.reservar("d").estado, EstadoReserva::kEnUso);
  }
  EXPECT_EQ(entorno.reservar("d").estado, EstadoReserva::kTomada);
}

TEST(EntornoMemoria, UnaCreacionFallidaNoDejaImagen) {
  EntornoMemoria entorno;
  entorno.crear("d", 10);
  entorno.fallar_creacion = true;
  EXPECT_FALSE(entorno.crear("d", 20));
  EXPECT_FALSE(entorno.existe("d"));
}

class ArchivosReales : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tovarn-imagen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string ruta(const char* nombre) const { return (dir / nombre).string(); }
  fs::path dir;
  EntornoPosix entorno;
};

TEST_F(ArchivosReales, CrearHaceUnArchivoDeCerosDelTamanoExacto) {
  std::ofstream(ruta("d")) << "contenido viejo que se pierde";
  ASSERT_TRUE(entorno.crear(ruta("d"), 3 << 20));
  EXPECT_EQ(fs::file_size(ruta("d")), 3u << 20);
  Imagen img(entorno.abrir(ruta("d")));
  EXPECT_EQ(img.tamano(), 3u << 20);
  std::vector<unsigned char> bytes(3 << 20, 1);
  img.leer(0, bytes);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(ArchivosReales, UnaCreacionImposibleDevuelveFalsoSinDejarNada) {
  EXPECT_FALSE(entorno.crear(ruta("falta/d"), 1 << 20));
  fs::create_directory(dir / "carpeta");
  EXPECT_FALSE(entorno.crear(ruta("carpeta"), 1 << 20));
  EXPECT_TRUE(fs::is_directory(dir / "carpeta"));  // what was there is left alone
}

TEST_F(ArchivosReales, SoloUnArchivoRegularSeAbre) {
  fs::create_directory(dir / "carpeta");
  ASSERT_EQ(::mkfifo(ruta("fifo").c_str(), 0600), 0);
  EXPECT_EQ(entorno.abrir(ruta("carpeta")), nullptr);
  EXPECT_EQ(entorno.abrir(ruta("fifo")), nullptr);  // and does not block
  EXPECT_EQ(entorno.abrir(ruta("falta")), nullptr);
  EXPECT_EQ(entorno.reservar(ruta("fifo")).estado, EstadoReserva::kSinImagen);
  EXPECT_TRUE(entorno.existe(ruta("carpeta")));
  EXPECT_TRUE(entorno.existe(ruta("fifo")));
  EXPECT_FALSE(entorno.existe(ruta("falta")));
}

TEST_F(ArchivosReales, LaReservaSobreviveALasAperturasDeLasOperaciones) {
  ASSERT_TRUE(entorno.crear(ruta("d"), 1 << 20));
  EXPECT_EQ(entorno.reservar(ruta("falta")).estado, EstadoReserva::kSinImagen);
  {
    Reserva r = entorno.reservar(ruta("d"));
    ASSERT_EQ(r.estado, EstadoReserva::kTomada);
    {
      // An operation opens the image, works and closes it.
      Imagen img(entorno.abrir(ruta("d")));
      std::vector<unsigned char> uno{1};
      img.escribir(0, uno);
    }
    EXPECT_EQ(entorno.reservar(ruta("d")).estado, EstadoReserva::kEnUso);
  }
  EXPECT_EQ(entorno.reservar(ruta("d")).estado, EstadoReserva::kTomada);
}

// The held file opened for reading through its hold: it reads what the file holds now
// (written through another opening too), takes no write, is refused to others by path,
// and leaves the hold as it was when closed.
TEST_F(ArchivosReales, LaReservaAbreParaLeerElArchivoQueRetieneSinSoltarlo) {
  ASSERT_TRUE(entorno.crear(ruta("d"), 1 << 20));
  EntornoPosix otro;  // descriptors of its own, as another process's
  Reserva r = entorno.reservar(ruta("d"));
  ASSERT_EQ(r.estado, EstadoReserva::kTomada);
  Apertura estado = Apertura::kAbierta;
  EXPECT_EQ(otro.abrir_lectura(ruta("d"), estado), nullptr);
  EXPECT_EQ(estado, Apertura::kEnUso);
  {
    std::unique_ptr<ArchivoImagen> lectura = r.reserva->abrir_lectura();
    ASSERT_NE(lectura, nullptr);
    Imagen escritura(entorno.abrir(ruta("d")));
    const std::vector<unsigned char> dos{2, 3};
    escritura.escribir(4096, dos);
    unsigned char visto[2] = {0, 0};
    ASSERT_TRUE(lectura->leer(4096, visto, 2));
    EXPECT_EQ(visto[0], 2);
    EXPECT_EQ(visto[1], 3);
    EXPECT_FALSE(lectura->escribir(0, visto, 1));
    EXPECT_EQ(otro.reservar(ruta("d")).estado, EstadoReserva::kEnUso);
  }
  EXPECT_EQ(otro.reservar(ruta("d")).estado, EstadoReserva::kEnUso)
      << "closing the reading keeps the hold";
  EXPECT_EQ(otro.abrir_lectura(ruta("d"), estado), nullptr);
}

void escribir_archivo(const std::string& ruta, const std::string& texto) {
  std::ofstream(ruta, std::ios::binary | std::ios::trunc) << texto;
}

// The descriptor and mapping of the last opening serve the next one, once it is closed,
// only while the path names the same file: whatever happened to the path in between, an
// opening sees what is there now.
TEST_F(ArchivosReales, CadaAperturaVeElArchivoQueHayAhoraEnLaRuta) {
  struct Caso {
    const char* que;
    void (*cambiar)(const std::string& ruta);
    std::optional<std::string> visto;  // nothing: the opening fails
  };
  const Caso casos[] = {
      {"sin cambios", [](const std::string&) {}, "aaaa"},
      {"reemplazado",
       [](const std::string& r) {
         escribir_archivo(r + ".nuevo", "bbbb");
         fs::rename(r + ".nuevo", r);
       },
       "bbbb"},
      {"recortado", [](const std::string& r) { fs::resize_file(r, 2); }, "aa"},
      {"borrado", [](const std::string& r) { fs::remove(r); }, std::nullopt},
      {"un enlace al mismo archivo",
       [](const std::string& r) {
         fs::rename(r, r + ".real");
         fs::create_symlink(r + ".real", r);
       },
       std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    escribir_archivo(ruta("d"), "aaaa");
    std::vector<unsigned char> leido(4);
    Imagen(entorno.abrir(ruta("d"))).leer(0, leido);
    c.cambiar(ruta("d"));
    std::unique_ptr<ArchivoImagen> otra = entorno.abrir(ruta("d"));
    ASSERT_EQ(otra != nullptr, c.visto.has_value());
    if (!otra) continue;
    Imagen img(std::move(otra));
    std::vector<unsigned char> ahora(img.tamano());
    img.leer(0, ahora);
    EXPECT_EQ(std::string(ahora.begin(), ahora.end()), *c.visto);
  }
  // While an opening is still open (an action is under way) the next one shares it
  // without looking at the path again.
  fs::remove(ruta("d"));
  escribir_archivo(ruta("d"), "aaaa");
  Imagen abierta(entorno.abrir(ruta("d")));
  fs::remove(ruta("d"));
  std::unique_ptr<ArchivoImagen> compartida = entorno.abrir(ruta("d"));
  ASSERT_NE(compartida, nullptr);
  EXPECT_EQ(compartida->tamano(), 4u);
}

// A link in the store could name any file of the machine: nothing is opened, held,
// created or truncated through one, dangling or not. A link before the last name is
// followed.
TEST_F(ArchivosReales, NadaSeAbreNiSeCreaAtravesDeUnEnlace) {
  escribir_archivo(ruta("victima"), "no es de la imagen");
  fs::create_symlink(ruta("victima"), ruta("enlace"));
  fs::create_symlink(ruta("falta"), ruta("roto"));
  Apertura estado = Apertura::kAbierta;
  EXPECT_EQ(entorno.abrir(ruta("enlace"), estado), nullptr);
  EXPECT_EQ(estado, Apertura::kNoRegular);
  EXPECT_EQ(entorno.abrir_lectura(ruta("enlace"), estado), nullptr);
  EXPECT_EQ(estado, Apertura::kNoRegular);
  EXPECT_EQ(entorno.reservar(ruta("enlace")).estado, EstadoReserva::kSinImagen);
  EXPECT_FALSE(entorno.crear(ruta("enlace"), 1 << 20));
  EXPECT_FALSE(entorno.crear(ruta("roto"), 1 << 20));
  EXPECT_TRUE(entorno.existe(ruta("roto")));
  EXPECT_TRUE(fs::is_symlink(ruta("enlace")));
  EXPECT_TRUE(fs::is_symlink(ruta("roto")));
  std::ifstream victima(ruta("victima"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victima), {}), "no es de la imagen");
  EXPECT_FALSE(fs::exists(ruta("falta")));

  fs::create_directory(dir / "carpeta");
  fs::create_directory_symlink(dir / "carpeta", dir / "almacen");
  ASSERT_TRUE(entorno.crear(ruta("almacen/d"), 1 << 20));
  EXPECT_NE(entorno.abrir(ruta("almacen/d")), nullptr);
  EXPECT_EQ(fs::file_size(dir / "carpeta" / "d"), 1u << 20);
}

// A disk being replaced is held; making it anew empties the same file, so the hold stays.
TEST_F(ArchivosReales, CrearSobreUnaImagenRetenidaLaVaciaSinSoltarla) {
  escribir_archivo(ruta("d"), "contenido viejo");
  Reserva r = entorno.reservar(ruta("d"));
  ASSERT_EQ(r.estado, EstadoReserva::kTomada);
  ASSERT_TRUE(entorno.crear(ruta("d"), 1 << 20));
  EXPECT_EQ(entorno.reservar(ruta("d")).estado, EstadoReserva::kEnUso);
  std::vector<unsigned char> inicio(15, 1);
  Imagen(entorno.abrir(ruta("d"))).leer(0, inicio);
  EXPECT_EQ(inicio, std::vector<unsigned char>(15, 0));
}

class ArchivoSinEscritura : public ArchivosReales,
                            public ::testing::WithParamInterface<prueba::FormaSinEscritura> {};

TEST_P(ArchivoSinEscritura, SeDistingueAlAbrirloYSeLeeIgual) {
  escribir_archivo(ruta("d"), "abcd");
  std::optional<prueba::SinEscritura> sin_escritura;
  sin_escritura.emplace(ruta("d"), GetParam());
  if (!sin_escritura->impedimento().empty()) GTEST_SKIP() << sin_escritura->impedimento();
  Apertura estado = Apertura::kAbierta;
  EXPECT_EQ(entorno.abrir(ruta("d"), estado), nullptr);
  EXPECT_EQ(estado, Apertura::kNoEscribible);
  auto lectura = entorno.abrir_lectura(ruta("d"), estado);
  ASSERT_NE(lectura, nullptr);
  EXPECT_EQ(estado, Apertura::kAbierta);
  EXPECT_EQ(lectura->tamano(), 4u);
  EXPECT_FALSE(entorno.crear(ruta("d"), 1 << 20));  // and is not replaced
  sin_escritura.reset();
  EXPECT_EQ(fs::file_size(ruta("d")), 4u);
}

INSTANTIATE_TEST_SUITE_P(Formas, ArchivoSinEscritura,
                         ::testing::Values(prueba::FormaSinEscritura::kPermisos,
                                           prueba::FormaSinEscritura::kInmutable),
                         [](const auto& info) {
                           return info.param == prueba::FormaSinEscritura::kPermisos ? "Modo444"
                                                                                     : "Inmutable";
                         });

bool sin_huecos(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_blocks) * 512 >=
                                               static_cast<unsigned long long>(st.st_size);
}

TEST_F(ArchivosReales, AsegurarElEspacioLlenaLosHuecosSinCambiarLosBytes) {
  escribir_archivo(ruta("d"), "cabecera");
  fs::resize_file(ruta("d"), 1 << 20);
  {
    std::fstream f(ruta("d"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((1 << 20) - 3);
    f << "fin";
  }
  if (sin_huecos(ruta("d"))) GTEST_SKIP() << "this file system keeps no holes in a file";
  std::vector<unsigned char> antes(1 << 20);
  Imagen(entorno.abrir(ruta("d"))).leer(0, antes);
  Imagen img(entorno.abrir(ruta("d")));
  EXPECT_TRUE(img.asegurar_espacio());
  EXPECT_TRUE(sin_huecos(ruta("d")));
  EXPECT_EQ(fs::file_size(ruta("d")), 1u << 20);
  std::vector<unsigned char> despues(1 << 20);
  Imagen(entorno.abrir(ruta("d"))).leer(0, despues);
  EXPECT_EQ(despues, antes);
}

// A real image is read through a mapping of the file, never a copy of it: a change made
// to the file in place by anyone, between openings or during one, is what the next read
// (or view) returns.
TEST_F(ArchivosReales, CadaLecturaDevuelveLoQueElArchivoTieneAhora) {
  escribir_archivo(ruta("d"), std::string(8192, 'a'));
  std::vector<unsigned char> leido(3);
  Imagen img(entorno.abrir(ruta("d")));
  img.leer(4095, leido);
  EXPECT_EQ(std::string(leido.begin(), leido.end()), "aaa");
  {
    std::fstream otro(ruta("d"), std::ios::in | std::ios::out | std::ios::binary);
    otro.seekp(4096);
    otro << "xy";
  }
  img.leer(4095, leido);
  EXPECT_EQ(std::string(leido.begin(), leido.end()), "axy");
  std::vector<unsigned char> zz{'z', 'z'};
  img.escribir(4095, zz);
  Imagen(entorno.abrir(ruta("d"))).leer(4095, leido);
  EXPECT_EQ(std::string(leido.begin(), leido.end()), "zzy");
  // Seen in place, the bytes are the file's too.
  const unsigned char* vista = img.ver(4095, 3);
  ASSERT_NE(vista, nullptr);
  EXPECT_EQ(std::string(vista, vista + 3), "zzy");
  EXPECT_THROW(img.ver(8190, 3), DiscoDanado);  // past the end
}

std::string contenido(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every write goes through the file's shared mapping, into a file with or without holes
// (a copy made sparse, say), small and large ones alike: the file holds what was written.
TEST_F(ArchivosReales, LoEscritoLlegaAlArchivoTengaONoHuecos) {
  constexpr std::size_t kTamano = 1 << 20;
  ASSERT_TRUE(entorno.crear(ruta("llena"), kTamano));
  {
    std::ofstream(ruta("hueca"), std::ios::binary);
    fs::resize_file(ruta("hueca"), kTamano);
  }
  for (const char* nombre : {"llena", "hueca"}) {
    SCOPED_TRACE(nombre);
    std::string esperado(kTamano, '\0');
    {
      Imagen img(entorno.abrir(ruta(nombre)));
      std::vector<unsigned char> poco{'a', 'b', 'c'};
      std::vector<unsigned char> mucho(300 * 1024, 'x');
      img.escribir(4094, poco);  // across a page boundary
      img.escribir(100 * 1024, mucho);
      esperado.replace(4094, 3, "abc");
      esperado.replace(100 * 1024, mucho.size(), std::string(mucho.size(), 'x'));
      std::vector<unsigned char> leido(3);
      img.leer(4094, leido);
      EXPECT_EQ(leido, poco);
    }
    EXPECT_TRUE(contenido(ruta(nombre)) == esperado);
  }
}

// A reading-only opening tells where the file may hold data, and everything before a
// stretch reads as zeros; looking at the data (and letting it go) neither changes what is
// read nor makes the never-written space after it count as data.
TEST_F(ArchivosReales, LaLecturaDiceDondeHayDatosYLoVistoNoLosExtiende) {
  constexpr long long kTamano = 8 << 20;
  constexpr long long kDatos = 1 << 20;  // written at kDatos, kDatos bytes; the rest never
  // Made as every image is: its space allocated, never written (a hole where the file
  // system cannot allocate ahead).
  ASSERT_TRUE(entorno.crear(ruta("d"), kTamano));
  {
    std::fstream f(ruta("d"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(kDatos);
    f << std::string(kDatos, 'x');
  }
  {
    // Out of the kernel's cache, so that looking at the data reads it from the disk.
    int fd = ::open(ruta("d").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  Apertura estado = Apertura::kAbierta;
  Imagen img(entorno.abrir_lectura(ruta("d"), estado));
  Imagen::Tramo t = img.con_datos(0, kTamano);
  const bool con_huecos = t.desde > 0;  // the file system tells
  ASSERT_LE(t.desde, kDatos);
  ASSERT_GE(t.hasta, 2 * kDatos);
  if (con_huecos) {
    EXPECT_EQ(t.desde, kDatos);
  }
  // The data seen page by page, as a scan sees it, let go, and seen again.
  for (long long p = t.desde; p < t.hasta; p += 64 << 10) {
    const unsigned char* v = img.ver(p, 64 << 10);
    ASSERT_NE(v, nullptr);
    long long x = std::count(v, v + (64 << 10), 'x');
    EXPECT_EQ(x, p < 2 * kDatos ? 64 << 10 : 0) << p;
    img.soltar_vista(p, 64 << 10);
  }
  const unsigned char* v = img.ver(kDatos, kDatos);
  EXPECT_EQ(std::count(v, v + kDatos, 'x'), kDatos);
  if (con_huecos) {
    Imagen::Tramo despues = img.con_datos(0, kTamano);
    EXPECT_EQ(despues.desde, kDatos);
    EXPECT_EQ(despues.hasta, 2 * kDatos);
    EXPECT_EQ(img.con_datos(2 * kDatos, kTamano).desde, kTamano);  // only zeros to the end
  }
  // Read at last (which may make it count as data): what lay before the stretch is zeros.
  std::vector<unsigned char> antes(static_cast<std::size_t>(t.desde));
  img.leer(0, antes);
  EXPECT_EQ(std::count(antes.begin(), antes.end(), 0), t.desde);
}

// How the first access after the image got shorter reaches the lost bytes.
enum class Acceso { kLeer, kEscribir, kCeros, kVistaYLeer };

struct CasoAcortada {
  const char* que;
  std::uintmax_t largo;  // what another program leaves of the 64 KiB file
  Acceso acceso;
};

class ImagenAcortada : public ArchivosReales, public ::testing::WithParamInterface<CasoAcortada> {};

// Another program shortens the file while an action has it open: the first access to
// bytes no longer there is damage (not SIGBUS), and so is every later access through
// that opening, even to bytes still there, so nothing is written after it and the file
// is never lengthened. The next opening is of the file as it is now.
TEST_P(ImagenAcortada, ElPrimerAccesoALoPerdidoEsDanoYNadaMasLlegaAlArchivo) {
  const CasoAcortada& c = GetParam();
  constexpr std::size_t kTamano = 64 * 1024;
  escribir_archivo(ruta("d"), std::string(kTamano, 'a'));
  Imagen img(entorno.abrir(ruta("d")));
  std::vector<unsigned char> leido(4);
  img.leer(kTamano - 4, leido);  // the mapping's last page is in memory now
  const unsigned char* vista = img.ver(kTamano - 4096, 4096);
  ASSERT_NE(vista, nullptr);

  fs::resize_file(ruta("d"), c.largo);
  const std::vector<unsigned char> uno{'b'};
  switch (c.acceso) {
    case Acceso::kLeer:
      EXPECT_THROW(img.leer(kTamano - 4, leido), DiscoDanado);
      break;
    case Acceso::kEscribir:
      EXPECT_THROW(img.escribir(kTamano - 1, uno), DiscoDanado);
      break;
    case Acceso::kCeros:
      EXPECT_THROW(img.escribir_ceros(kTamano - 8192, 8192), DiscoDanado);
      break;
    case Acceso::kVistaYLeer:
      // A view read after the loss shows zeros; the image's next access is damage.
      EXPECT_EQ(vista[4095], 0);
      EXPECT_THROW(img.leer(0, leido), DiscoDanado);
      break;
  }
  EXPECT_THROW(img.escribir(0, uno), DiscoDanado);
  EXPECT_THROW(img.leer(0, leido), DiscoDanado);
  EXPECT_EQ(fs::file_size(ruta("d")), c.largo);
  EXPECT_EQ(contenido(ruta("d")), std::string(c.largo, 'a'));

  Imagen otra(entorno.abrir(ruta("d")));
  EXPECT_EQ(otra.tamano(), c.largo);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ImagenAcortada,
    ::testing::Values(CasoAcortada{"AcortadaLeer", 10000, Acceso::kLeer},
                      CasoAcortada{"AcortadaEscribir", 10000, Acceso::kEscribir},
                      CasoAcortada{"AcortadaCeros", 10000, Acceso::kCeros},
                      CasoAcortada{"AcortadaVista", 10000, Acceso::kVistaYLeer},
                      CasoAcortada{"VaciadaLeer", 0, Acceso::kLeer},
                      CasoAcortada{"VaciadaEscribir", 0, Acceso::kEscribir}),
    [](const auto& info) { return std::string(info.param.que); });

// Opened for reading only (a check, a report's map), the same.
TEST_F(ArchivosReales, UnaLecturaDeUnaImagenAcortadaParaLeerEsDano) {
  escribir_archivo(ruta("d"), std::string(64 * 1024, 'a'));
  Apertura estado = Apertura::kAbierta;
  Imagen img(entorno.abrir_lectura(ruta("d"), estado));
  fs::resize_file(ruta("d"), 100);
  std::vector<unsigned char> leido(4);
  EXPECT_THROW(img.leer(60 * 1024, leido), DiscoDanado);
  EXPECT_THROW(img.leer(0, leido), DiscoDanado);
}

// A file removed while it is open still has its bytes: the opening goes on with them,
// and the next opening after it finds nothing at the path.
TEST_F(ArchivosReales, UnaImagenBorradaSigueAbiertaYNoVuelveAAbrirse) {
  escribir_archivo(ruta("d"), std::string(8192, 'a'));
  {
    Imagen img(entorno.abrir(ruta("d")));
    fs::remove(ruta("d"));
    const std::vector<unsigned char> dos{'x', 'y'};
    img.escribir(4095, dos);
    std::vector<unsigned char> leido(2);
    img.leer(4095, leido);
    EXPECT_EQ(leido, dos);
  }
  Apertura estado = Apertura::kAbierta;
  EXPECT_EQ(entorno.abrir(ruta("d"), estado), nullptr);
  EXPECT_EQ(estado, Apertura::kNoExiste);
}

// The guard takes only faults in the mappings of open images: any other SIGBUS, a fault
// elsewhere or one sent, ends the process as it would without it.
TEST_F(ArchivosReales, OtroSigbusTerminaElProcesoComoSiempre) {
  escribir_archivo(ruta("d"), std::string(8192, 'a'));
  escribir_archivo(ruta("ajeno"), std::string(8192, 'a'));
  auto muere = [](int estado) {
    // Under the address sanitizer its own handler reports the fault and exits.
    return (WIFSIGNALED(estado) && WTERMSIG(estado) == SIGBUS) ||
           (WIFEXITED(estado) && WEXITSTATUS(estado) != 0);
  };
  const std::string ajeno = ruta("ajeno");
  EXPECT_EXIT(
      {
        Imagen img(entorno.abrir(ruta("d")));  // the guard is in place
        int fd = ::open(ajeno.c_str(), O_RDWR);
        auto* m = static_cast<volatile unsigned char*>(
            ::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
        ::ftruncate(fd, 0);
        std::_Exit(m[4096] == 0 ? 0 : 0);
      },
      muere, "");
  EXPECT_EXIT(
      {
        Imagen img(entorno.abrir(ruta("d")));
        ::raise(SIGBUS);
        std::_Exit(0);
      },
      muere, "");
}

// An in-memory image whose buffer gets shorter while it is open: as a file shortened
// under its mapping, the first access past the new end is damage, and every later one.
TEST(EntornoMemoria, UnaImagenAcortadaAbiertaEsDanoDesdeSuPrimerAccesoALoPerdido) {
  EntornoMemoria entorno;
  entorno.crear("img", 8192);
  Imagen img(entorno.abrir("img"));
  std::vector<unsigned char> leido(4);
  img.leer(8000, leido);
  entorno.bytes("img").resize(4096);
  img.leer(0, leido);  // still there
  EXPECT_THROW(img.leer(8000, leido), DiscoDanado);
  const std::vector<unsigned char> uno{7};
  EXPECT_THROW(img.escribir(0, uno), DiscoDanado);
  EXPECT_THROW(img.leer(0, leido), DiscoDanado);
  EXPECT_EQ(entorno.bytes("img"), std::vector<unsigned char>(4096, 0));
  EXPECT_EQ(Imagen(entorno.abrir("img")).tamano(), 4096u);
}

}  // namespace
}  // namespace tovarn

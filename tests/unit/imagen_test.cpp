// The image layer: bounds, faults turned into DiscoDanado, real files and holds.
#include "imagen/imagen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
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

TEST_F(ArchivosReales, MientrasSeRetieneLaImagenCadaAperturaComparteSuDescriptor) {
  ASSERT_TRUE(entorno.crear(ruta("d"), 1 << 20));
  std::vector<unsigned char> siete{7};
  std::vector<unsigned char> leido{0};
  std::optional<Imagen> sobrevive;
  {
    Retencion fuera = entorno.retener(ruta("d"));
    {
      Retencion dentro = entorno.retener(ruta("d"));  // holds nest
    }
    // The path is gone, yet every opening shares the held descriptor.
    fs::remove(ruta("d"));
    Imagen(entorno.abrir(ruta("d"))).escribir(5, siete);
    Imagen(entorno.abrir(ruta("d"))).leer(5, leido);
    EXPECT_EQ(leido, siete);
    sobrevive.emplace(entorno.abrir(ruta("d")));
  }
  sobrevive->leer(5, leido);  // an image opened during the hold outlives it
  EXPECT_EQ(leido, siete);
  EXPECT_EQ(entorno.abrir(ruta("d")), nullptr);  // released: opened by path again
}

void escribir_archivo(const std::string& ruta, const std::string& texto) {
  std::ofstream(ruta, std::ios::binary | std::ios::trunc) << texto;
}

// The descriptor of the last opening serves the next one only while the path names the
// same file: whatever happened to the path in between, an opening sees what is there now.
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

bool reescribe_en_su_sitio(const std::string& ruta) {
  struct statfs fs {};
  return ::statfs(ruta.c_str(), &fs) == 0 &&
         (fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == XFS_SUPER_MAGIC ||
          fs.f_type == TMPFS_MAGIC);
}

// Writes go through a writable mapping only into a file whose every byte has its space;
// into a file with holes (a copy made sparse, say) they are written with pwrite, where a
// full disk is an error rather than the end of the process. Either way, and for small
// and large writes alike, the file holds what was written.
TEST_F(ArchivosReales, LoEscritoLlegaAlArchivoTengaONoHuecos) {
  constexpr std::size_t kTamano = 1 << 20;
  ASSERT_TRUE(entorno.crear(ruta("llena"), kTamano));
  {
    std::ofstream(ruta("hueca"), std::ios::binary);
    fs::resize_file(ruta("hueca"), kTamano);
  }
  for (const char* nombre : {"llena", "hueca"}) {
    SCOPED_TRACE(nombre);
    {
      int fd = ::open(ruta(nombre).c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(escritura_en_mapa_segura(fd),
                std::string(nombre) == "llena" && reescribe_en_su_sitio(ruta(nombre)));
      ::close(fd);
    }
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

TEST_F(ArchivosReales, RetenerUnaImagenQueNoAbreNoRetieneNada) {
  Retencion r = entorno.retener(ruta("d"));
  EXPECT_EQ(entorno.abrir(ruta("d")), nullptr);
  ASSERT_TRUE(entorno.crear(ruta("d"), 1 << 10));
  EXPECT_NE(entorno.abrir(ruta("d")), nullptr);
}

// Pages kept during a hold: every read returns what was written, whichever opening
// wrote it, across page boundaries; the image holds it all once flushed, and after a
// write that failed half way nothing more reaches it.
TEST(RetencionEnMemoria, LasPaginasGuardadasSiempreDicenLoQueSeEscribio) {
  EntornoMemoria entorno;
  entorno.crear("img", 3 * 4096 + 100);
  auto& b = entorno.bytes("img");
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> esperado = b;
  auto leer = [&](long long offset, std::size_t n) {
    std::vector<unsigned char> v(n);
    Imagen(entorno.abrir("img")).leer(offset, v);
    return v;
  };
  auto tramo = [](const std::vector<unsigned char>& de, long long offset, std::size_t n) {
    return std::vector<unsigned char>(de.begin() + offset,
                                      de.begin() + offset + static_cast<long long>(n));
  };
  auto escribir = [&](long long offset, const std::vector<unsigned char>& v) {
    Imagen(entorno.abrir("img")).escribir(offset, v);
    std::copy(v.begin(), v.end(), esperado.begin() + offset);
  };
  Retencion r = entorno.retener("img");
  EXPECT_EQ(leer(4090, 20), tramo(esperado, 4090, 20));  // across two pages, now kept
  escribir(4088, std::vector<unsigned char>(12, 0xEE));
  EXPECT_EQ(leer(4080, 30), tramo(esperado, 4080, 30));
  EXPECT_EQ(leer(3 * 4096 + 90, 10), tramo(esperado, 3 * 4096 + 90, 10));  // the short last page
  entorno.vaciar();
  EXPECT_EQ(b, esperado);

  escribir(10, std::vector<unsigned char>(5, 0x22));
  Imagen(entorno.abrir("img")).escribir_ceros(4000, 200);  // after what was pending
  std::fill(esperado.begin() + 4000, esperado.begin() + 4200, 0);
  EXPECT_EQ(leer(0, 4300), tramo(esperado, 0, 4300));
  EXPECT_EQ(b, esperado);

  entorno.fallar_escritura = 1;  // the next write stores only its first half
  escribir(4080, std::vector<unsigned char>(40, 0x11));
  EXPECT_THROW(entorno.vaciar(), DiscoDanado);
  EXPECT_EQ(leer(4070, 60), tramo(b, 4070, 60));
  const long long escrituras = entorno.escrituras;
  EXPECT_THROW(escribir(0, {1}), DiscoDanado);
  EXPECT_NO_THROW(entorno.vaciar());
  EXPECT_EQ(entorno.escrituras, escrituras);
}

// Pages that compete for the same kept slots (a multiple of the kept pages apart, and
// more of them than one set keeps) are read, written and read again in turn: every read
// still returns what the image holds.
TEST(RetencionEnMemoria, LasPaginasQueCompitenPorSuSitioDicenLoQueSeEscribio) {
  constexpr long long kPagina = 4096;
  const std::vector<std::vector<long long>> rondas = {
      {0, 64, 0, 64}, {0, 128, 256, 0, 128, 256}, {1, 65, 129, 1, 129, 65, 1}};
  for (const std::vector<long long>& paginas : rondas) {
    EntornoMemoria entorno;
    entorno.crear("img", 300 * kPagina);
    auto& b = entorno.bytes("img");
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 13);
    std::vector<unsigned char> esperado = b;  // what every read must give
    {
      Retencion r = entorno.retener("img");
      unsigned char marca = 1;
      for (long long p : paginas) {
        std::vector<unsigned char> leido(8);
        Imagen(entorno.abrir("img")).leer(p * kPagina + 100, leido);
        EXPECT_TRUE(std::equal(leido.begin(), leido.end(), esperado.begin() + p * kPagina + 100))
            << p;
        std::vector<unsigned char> nuevo(4, marca++);
        Imagen(entorno.abrir("img")).escribir(p * kPagina + 102, nuevo);
        std::copy(nuevo.begin(), nuevo.end(), esperado.begin() + p * kPagina + 102);
      }
      for (long long p : paginas) {
        std::vector<unsigned char> leido(8);
        Imagen(entorno.abrir("img")).leer(p * kPagina + 100, leido);
        EXPECT_TRUE(std::equal(leido.begin(), leido.end(), esperado.begin() + p * kPagina + 100))
            << p;
      }
    }
    EXPECT_EQ(entorno.bytes("img"), esperado);
  }
}

}  // namespace
}  // namespace tovarn

// tovarn --mapa NOMBRE through the real program: the page of a disk a session left, its
// cells against the image's own bytes, what it refuses, the lock it holds, hostile names
// made inert, and the page opened in a real headless browser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/sesion.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "support/pagina_mapa.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;
using namespace sesion;

const std::string kLargo(300, 'L');  // five blocks and a continuation inode; six data records

// Makes /docs, /docs/largo and /notas on a disk of that order (1 EXT3 - FAT, 2 FAT - EXT3).
std::string poblar(int orden) {
  if (orden == 1) {
    return kAbrirDisco + particionar(1) + "1\n3\ndocs\n3\n7\nlargo\n" + kLargo +
           "\n14\n8\nnotas\nunas notas\n15\n" + kSalir;
  }
  return kAbrirDisco + particionar(2) + "1\n1\ndocs\n1\n5\nlargo\n" + kLargo +
         "\n10\n6\nnotas\nunas notas\n11\n" + kSalir;
}

Ejecucion mapa_en(const fs::path& dir, const std::string& nombre = "dk") {
  OpcionesEjecucion o;
  o.argumentos = {"--mapa", nombre};
  o.directorio = dir;
  return ejecutar("", o);
}

// What the image's own bytes say, read by the layouts alone.
struct Imagen {
  Bytes img;
  Ext3Layout e;
  FatLayout f;

  explicit Imagen(Bytes b) : img(std::move(b)) {
    Ubicacion u = ubicacion(img);
    e = Ext3Layout::para(u.inicio_ext3(), superbloque(img).numero(Superbloque::cantidad_inodos));
    f = FatLayout::para(u.inicio_fat(),
                        FatLayout::n_para_tamano(boot(img).numero(Boot::tamano_sistema)));
  }
  std::set<long long> en_uso(const std::string& particion, const std::string& region) const {
    std::set<long long> r;
    const long long n = particion == "EXT3" ? e.n : f.n;
    for (long long k = 1; k <= n; ++k) {
      bool usado = false;
      if (region == "inodos") usado = img[static_cast<std::size_t>(e.bitmap_inodos() + k - 1)] != 0;
      if (region == "bloques")
        usado = img[static_cast<std::size_t>(e.bitmap_bloques() + k - 1)] != 0;
      if (region == "tablas") usado = registro_en<Tabla>(img, f.tabla(k)).es(Tabla::estado, "1");
      if (region == "datos") usado = registro_en<Datos>(img, f.datos(k)).es(Datos::estado, "1");
      if (region == "bitacora") {
        usado =
            registro_en<Log>(img, particion == "EXT3" ? e.log(k) : f.log(k)).numero(Log::estado) !=
            0;
      }
      if (usado) r.insert(k);
    }
    return r;
  }
  // A file's inodes and blocks: from inode k through its continuations.
  void cadena_ext3(long long k, std::set<long long>& inodos, std::set<long long>& bloques) const {
    for (; k != 0 && inodos.insert(k).second;
         k = registro_en<Inodo>(img, e.inodo(k)).numero(Inodo::i_Iblock)) {
      for (const Campo& c : Inodo::kBloques) {
        long long b = registro_en<Inodo>(img, e.inodo(k)).numero(c);
        if (b != 0) bloques.insert(b);
      }
    }
  }
  // The inode named `nombre` in the folder content of inode `carpeta`.
  long long buscar_ext3(long long carpeta, const std::string& nombre) const {
    std::set<long long> inodos, bloques;
    cadena_ext3(carpeta, inodos, bloques);
    std::string texto;
    for (long long b : bloques) texto += registro_en<Bloque>(img, e.bloque(b)).texto(Bloque::data);
    std::istringstream s(texto);
    for (std::string n, k; s >> n >> k;) {
      if (n == nombre) return std::stoll(k);
    }
    return 0;
  }
  long long tabla_fat(const std::string& nombre) const {
    for (long long k = 1; k <= f.n; ++k) {
      Tabla t = registro_en<Tabla>(img, f.tabla(k));
      if (t.es(Tabla::estado, "1") && t.es(Tabla::nombre, nombre)) return k;
    }
    return 0;
  }
  std::set<long long> cadena_fat(long long tabla) const {
    std::set<long long> r;
    for (long long d = registro_en<Tabla>(img, f.tabla(tabla)).numero(Tabla::primer_bloque);
         d > 0 && r.insert(d).second;
         d = registro_en<Datos>(img, f.datos(d)).numero(Datos::siguiente)) {
    }
    return r;
  }
};

class MapaDeUnaSesion : public ::testing::TestWithParam<int> {};

TEST_P(MapaDeUnaSesion, LasCeldasUsadasSonLosRegistrosEnUsoYLasDeUnArchivoSonLasSuyas) {
  Ejecucion hecho = ejecutar(poblar(GetParam()));
  ASSERT_EQ(hecho.estado, 0) << hecho.salida;
  const Bytes antes = hecho.imagen("dk");
  Ejecucion r = mapa_en(hecho.directorio);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, "reporte/dk_mapa.html\n");
  EXPECT_EQ(r.errores, "");
  EXPECT_EQ(hecho.imagen("dk"), antes);
  const std::string pagina = r.leer_archivo("reporte/dk_mapa.html");
  const std::vector<Elemento> todos = elementos(pagina);

  const Imagen im(antes);
  for (const auto& [particion, region] :
       {std::pair{"EXT3", "inodos"}, std::pair{"EXT3", "bloques"}, std::pair{"EXT3", "bitacora"},
        std::pair{"FAT", "tablas"}, std::pair{"FAT", "datos"}, std::pair{"FAT", "bitacora"}}) {
    EXPECT_EQ(registros(todos, particion, region, "data-estado", "usado"),
              im.en_uso(particion, region))
        << particion << " " << region;
  }

  std::set<long long> inodos, bloques;
  long long docs = im.buscar_ext3(1, "docs");
  const long long largo = im.buscar_ext3(docs, "largo");
  im.cadena_ext3(largo, inodos, bloques);
  EXPECT_EQ(inodos.size(), 2u);
  EXPECT_EQ(bloques.size(), 5u);
  EXPECT_EQ(registros(todos, "EXT3", "inodos", "data-ruta", "/docs/largo"), inodos);
  EXPECT_EQ(registros(todos, "EXT3", "bloques", "data-ruta", "/docs/largo"), bloques);
  const long long tabla = im.tabla_fat("largo");
  EXPECT_EQ(registros(todos, "FAT", "tablas", "data-ruta", "/docs/largo"), std::set{tabla});
  EXPECT_EQ(registros(todos, "FAT", "datos", "data-ruta", "/docs/largo"), im.cadena_fat(tabla));
  EXPECT_EQ(im.cadena_fat(tabla).size(), 6u);
  // The hover texts: an inode's type, size and blocks; a table record's name, depth and
  // first data record; a data record's next link.
  const long long primero = tabla_fat(antes, tabla).numero(Tabla::primer_bloque);
  const Inodo in = inodo_ext3(antes, largo);
  std::string bloques_texto;
  for (const Campo& c : Inodo::kBloques) {
    bloques_texto += (bloques_texto.empty() ? "" : ", ") + std::to_string(in.numero(c));
  }
  for (const std::string& hover :
       {"\"" + std::to_string(largo) + "\":\"tipo file · 300 caracteres · bloques " +
            bloques_texto + " · continuación " + std::to_string(in.numero(Inodo::i_Iblock)) + "\"",
        "\"" + std::to_string(tabla) +
            "\":\"tipo file · nombre largo · nivel 2 · padre docs · primer registro de datos " +
            std::to_string(primero) + "\"",
        "\"" + std::to_string(primero) + "\":\"siguiente " +
            std::to_string(
                registro_en<Datos>(antes, im.f.datos(primero)).numero(Datos::siguiente)) +
            "\""}) {
    EXPECT_NE(pagina.find(hover), std::string::npos) << hover;
  }
  // A folder owns its own inode, and the top folder the root's.
  EXPECT_EQ(registros(todos, "EXT3", "inodos", "data-ruta", "/docs"), std::set{docs});
  EXPECT_EQ(registros(todos, "EXT3", "inodos", "data-ruta", "/"), std::set<long long>{1});
  EXPECT_EQ(registros(todos, "FAT", "tablas", "data-ruta", "/docs"),
            std::set{im.tabla_fat("docs")});
  // Both trees hold the three entries, paired.
  for (const char* ruta : {"/docs", "/docs/largo", "/notas"}) {
    // Two trees and each journal's row of its creation.
    EXPECT_EQ(con(todos, "data-entrada", ruta).size(), 4u) << ruta;
  }
  EXPECT_EQ(pagina.find("<em class=\"solo\">"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ordenes, MapaDeUnaSesion, ::testing::Values(1, 2));

TEST(MapaRechazos, LoQueVerificarRechazaSeRechazaIgualSinCrearReporte) {
  Ejecucion hecho = ejecutar("1\ndk\n4\n3\n");
  fs::copy_file(hecho.directorio / "sistema" / "dk", hecho.directorio / "sistema" / "corto");
  fs::resize_file(hecho.directorio / "sistema" / "corto", 1000);
  fs::create_symlink("dk", hecho.directorio / "sistema" / "enlace");
  struct Caso {
    std::string nombre;
    std::string salida;
  } casos[] = {
      {"nada", "Error: el disco nada no existe\n"},
      {"..", "Error: nombre de disco no valido: '..' (1 a 50 caracteres, sin '/')\n"},
      {"corto",
       "Error: el disco corto no es valido o esta dañado (mide 1000 bytes y su cabecera dice 4 "
       "MB)\n"},
      {"enlace", "Error: el disco enlace no es valido o esta dañado (no es un archivo regular)\n"},
  };
  for (const Caso& c : casos) {
    Ejecucion r = mapa_en(hecho.directorio, c.nombre);
    EXPECT_EQ(r.estado, 2) << c.nombre;
    EXPECT_EQ(r.salida, c.salida);
  }
  int fd = ::open((hecho.directorio / "sistema" / "dk").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Ejecucion en_uso = mapa_en(hecho.directorio);
  EXPECT_EQ(en_uso.estado, 2);
  EXPECT_EQ(en_uso.salida, "Error: el disco dk esta en uso por otro proceso\n");
  ::close(fd);
  EXPECT_FALSE(fs::exists(hecho.directorio / "reporte"));
  OpcionesEjecucion o;
  o.argumentos = {"--mapa"};
  Ejecucion sin_nombre = ejecutar("", o);
  EXPECT_EQ(sin_nombre.estado, 2);
  EXPECT_EQ(sin_nombre.errores.rfind("tovarn: falta el NOMBRE del disco para --mapa\n", 0), 0u);
}

// The page is read under the shared lock every reader takes: while one is held, the disk
// menu and a replacement of the disk are refused as for a disk in use, and another
// reader (a second --mapa) still reads.
TEST(MapaCerrojo, MientrasSeLeeElDiscoSuMenuYSuReemplazoSeRechazan) {
  Ejecucion hecho = ejecutar("1\ndk\n4\n3\n");
  const Bytes antes = hecho.imagen("dk");
  int fd = ::open((hecho.directorio / "sistema" / "dk").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
  OpcionesEjecucion o;
  o.directorio = hecho.directorio;
  Ejecucion menu = ejecutar("2\n1\n2\n3\n", o);
  EXPECT_NE(menu.salida.find("Error: el disco dk esta en uso por otro proceso\n"),
            std::string::npos);
  EXPECT_EQ(menu.salida.find("Opciones de disco:"), std::string::npos);
  Ejecucion reemplazo = ejecutar("1\ndk\n1\n3\n", o);
  EXPECT_NE(reemplazo.salida.find("2. No\nError: el disco dk esta en uso por otro proceso\n"),
            std::string::npos);
  EXPECT_EQ(hecho.imagen("dk"), antes);
  EXPECT_EQ(mapa_en(hecho.directorio).estado, 0);
  ::close(fd);
}

TEST(MapaSecretos, LaContrasenaDelFatNoApareceNiEnmascarada) {
  Ejecucion hecho = ejecutar(kAbrirDisco + particionar(1, "1\nana\nZq8SecretoXy\n") +
                             "1\n3\ndocs\nana\nZq8SecretoXy\n14\n" + kSalir);
  ASSERT_EQ(hecho.estado, 0);
  Ejecucion r = mapa_en(hecho.directorio);
  ASSERT_EQ(r.estado, 0);
  const std::string pagina = r.leer_archivo("reporte/dk_mapa.html");
  EXPECT_NE(pagina.find("data-entrada=\"/docs\""), std::string::npos);
  EXPECT_EQ(pagina.find("Zq8SecretoXy"), std::string::npos);
  EXPECT_EQ(pagina.find("****"), std::string::npos);
}

// Names and texts no dialogue lets a person type, written straight into the image: the
// same length as the placeholders the session used, so that every record stays whole.
const std::string kCierre = "</script><img/src=x/onerror=alert(1)>";
const std::string kAtributo = "\"><img src=x onerror=alert(2)>";
const std::string kControles = "\x01\xff\xc3&\x1b\"";
const std::string kContenido = "</script><script>alert(3)</script><img src=x onerror=alert(4)>";

void reemplazar(Bytes& img, const std::string& de, const std::string& por) {
  ASSERT_EQ(de.size(), por.size());
  for (auto it = img.begin();
       (it = std::search(it, img.end(), de.begin(), de.end())) != img.end();) {
    it = std::copy(por.begin(), por.end(), it);
  }
}

fs::path disco_hostil(Ejecucion& hecho) {
  const std::string p(kCierre.size(), 'P');
  const std::string q(kAtributo.size(), 'Q');
  const std::string s(kControles.size(), 'S');
  hecho = ejecutar(kAbrirDisco + particionar(1) + "1\n3\n" + p + "\n3\n7\n" + q + "\n" +
                   kContenido + "\n14\n4\n" + s + "\n15\n" + kSalir);
  EXPECT_EQ(hecho.estado, 0);
  Bytes img = hecho.imagen("dk");
  reemplazar(img, p, kCierre);
  reemplazar(img, q, kAtributo);
  reemplazar(img, s, kControles);
  std::ofstream(hecho.directorio / "sistema" / "dk", std::ios::binary)
      .write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
  return hecho.directorio;
}

TEST(MapaHostil, LosNombresYTextosDeLaImagenQuedanInertes) {
  Ejecucion hecho;
  Ejecucion r = mapa_en(disco_hostil(hecho));
  ASSERT_EQ(r.estado, 0) << r.salida;
  const std::string pagina = r.leer_archivo("reporte/dk_mapa.html");
  // The page itself draws no image and has two scripts: anything else came from the disk.
  EXPECT_EQ(pagina.find("<img"), std::string::npos);
  EXPECT_EQ(veces(pagina, "<script"), 2);
  EXPECT_EQ(veces(pagina, "</script"), 2);
  const std::vector<Elemento> todos = elementos(pagina);
  // Each name reaches its attributes whole, readable; the control bytes as \xNN.
  // Two trees and a journal row in each.
  EXPECT_EQ(con(todos, "data-entrada", "/" + kCierre).size(), 4u);
  EXPECT_FALSE(con(todos, "data-entrada", "/\\x01\\xff\\xc3&\\x1b\"").empty());
  EXPECT_FALSE(con(todos, "data-entrada", "/" + kCierre + "/" + kAtributo).empty());
  EXPECT_NE(pagina.find("\\x01\\xff\\xc3&amp;\\x1b&quot;"), std::string::npos);
  EXPECT_NE(pagina.find("&lt;/script&gt;&lt;script&gt;alert(3)"), std::string::npos);
  // The file whose EXT3 line its blank breaks is found on FAT alone.
  EXPECT_NE(pagina.find("<em class=\"solo\">sin par en EXT3</em>"), std::string::npos);
}

// ---- The page in a real browser ----

std::string navegador() {
  for (const char* p :
       {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return "";
}

// The document as headless Chromium leaves it after running the page's script.
std::string abrir_en_navegador(const fs::path& dir, const std::string& fragmento) {
  const fs::path salida = dir / "dom.html";
  const std::string orden =
      "timeout 90 '" + navegador() + "' --headless --no-sandbox --disable-gpu --user-data-dir='" +
      (dir / "perfil").string() + "' --virtual-time-budget=2000 --dump-dom 'file://" +
      (dir / "reporte" / "dk_mapa.html").string() + fragmento + "' > '" + salida.string() +
      "' 2>/dev/null";
  EXPECT_EQ(std::system(orden.c_str()), 0) << orden;
  std::ifstream f(salida);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

const Elemento* cuerpo(const std::vector<Elemento>& todos) {
  for (const Elemento& e : todos) {
    if (e.etiqueta == "body") return &e;
  }
  return nullptr;
}

TEST(MapaEnElNavegador, LaPaginaEligeLaEntradaDeSuFragmentoYEnciendeSusRegistros) {
  if (navegador().empty()) {
    GTEST_SKIP() << "chromium no esta instalado (Debian: apt-get install -y chromium)";
  }
  Ejecucion hecho = ejecutar(poblar(1));
  ASSERT_EQ(mapa_en(hecho.directorio).estado, 0);
  const std::vector<Elemento> todos =
      elementos(abrir_en_navegador(hecho.directorio, "#ruta=/docs/largo"));
  const Elemento* body = cuerpo(todos);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ((*body)["data-errores"], "");
  EXPECT_EQ((*body)["data-listo"], "1");
  EXPECT_EQ((*body)["data-seleccion"], "/docs/largo");

  // Lit: exactly the file's own cells, and its journal records (its creation, slot 2 of
  // each journal), on both partitions.
  const std::vector<Elemento> celdas = con(todos, "data-registro");
  for (const auto& [particion, region] :
       {std::pair{"EXT3", "inodos"}, std::pair{"EXT3", "bloques"}, std::pair{"FAT", "tablas"},
        std::pair{"FAT", "datos"}, std::pair{"EXT3", "bitacora"}, std::pair{"FAT", "bitacora"}}) {
    std::set<long long> encendidas;
    for (const Elemento& c : celdas) {
      if (c["data-particion"] == particion && c["data-region"] == region && c.clase("luz")) {
        encendidas.insert(c.numero("data-registro"));
      }
    }
    const std::set<long long> esperadas =
        std::string(region) == "bitacora"
            ? std::set<long long>{2}
            : registros(todos, particion, region, "data-ruta", "/docs/largo");
    EXPECT_FALSE(esperadas.empty());
    EXPECT_EQ(encendidas, esperadas) << particion << " " << region;
  }
  int arboles = 0;
  for (const Elemento& a : con(todos, "data-entrada", "/docs/largo")) {
    if (a.etiqueta == "a" && a.clase("luz")) ++arboles;
  }
  EXPECT_EQ(arboles, 2);
}

TEST(MapaEnElNavegador, UnaPaginaDeNombresHostilesNoEjecutaNadaDelDisco) {
  if (navegador().empty()) {
    GTEST_SKIP() << "chromium no esta instalado (Debian: apt-get install -y chromium)";
  }
  Ejecucion hecho;
  fs::path dir = disco_hostil(hecho);
  ASSERT_EQ(mapa_en(dir).estado, 0);
  const std::string dom = abrir_en_navegador(dir, "#ruta=/" + std::string("%3C%2Fscript%3E"));
  const std::vector<Elemento> todos = elementos(dom);
  const Elemento* body = cuerpo(todos);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ((*body)["data-errores"], "");
  EXPECT_EQ((*body)["data-listo"], "1");
  for (const Elemento& e : todos) EXPECT_NE(e.etiqueta, "img");
  EXPECT_EQ(veces(dom, "<script"), 2);
}

}  // namespace
}  // namespace tovarn::prueba

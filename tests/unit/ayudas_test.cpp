// The shared helpers: text length, date stamps, the image path and directory making.
#include "menus/ayudas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "imagen/imagen_memoria.h"

namespace tovarn {
namespace {

TEST(Getsize, CuentaHastaElPrimerNulOByte127) {
  EXPECT_EQ(getsize(""), 0);
  EXPECT_EQ(getsize("abc"), 3);
  EXPECT_EQ(getsize(std::string("ab\x7f"
                                "cd")),
            2);
  EXPECT_EQ(getsize(std::string("ab\0cd", 5)), 2);
  EXPECT_EQ(getsize("ñ"), 2);  // bytes, not characters
}

TEST(Getsize, MideHastaElPrimerFinEnCualquierLugarDeTextosDeCualquierLargo) {
  // Texts of many lengths around the sixteen-byte steps, each with one ending byte at
  // each place (or none), over bytes that look like one but are not.
  for (std::size_t largo = 0; largo <= 70; ++largo) {
    for (char fin : {'\0', '\x7f'}) {
      for (std::size_t lugar = 0; lugar <= largo; ++lugar) {
        std::string texto(largo, 'a');
        for (std::size_t i = 0; i < largo; ++i) {
          texto[i] = "a\x7e\x80\xff\x01"[i % 5];
        }
        if (lugar < largo) texto[lugar] = fin;
        // A second ending byte later on must not count.
        if (lugar + 3 < largo) texto[lugar + 3] = fin == '\0' ? '\x7f' : '\0';
        EXPECT_EQ(getsize(texto), static_cast<int>(lugar)) << largo << " " << lugar;
      }
    }
  }
}

// Sets SOURCE_DATE_EPOCH for one test and restores what was there.
class EpocaFija {
 public:
  explicit EpocaFija(const char* valor) {
    if (const char* v = std::getenv("SOURCE_DATE_EPOCH")) antes_ = v;
    if (valor != nullptr) {
      ::setenv("SOURCE_DATE_EPOCH", valor, 1);
    } else {
      ::unsetenv("SOURCE_DATE_EPOCH");
    }
  }
  ~EpocaFija() {
    if (antes_) {
      ::setenv("SOURCE_DATE_EPOCH", antes_->c_str(), 1);
    } else {
      ::unsetenv("SOURCE_DATE_EPOCH");
    }
  }
  EpocaFija(const EpocaFija&) = delete;
  EpocaFija& operator=(const EpocaFija&) = delete;

 private:
  std::optional<std::string> antes_;
};

struct Contextos {
  std::istringstream in;
  std::ostringstream out;
  Consola consola{in, out};
  EntornoMemoria entorno;
  Contexto ctx{consola, entorno};
};

TEST(Fechas, ElMomentoFijoDaLasDosFormas) {
  EpocaFija epoca("1362492420");  // 5 March 2013 14:07 UTC
  Contextos c;
  settime(c.ctx);
  EXPECT_EQ(c.ctx.g.fecha, "05/03/13 14:07");
  settime_reporte(c.ctx);
  EXPECT_EQ(c.ctx.g.fecha, "05_03_13-14_07");
}

TEST(Fechas, UnMomentoFijoQueNoEsUnNumeroEnteroSeIgnora) {
  std::string local;
  {
    EpocaFija sin(nullptr);
    local = formato_fecha(momento_actual());
  }
  for (const char* malo :
       {"abc", "12x", "-5", " 1362492420", "1.5", "+1362492420", "99999999999999999999999"}) {
    EpocaFija epoca(malo);
    std::string fecha = formato_fecha(momento_actual());
    EXPECT_NE(fecha, "05/03/13 14:07") << malo;
    EXPECT_NE(fecha, "01/01/70 00:00") << malo;
    // The local time of this very minute (the two reads may straddle a minute).
    EXPECT_EQ(fecha.substr(0, 9), local.substr(0, 9)) << malo;
  }
}

TEST(Fechas, LasFormasTienenCatorceCaracteres) {
  std::tm t{};
  t.tm_year = 113;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  EXPECT_EQ(formato_fecha(t), "05/03/13 14:07");
  EXPECT_EQ(formato_fecha_reporte(t), "05_03_13-14_07");
}

// What the C library writes for a moment in the two forms, to hold the dates against.
std::string como_strftime(const std::tm& t, const char* plantilla) {
  char buf[128];
  return std::string(buf, std::strftime(buf, sizeof buf, plantilla, &t));
}

TEST(Fechas, LasFormasSonLasDeStrftime) {
  struct Caso {
    int anio, mes, dia, hora, minuto;  // anio as tm_year, mes as tm_mon
  } casos[] = {
      {113, 2, 5, 14, 7},   {0, 0, 1, 0, 0},      {99, 11, 31, 23, 59}, {100, 0, 9, 9, 9},
      {199, 5, 15, 10, 30}, {8099, 6, 4, 1, 2},   {-1, 0, 1, 0, 0},     {-1901, 3, 2, 5, 6},
      {113, 2, 100, 14, 7}, {113, 2, 5, 14, 100}, {113, 2, -1, 14, 7},
  };
  for (const Caso& c : casos) {
    std::tm t{};
    t.tm_year = c.anio;
    t.tm_mon = c.mes;
    t.tm_mday = c.dia;
    t.tm_hour = c.hora;
    t.tm_min = c.minuto;
    EXPECT_EQ(formato_fecha(t), como_strftime(t, "%d/%m/%y %H:%M")) << c.anio << " " << c.dia;
    EXPECT_EQ(formato_fecha_reporte(t), como_strftime(t, "%d_%m_%y-%H_%M"))
        << c.anio << " " << c.dia;
  }
}

TEST(Fechas, OtroMomentoFijoDaOtraFecha) {
  Contextos c;
  for (auto [epoca, fecha] : {std::pair{"1362492420", "05/03/13 14:07"},
                              {"0", "01/01/70 00:00"},
                              {"1362492420", "05/03/13 14:07"},
                              {"951782400", "29/02/00 00:00"}}) {
    EpocaFija fija(epoca);
    settime(c.ctx);
    EXPECT_EQ(c.ctx.g.fecha, fecha) << epoca;
  }
}

// What the clock shows now, in the stamp's form.
std::string fecha_local() {
  std::time_t ahora = std::time(nullptr);
  std::tm t{};
  localtime_r(&ahora, &t);
  return como_strftime(t, "%d/%m/%y %H:%M");
}

TEST(Fechas, CadaSelloSigueLosCambiosDelEntorno) {
  EpocaFija guarda(nullptr);  // restores SOURCE_DATE_EPOCH at the end
  Contextos c;
  // Each step changes the environment, then a stamp is taken; an empty date is the
  // clock's. The steps move the variable within the list: set after others, others
  // set after it, others before it dropped, replaced, dropped and set again.
  struct Paso {
    const char* nombre;
    const char* valor;  // null: dropped
    const char* fecha;
  } pasos[] = {
      {"SOURCE_DATE_EPOCH", nullptr, ""},
      {"SOURCE_DATE_EPOCH", "0", "01/01/70 00:00"},
      {"TOVARN_PRUEBA_A", "1", "01/01/70 00:00"},
      {"SOURCE_DATE_EPOCH", nullptr, ""},
      {"TOVARN_PRUEBA_B", "2", ""},
      {"SOURCE_DATE_EPOCH", "951782400", "29/02/00 00:00"},
      {"TOVARN_PRUEBA_A", nullptr, "29/02/00 00:00"},
      {"SOURCE_DATE_EPOCH", "1362492420", "05/03/13 14:07"},
      {"SOURCE_DATE_EPOCH", "abc", ""},
      {"SOURCE_DATE_EPOCH", "0", "01/01/70 00:00"},
      {"TOVARN_PRUEBA_B", nullptr, "01/01/70 00:00"},
      {"SOURCE_DATE_EPOCH", nullptr, ""},
      {"TOVARN_PRUEBA_B", "3", ""},
  };
  for (const Paso& p : pasos) {
    if (p.valor != nullptr) {
      ::setenv(p.nombre, p.valor, 1);
    } else {
      ::unsetenv(p.nombre);
    }
    settime(c.ctx);
    std::string esperado = *p.fecha != '\0' ? p.fecha : fecha_local();
    // The clock's date of this very minute (the two reads may straddle a minute).
    EXPECT_EQ(c.ctx.g.fecha.substr(0, 9), esperado.substr(0, 9))
        << p.nombre << "=" << (p.valor != nullptr ? p.valor : "(quitada)");
    if (*p.fecha != '\0') {
      EXPECT_EQ(c.ctx.g.fecha, esperado) << p.nombre;
    }
  }
  ::unsetenv("TOVARN_PRUEBA_A");
  ::unsetenv("TOVARN_PRUEBA_B");
}

TEST(Nombres, LosBytesDeControlNoCabenEnUnNombre) {
  struct Caso {
    std::string texto;
    bool control;
  };
  const std::vector<Caso> casos{
      {"abc", false},
      {"ñandú", false},  // accented letters are two-byte letters, not controls
      {"a\xc2\xa0"
       "b",
       false},                      // a no-break space follows the C1 range
      {"a\xc2", false},             // a lead byte at the end is no control
      {"\x1b[2J", true},            // clears the screen
      {"\x1b]0;titulo\x07", true},  // retitles the window
      {"a\tb", true},
      {"a\x7f"
       "b",
       true},
      {std::string("a\0b", 3), true},
      {"\x1f", true},
      {"a\xc2\x80", true},  // the first C1 control
      {"a\xc2\x9f", true},  // the last one
      {"\xc2\x9b"
       "2J",
       true},  // the one-byte form of the escape's "["
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(tiene_control(c.texto), c.control) << c.texto;
    EXPECT_EQ(nombre_de_disco_valido(c.texto), !c.control) << c.texto;
  }
}

TEST(Nombres, UnNombreDeDiscoTieneDe1A50BytesSinBarraNiPuntos) {
  EXPECT_TRUE(nombre_de_disco_valido(std::string(50, 'n')));
  EXPECT_TRUE(nombre_de_disco_valido("disco.img"));
  for (const std::string& n : {std::string(), std::string(51, 'n'), std::string("a/b"),
                               std::string("."), std::string("..")}) {
    EXPECT_FALSE(nombre_de_disco_valido(n)) << n;
  }
}

TEST(SetDisco, LaRutaEsElAlmacenSeguidoDelNombre) {
  Contextos c;
  set_disco(c.ctx, "dk");
  EXPECT_EQ(c.ctx.g.directorio, "sistema/dk");
  set_disco(c.ctx, "otro_disco_de_nombre_largo");
  EXPECT_EQ(c.ctx.g.directorio, "sistema/otro_disco_de_nombre_largo");
  // A name that is part of the path itself.
  set_disco(c.ctx, std::string_view(c.ctx.g.directorio).substr(8, 4));
  EXPECT_EQ(c.ctx.g.directorio, "sistema/otro");
  // The same name again, then paths of the same length that differ in the name or in
  // the store's part.
  set_disco(c.ctx, "otro");
  EXPECT_EQ(c.ctx.g.directorio, "sistema/otro");
  set_disco(c.ctx, "otra");
  EXPECT_EQ(c.ctx.g.directorio, "sistema/otra");
  c.ctx.g.directorio = "sistemX/otra";
  set_disco(c.ctx, "otra");
  EXPECT_EQ(c.ctx.g.directorio, "sistema/otra");
}

// What the C library prints for the same conversions, to hold formato against.
__attribute__((format(printf, 1, 2))) std::string como_printf(const char* plantilla, ...) {
  std::va_list args;
  va_start(args, plantilla);
  std::vector<char> buf(4096);
  int n = std::vsnprintf(buf.data(), buf.size(), plantilla, args);
  va_end(args);
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

TEST(Formato, SustituyeComoPrintf) {
  EXPECT_EQ(formato("%d. %s\n", 3, "Regresar"), "3. Regresar\n");
  EXPECT_EQ(formato("sin conversion"), "sin conversion");
  const std::string largo(600, 'x');
  struct Caso {
    std::string obtenido, esperado;
  } casos[] = {
      {formato("%d%d|%d", INT_MIN, 0, INT_MAX), como_printf("%d%d|%d", INT_MIN, 0, INT_MAX)},
      {formato("%lld y %lld", LLONG_MIN, LLONG_MAX),
       como_printf("%lld y %lld", LLONG_MIN, LLONG_MAX)},
      {formato("100%% %s%%", "listo"), como_printf("100%% %s%%", "listo")},
      {formato("[%s]", ""), como_printf("[%s]", "")},
      {formato("%s-%d", largo.c_str(), 7), como_printf("%s-%d", largo.c_str(), 7)},
      // Widths and other conversions go through the C library itself.
      {formato("%5d|%-4s|%zu|%llu", 42, "ab", std::size_t{9}, 18446744073709551615ULL),
       como_printf("%5d|%-4s|%zu|%llu", 42, "ab", std::size_t{9}, 18446744073709551615ULL)},
      {formato("%03lld %s", -5LL, largo.c_str()), como_printf("%03lld %s", -5LL, largo.c_str())},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.obtenido, c.esperado);
}

TEST(AsegurarDirectorio, UnDirectorioQueYaExisteNoImprimeNada) {
  Contextos c;
  auto dir =
      std::filesystem::temp_directory_path() / ("tovarn-ayudas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(asegurar_directorio(c.ctx, (dir.string() + "/").c_str()));
  std::filesystem::path nuevo = dir / "nuevo";
  EXPECT_TRUE(asegurar_directorio(c.ctx, (nuevo.string() + "/").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(nuevo));
  EXPECT_EQ(c.out.str(), "");
  std::filesystem::remove_all(dir);
}

TEST(AsegurarDirectorio, TrasCincoFallosImprimeCincoNoYUnFinDeLinea) {
  Contextos c;
  auto archivo =
      std::filesystem::temp_directory_path() / ("tovarn-ayudas-f-" + std::to_string(::getpid()));
  std::ofstream(archivo) << "x";
  EXPECT_FALSE(asegurar_directorio(c.ctx, (archivo.string() + "/sub/").c_str()));
  EXPECT_EQ(c.out.str(), "nonononono\n");
  std::filesystem::remove(archivo);
}

}  // namespace
}  // namespace tovarn

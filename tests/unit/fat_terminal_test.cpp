// On a terminal the FAT password is typed without echo, at formatting and at login.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>

#include <functional>
#include <iostream>

#include "disco/mbr.h"
#include "menus/apertura.h"
#include "menus/fat_formato.h"
#include "menus/fat_login.h"
#include "registros/fat.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

struct Paso {
  std::string esperar;  // what the terminal shows before the user types
  std::string teclear;
  bool sin_eco = false;  // the program must have turned echo off first
};

// Runs `programa` in a child whose standard input and output are a pseudo-terminal, on
// a console built as the program builds it there, and types each step's answer once
// its prompt shows. Returns what the terminal showed; `estado` gets the child's status
// (the exit code `programa` returned).
std::string en_terminal(const std::function<int(Consola&)>& programa,
                        const std::vector<Paso>& pasos, int& estado) {
  int maestro = -1;
  pid_t hijo = forkpty(&maestro, nullptr, nullptr, nullptr);
  if (hijo == 0) {
    Consola consola(std::cin, std::cout, true);
    int codigo = programa(consola);
    consola.vaciar();  // _exit skips the console's destructor
    _exit(codigo);
  }
  std::string visto;
  auto leer_hasta = [&](const std::string& texto) {
    char buf[256];
    while (visto.find(texto) == std::string::npos) {
      pollfd pfd{maestro, POLLIN, 0};
      if (poll(&pfd, 1, 10000) <= 0) {  // a child that waits for more than it was given
        kill(hijo, SIGKILL);
        return;
      }
      ssize_t n = read(maestro, buf, sizeof buf);
      if (n <= 0) return;
      visto.append(buf, static_cast<std::size_t>(n));
    }
  };
  for (const Paso& p : pasos) {
    leer_hasta(p.esperar);
    if (p.sin_eco) {
      termios t{};
      for (int i = 0; i < 2000 && tcgetattr(maestro, &t) == 0 && (t.c_lflag & ECHO) != 0; ++i) {
        usleep(1000);
      }
      EXPECT_EQ(t.c_lflag & ECHO, 0u) << "eco encendido al pedir: " << p.esperar;
    }
    std::string linea = p.teclear + "\n";
    EXPECT_EQ(write(maestro, linea.data(), linea.size()), static_cast<ssize_t>(linea.size()));
  }
  leer_hasta(std::string(1, '\0'));  // never shown: reads until the child closes the terminal
  waitpid(hijo, &estado, 0);
  close(maestro);
  return visto;
}

TEST(TerminalFat, AlFormatearElPasswordNoSeMuestraPeroSeGuarda) {
  auto programa = [](Consola& consola) {
    DiscoPrueba d(Orden::kNinguna);
    Contexto ctx(consola, d.entorno());
    DiscoAbierto abierto = abrir_disco(ctx, d.disco());
    fat(ctx, abierto, ((4LL << 20) - 132) / 2, kInicioPrimeraParticion);
    Boot b = registro_en<Boot>(d.bytes(), kInicioPrimeraParticion);
    return b.es(Boot::usuario, "ana") && b.es(Boot::password, "secreto") ? 0 : 1;
  };
  int estado = -1;
  std::string visto = en_terminal(
      programa, {{"2. No", "1"}, {"Usuario: ", "ana"}, {"Password: ", "secreto", true}}, estado);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << visto;
  EXPECT_NE(visto.find("ana"), std::string::npos) << visto;  // the user name is echoed
  EXPECT_EQ(visto.find("secreto"), std::string::npos) << visto;
  // The line end after the unechoed password comes before the success line.
  EXPECT_NE(visto.find("Password: \r\n\r\nParticion FAT creada exitosamente!"), std::string::npos)
      << visto;
}

TEST(TerminalFat, AlIniciarSesionElPasswordNoSeMuestra) {
  auto programa = [](Consola& consola) {
    DiscoPrueba d(Orden::kFatExt3, 4, "1\nana\nsecreto\n");
    Contexto ctx(consola, d.entorno());
    DiscoAbierto abierto = abrir_disco(ctx, d.disco());
    FATlogin(ctx, abierto, Lado::kActiva);
    return ctx.g.login == 1 ? 0 : 1;
  };
  int estado = -1;
  std::string visto =
      en_terminal(programa, {{"usuario:", "ana"}, {"Password:", "secreto", true}}, estado);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << visto;
  EXPECT_EQ(visto.find("secreto"), std::string::npos) << visto;
  EXPECT_NE(visto.find("Autentificado correctamente"), std::string::npos) << visto;
}

}  // namespace
}  // namespace tovarn::prueba

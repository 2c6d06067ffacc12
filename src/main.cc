// transbas: translates a line-numbered BASIC program into FORTRAN, asking for everything on
// the console. The program itself is thin: it plugs the terminal, the file system and the
// printer into the run.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "control/console.h"
#include "base/errors.h"
#include "control/posix_files.h"
#include "control/posix_terminal.h"
#include "control/run_flow.h"

namespace {

bool wantsColour() {
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  if (noColour && *noColour) return false;
  return !(term && std::string(term) == "dumb");
}

transbas::PosixPrinterPort printerPort() {
  const char* named = std::getenv("TRANSBAS_PRINTER");
  if (named && *named) return transbas::PosixPrinterPort(named, true);
  return transbas::PosixPrinterPort("/dev/lp0", false);
}

}  // namespace

int main() {
  using namespace transbas;
  installSignalHandlers();
  BufferedFdSink out(STDOUT_FILENO);
  BufferedFdSink errors(STDERR_FILENO);
  Console console(out, ::isatty(STDOUT_FILENO) != 0, wantsColour());
  std::unique_ptr<Keyboard> keyboard = makeStandardKeyboard();
  PosixFileSystem files;
  PosixPrinterPort printer = printerPort();
  Platform platform{console, *keyboard, files, printer, errors};
  int status = kExitFatal;
  try {
    status = runTranslator(platform);
  } catch (const Interrupted& interrupted) {
    console.endRow();
    status = 128 + interrupted.signal;
  } catch (const std::exception& failure) {
    console.flush();
    errors.write(std::string("transbas: internal error: ") + failure.what() + "\n");
  }
  console.flush();
  errors.flush();
  keyboard.reset();
  return status;
}

#include "runnable/f90_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "runnable/emitter.h"
#include "runnable/parser.h"

namespace transbas::runnable {
namespace {

// A Fortran name for the program: letters, digits and '_', starting with a letter.
std::string programNameFor(std::string_view base) {
  std::string name;
  for (char c : base) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) name = "P" + name;
  if (name.size() > 60) name.resize(60);
  return name;
}

bool readFile(const std::string& path, std::string* text, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    *why = "read fault";
    return false;
  }
  *text = buffer.str();
  return true;
}

// Writes beside the target and renames, so that a failed write never leaves half a file in
// place of a good one.
bool writeFile(const std::string& path, const std::string& text, std::string* why) {
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      *why = std::strerror(errno);
      return false;
    }
    out << text;
    out.flush();
    if (!out) {
      *why = "write fault";
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    *why = std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string f90BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  std::string upper(base);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

F90Translation translateToF90(std::string_view source, std::string_view sourceName,
                              std::string_view programName) {
  F90Translation result;
  ParsedProgram parsed = parseProgram(source);
  Emitted emitted = emitProgram(parsed.program, programNameFor(programName));
  std::vector<Diagnostic> all = parsed.diagnostics;
  all.insert(all.end(), emitted.diagnostics.begin(), emitted.diagnostics.end());
  std::stable_sort(all.begin(), all.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.physical < b.physical;
  });
  for (const Diagnostic& d : all) {
    bool isError = d.severity == Diagnostic::Severity::kError;
    result.failed = result.failed || isError;
    result.messages.push_back(std::string(sourceName) + ":" + std::to_string(d.physical) + ": " +
                              (isError ? "error: " : "warning: ") + d.message);
  }
  result.fortran = "! " + std::string(programName) + ".F90: made by transbas --f90 from " +
                   std::string(sourceName) + ".\n" + "! Build it with: gfortran " +
                   std::string(programName) + ".F90 -o " + std::string(programName) + "\n\n";
  result.fortran += runtimeSource();
  result.fortran += "\n" + emitted.fortran;
  return result;
}

int runF90Command(const std::vector<std::string>& files, const std::string& outputDir, bool quiet) {
  int status = 0;
  for (const std::string& file : files) {
    std::string source;
    std::string why;
    if (!readFile(file, &source, &why)) {
      std::cerr << file << ": error: cannot read: " << why << "\n";
      status = 2;
      continue;
    }
    std::string name = f90BaseName(file);
    F90Translation translation = translateToF90(source, file, name);
    for (const std::string& message : translation.messages) std::cerr << message << "\n";
    std::string target = joinPath(outputDir, name + ".F90");
    if (!writeFile(target, translation.fortran, &why)) {
      std::cerr << target << ": error: cannot write: " << why << "\n";
      status = 2;
      continue;
    }
    if (translation.failed) status = 2;
    if (!quiet) std::cout << file << " -> " << target << "\n";
  }
  std::cout.flush();
  return status;
}

}  // namespace transbas::runnable

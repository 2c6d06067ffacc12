#include "runnable/fortran_text.h"

namespace transbas::runnable {

std::string quote(std::string_view text) {
  // Fortran character literals: quotes doubled, control and high characters as achar().
  std::string out;
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    if (!out.empty()) out += " // ";
    out += "'" + run + "'";
    run.clear();
  };
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127) {
      flush();
      if (!out.empty()) out += " // ";
      out += "achar(" + std::to_string(byte) + ")";
      continue;
    }
    run += c;
    if (c == '\'') run += '\'';
  }
  if (run.empty() && out.empty()) return "''";
  flush();
  return out;
}

std::string wrapFortranLine(std::string_view line) {
  if (line.size() <= kFortranLineLimit) return std::string(line);
  // Free form lets any token, a character literal too, go on after "&" ... "&".
  std::string out;
  std::size_t width = kFortranLineLimit - 2;
  std::size_t at = 0;
  bool first = true;
  while (at < line.size()) {
    std::size_t take = first ? width : width - 1;
    if (line.size() - at <= take + 1) {
      out += (first ? "" : "&") + std::string(line.substr(at));
      break;
    }
    out += (first ? "" : "&") + std::string(line.substr(at, take)) + "&\n";
    at += take;
    first = false;
  }
  return out;
}

}  // namespace transbas::runnable

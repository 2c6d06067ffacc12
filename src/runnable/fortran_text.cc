#include "runnable/fortran_text.h"

#include <algorithm>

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

void FortranOut::append(const FortranOut& other) {
  text_ += other.text_;
  statements_.insert(statements_.end(), other.statements_.begin(), other.statements_.end());
}

void FortranOut::append(FortranOut&& other) {
  if (text_.empty()) {
    text_ = std::move(other.text_);
  } else {
    text_ += other.text_;
  }
  if (statements_.empty()) {
    statements_ = std::move(other.statements_);
  } else {
    for (std::string& s : other.statements_) statements_.push_back(std::move(s));
  }
}

std::vector<std::string> FortranOut::takeStatements() {
  text_.clear();
  std::vector<std::string> taken;
  taken.swap(statements_);
  return taken;
}

void FortranOut::line(std::string_view statement) {
  if (keeps_ != Keeps::kText) statements_.emplace_back(statement);
  if (keeps_ == Keeps::kStatements) return;
  std::size_t indent = static_cast<std::size_t>(depth_) * 2;
  if (indent + statement.size() <= kFortranLineLimit) {
    text_.append(indent, ' ').append(statement) += '\n';
    return;
  }
  std::string text(indent, ' ');
  text += statement;
  text_ += wrapFortranLine(text);
  text_ += '\n';
}

void FortranOut::label(int number) {
  text_ += std::to_string(number) + " continue\n";
}

void FortranOut::comment(std::string_view text) {
  std::string clean(text);
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  // A comment cannot be continued: it is cut into lines that fit.
  std::size_t margin = std::min<std::size_t>(static_cast<std::size_t>(2 * depth_), 60);
  std::size_t width = kFortranLineLimit - 6 - margin;
  for (std::size_t at = 0; at < clean.size() || at == 0; at += width)
    text_.append(margin, ' ').append("! ").append(clean, at, width) += '\n';
}

}  // namespace transbas::runnable

#include "screen_model.h"

#include <algorithm>

namespace transbas::e2e {

ScreenModel::ScreenModel(int rows, int columns)
    : rowCount_(rows), columnCount_(columns), cells_(rows, std::string(columns, ' ')) {}

void ScreenModel::newLine() {
  pendingWrap_ = false;
  if (row_ + 1 < rowCount_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(columnCount_, ' ');
}

void ScreenModel::put(char c) {
  if (pendingWrap_) {
    ++wraps_;
    column_ = 0;
    newLine();
  }
  char& cell = cells_[row_][column_];
  if (cell != ' ' && cell != c) ++overwrites_;
  cell = c;
  if (column_ + 1 < columnCount_) {
    ++column_;
  } else {
    pendingWrap_ = true;
  }
}

void ScreenModel::sequence(char final, const std::vector<int>& numbers) {
  auto number = [&numbers](std::size_t i, int otherwise) {
    return i < numbers.size() && numbers[i] > 0 ? numbers[i] : otherwise;
  };
  std::string& line = cells_[row_];
  pendingWrap_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(number(0, 1) - 1, 0, rowCount_ - 1);
      column_ = std::clamp(number(1, 1) - 1, 0, columnCount_ - 1);
      break;
    case 'G':
      column_ = std::clamp(number(0, 1) - 1, 0, columnCount_ - 1);
      break;
    case 'A':
      row_ = std::max(row_ - number(0, 1), 0);
      break;
    case 'B':
      row_ = std::min(row_ + number(0, 1), rowCount_ - 1);
      break;
    case 'C':
      column_ = std::min(column_ + number(0, 1), columnCount_ - 1);
      break;
    case 'D':
      column_ = std::max(column_ - number(0, 1), 0);
      break;
    case 'J':
      if (number(0, 0) == 2) {
        for (std::string& each : cells_) each.assign(columnCount_, ' ');
      } else {
        line.replace(column_, std::string::npos, columnCount_ - column_, ' ');
        for (int r = row_ + 1; r < rowCount_; ++r) cells_[r].assign(columnCount_, ' ');
      }
      break;
    case 'K':
      line.replace(column_, std::string::npos, columnCount_ - column_, ' ');
      break;
    case '@':
      line.insert(column_, std::string(number(0, 1), ' '));
      line.resize(columnCount_);
      break;
    case 'P':
      line.erase(column_, number(0, 1));
      line.resize(columnCount_, ' ');
      break;
    default:  // colours and modes move nothing
      break;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (!pending_.empty()) {
      pending_.push_back(c);
      if (pending_.size() == 2 && c != '[') {
        pending_.clear();  // ESC and one byte: a mode switch, nothing moves
      } else if (pending_.size() > 2 && c >= 0x40 && c <= 0x7E) {
        std::vector<int> numbers{0};
        for (char p : pending_.substr(2, pending_.size() - 3)) {
          if (p == ';') {
            numbers.push_back(0);
          } else if (p >= '0' && p <= '9') {
            numbers.back() = numbers.back() * 10 + (p - '0');
          }
        }
        sequence(c, numbers);
        pending_.clear();
      }
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      pending_ = c;
    } else if (c == '\r') {
      column_ = 0;
      pendingWrap_ = false;
    } else if (c == '\n') {
      newLine();
    } else if (c == '\b') {
      pendingWrap_ = false;
      column_ = std::max(column_ - 1, 0);
    } else if (byte >= 0x80 && byte < 0xC0) {
      // a continuation byte of UTF-8: its character took its cell at the lead byte
    } else if (byte >= 0x20 && byte != 0x7F) {
      put(byte >= 0xC0 ? '#' : c);
    }
  }
}

std::vector<std::string> ScreenModel::rows() const {
  std::vector<std::string> shown;
  for (const std::string& row : cells_) {
    std::size_t end = row.find_last_not_of(' ');
    shown.push_back(end == std::string::npos ? "" : row.substr(0, end + 1));
  }
  return shown;
}

}  // namespace transbas::e2e

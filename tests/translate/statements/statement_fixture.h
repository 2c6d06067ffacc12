// Drives structured BASIC lines through the real stage-2 pipeline, the catalogue and then
// the line translator, collecting the FORTRAN lines of every group in the order they are
// emitted, without the listing. Used by the statement translator tables.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "structure/line_source.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"
#include "translate/output_group.h"

namespace transbas::testing {

using Lines = std::vector<std::string>;

// The FORTRAN lines of a complete group, in emission order.
inline Lines fortranLines(const OutputGroup& group) {
  Lines lines;
  forEachLine(group, [&](std::string_view line, bool) { lines.emplace_back(line); });
  return lines;
}

struct TranslatedProgram {
  Lines fortran;  // every group's lines, without the final END
  Catalogue catalogue;
};

// The program as stage 2 sees it: catalogued, the first FORMAT and jump labels set, loops
// paired, then every line translated. Errors (RunError) pass through.
inline TranslatedProgram translateProgram(const Lines& program) {
  TranslatedProgram result;
  result.catalogue = catalogueProgram(linesOf(program));
  Translation translation(result.catalogue);
  transbas::translateProgram(linesOf(program), translation, [&](const OutputGroup& group) {
    for (auto& fortran : fortranLines(group)) result.fortran.push_back(std::move(fortran));
  });
  return result;
}

inline Lines translateLines(const Lines& program) {
  return translateProgram(program).fortran;
}

// One row of a table: structured BASIC lines and the FORTRAN lines they must give.
struct TranslationCase {
  Lines basic;
  Lines fortran;
};

inline std::string joined(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

inline void expectTranslations(const std::vector<TranslationCase>& cases) {
  for (const auto& row : cases) {
    // Joined texts, so that a failure shows both listings line under line.
    EXPECT_EQ(joined(translateLines(row.basic)), joined(row.fortran)) << "BASIC:\n"
                                                                      << joined(row.basic);
  }
}

// The kind of the RunError that translating the program throws; nullopt when none is thrown.
inline std::optional<ErrorKind> translationError(const Lines& program) {
  try {
    translateProgram(program);
  } catch (const RunError& error) {
    return error.kind;
  }
  return std::nullopt;
}

}  // namespace transbas::testing

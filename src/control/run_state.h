// What both stages share for one run.
#pragma once

#include <string>

namespace transbas {

// The marker of a file that is not written. Names from the dialogs are upper case, so the
// lower-case marker cannot clash with one.
inline constexpr const char* kNoFile = "none";

struct RunState {
  std::string hardcopy = "N";  // the printer listing is on only while this is exactly "Y"
  int aborted = 0;             // 1 after Esc or the multiple-IF refusal
  std::string sourceSpec;      // the source answer in upper case
  std::string baseName;
  std::string structuredName;  // ends ".SBA", or kNoFile
  std::string fortranName;     // ends ".FOR", or kNoFile
  int fortranWanted = 0;
};

}  // namespace transbas

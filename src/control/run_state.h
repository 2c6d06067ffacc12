// What both stages share for one run.
#pragma once

#include <string>

namespace transbas {

// The marker of a file that is not written. Names from the dialogs are upper case, so the
// lower-case marker cannot clash with one.
inline constexpr const char* kNoFile = "none";

struct RunState {
  bool hardcopy = false;   // the printer listing is on
  bool aborted = false;    // after Esc or the multiple-IF refusal
  std::string sourceSpec;  // the source answer in upper case
  std::string baseName;
  std::string structuredName;  // ends ".SBA", or kNoFile
  std::string fortranName;     // ends ".FOR", or kNoFile
  bool fortranWanted = false;  // false after the answer N: fortranName is then kNoFile
};

}  // namespace transbas

#include "translate/output_group.h"

#include "base/errors.h"

namespace transbas {

void addPreLine(OutputGroup& group, std::string line) {
  if (group.preLines.size() >= kPreLineCapacity) throw RunError(ErrorKind::kTooManyPreLines);
  group.preLines.push_back(std::move(line));
}

void addPostLine(OutputGroup& group, std::string line) {
  if (group.postLines.size() >= kPostLineCapacity) throw RunError(ErrorKind::kTooManyPostLines);
  group.postLines.push_back(std::move(line));
}

}  // namespace transbas

#include "translate/output_group.h"

#include "base/errors.h"

namespace transbas {

void addPostLine(OutputGroup& group, std::string line) {
  if (group.postLines.size() >= kPostLineCapacity) throw RunError(ErrorKind::kTooManyPostLines);
  group.postLines.push_back(std::move(line));
}

}  // namespace transbas

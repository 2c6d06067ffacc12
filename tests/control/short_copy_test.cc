#include "control/short_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace transbas {
namespace {

// Every size up to past the longest piece copied without memcpy, and at each of the bounds
// where the moves change: the copy holds exactly the bytes of the piece, and not one byte
// beside the target changes.
TEST(ShortCopyTest, CopiesEverySizeExactlyAndNothingBeside) {
  std::string source(200, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('!' + i % 90);
  constexpr std::size_t kGuard = 32;
  for (std::size_t size = 0; size <= 130; ++size) {
    for (std::size_t from : {std::size_t{0}, std::size_t{3}, std::size_t{17}}) {
      std::string target(size + 2 * kGuard, '~');
      copyShort(target.data() + kGuard, source.data() + from, size);
      const std::string expected =
          std::string(kGuard, '~') + source.substr(from, size) + std::string(kGuard, '~');
      EXPECT_EQ(target, expected) << "size " << size << " from " << from;
    }
  }
}

}  // namespace
}  // namespace transbas

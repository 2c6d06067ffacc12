#include <gtest/gtest.h>

#include "control/conversion.h"

namespace transbas {
namespace {

// Structured lines mapped back to the source lines they came from, across stretches of
// single statements and lines cut into several.
TEST(SourceLineMapTest, NamesTheSourceLineOfEachStructuredLine) {
  SourceLineMap map;
  map.add(1, 1);
  map.add(2, 1);
  map.add(3, 3);  // cut at two colons
  map.add(4, 1);
  map.add(5, 0);  // gave nothing
  map.add(6, 1);  // after a gap: a stretch of its own
  map.add(7, 2);
  map.add(8, 1);
  struct Case {
    long structured;
    long source;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3},  {5, 3},
               {6, 4}, {7, 6}, {8, 7}, {9, 7}, {10, 8}, {11, 0}};
  for (const auto& c : cases) EXPECT_EQ(map.sourceLineOf(c.structured), c.source) << c.structured;
}

}  // namespace
}  // namespace transbas

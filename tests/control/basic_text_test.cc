#include "control/basic_text.h"
#include <gtest/gtest.h>
TEST(BasicText, Placeholder) { EXPECT_EQ(transbas::numberText(100), "100"); }

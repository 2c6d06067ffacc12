#include "base/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace transbas {
namespace {

// The same answers byte by byte, for the searches that read 16 or 8 bytes at once.
std::size_t firstOf(std::string_view text, std::string_view bytes, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (bytes.find(text[at]) != std::string_view::npos) return at;
  }
  return std::string_view::npos;
}

unsigned heldOf(std::string_view text, std::string_view bytes) {
  unsigned held = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (text.find(bytes[k]) != std::string_view::npos) held |= 1u << k;
  }
  return held;
}

// Every length up to past four blocks, every start, and the bytes asked for at the front, the
// back and the borders of the blocks, in texts cut out of a larger one at every offset (so
// that a search that read a byte outside its text would find the bytes around it).
TEST(ByteSearchTest, AgreesWithAByteByByteSearch) {
  std::mt19937 random(7);
  const std::string alphabet = "AB :I\"\x1b\xb3";
  std::string pool(200, ' ');
  for (char& c : pool) c = alphabet[random() % alphabet.size()];
  for (std::size_t offset = 0; offset < 20; ++offset) {
    for (std::size_t length = 0; length <= 70; ++length) {
      const std::string_view text = std::string_view(pool).substr(offset, length);
      for (std::size_t from = 0; from <= length + 1; ++from) {
        ASSERT_EQ((findAnyOf<':', '"'>(text, from)), firstOf(text, ":\"", from))
            << "offset " << offset << " length " << length << " from " << from;
        ASSERT_EQ((findAnyOf<'\x1b'>(text, from)), firstOf(text, "\x1b", from))
            << "offset " << offset << " length " << length << " from " << from;
      }
      ASSERT_EQ((bytesHeld<':', 'I', '\x1b', '\xb3'>(text)), heldOf(text, ":I\x1b\xb3"))
          << "offset " << offset << " length " << length;
      ASSERT_EQ((holdsAnyOf<'"', 'X'>(text)), firstOf(text, "\"X", 0) != std::string_view::npos);
      ASSERT_EQ(leadingBlanks(text), std::min(text.find_first_not_of(' '), text.size()));
    }
  }
}

TEST(ByteSearchTest, FindsTheOneByteAtEveryPlace) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      std::string text(length, 'x');
      text[place] = ':';
      EXPECT_EQ(findAnyOf<':'>(text), place) << length;
      EXPECT_EQ(findAnyOf<':'>(text, place + 1), std::string_view::npos) << length;
      EXPECT_EQ((bytesHeld<'y', ':'>(text)), 2u) << length;
      // Blanks up to the one other byte, and a text of blanks only.
      std::string indented(length, ' ');
      indented[place] = 'x';
      EXPECT_EQ(leadingBlanks(indented), place) << length;
      EXPECT_EQ(leadingBlanks(std::string(length, ' ')), length);
    }
  }
  // A zero byte is a byte like any other, also where a short text is read in a block.
  EXPECT_EQ(findAnyOf<'\0'>(std::string_view("ab\0d", 4)), 2u);
  EXPECT_EQ(findAnyOf<'\0'>(std::string_view("abcd")), std::string_view::npos);
  EXPECT_EQ(bytesHeld<'\0'>(std::string_view("abcdefghij")), 0u);
}

}  // namespace
}  // namespace transbas

// A few bytes looked for at once. A pass asks several things of every line (does it hold a
// colon, an I, an ESC, a bar), and most lines are some twenty bytes long: a byte search per
// question would read the line once for each and cost a call each time. These read the text
// once, 16 bytes at a time, for all the bytes asked for (with SSE2, which every x86-64 has;
// byte by byte elsewhere).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transbas {

namespace byte_search {

#if defined(__SSE2__)
using Block = __m128i;
inline constexpr std::size_t kBlock = 16;

inline Block load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The first 8 bytes at `front` and the 8 that end at `back` + 8, as one block: a text of 8 to
// 16 bytes, read whole without a byte outside it.
inline Block load8And8(const char* front, const char* back) {
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, front, 8);
  std::memcpy(&high, back, 8);
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// Bit i set where byte i of `block` is one of Bytes.
template <char... Bytes>
unsigned matches(Block block) {
  Block found = _mm_setzero_si128();
  ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

template <char... Bytes>
constexpr bool isOneOf(char c) {
  return ((c == Bytes) || ...);
}

}  // namespace byte_search

// The offset of the first byte of `text` at or after `from` that is one of Bytes; npos when
// there is none.
template <char... Bytes>
[[gnu::always_inline]] inline std::size_t findAnyOf(std::string_view text, std::size_t from = 0) {
  using namespace byte_search;
  if (from >= text.size()) return std::string_view::npos;
  const char* const start = text.data() + from;
  const std::size_t size = text.size() - from;
  std::size_t at = 0;
#if defined(__SSE2__)
  if (size >= kBlock) {
    for (; at + kBlock <= size; at += kBlock) {
      if (unsigned found = matches<Bytes...>(load16(start + at))) {
        return from + at + static_cast<std::size_t>(std::countr_zero(found));
      }
    }
    if (at == size) return std::string_view::npos;
    // The rest in the block that ends with the text; the bits of bytes already looked at go.
    const unsigned found =
        matches<Bytes...>(load16(start + size - kBlock)) >> (kBlock - (size - at));
    return found ? from + at + static_cast<std::size_t>(std::countr_zero(found))
                 : std::string_view::npos;
  }
  if (size >= 8) {
    // The front 8 bytes, then the back 8, which overlap them: a byte found among the back ones
    // lies behind all of the front ones, which hold none.
    const unsigned found = matches<Bytes...>(load8And8(start, start + size - 8));
    if (found == 0) return std::string_view::npos;
    const auto bit = static_cast<std::size_t>(std::countr_zero(found));
    return bit < 8 ? from + bit : from + (size - 8) + (bit - 8);
  }
#endif
  for (; at < size; ++at) {
    if (isOneOf<Bytes...>(start[at])) return from + at;
  }
  return std::string_view::npos;
}

// The offset of the first occurrence of `pattern` in `text` at or after `from`; npos when there
// is none. Each candidate is found by a byte search for the pattern's first character, most
// lines holding few of them.
inline std::size_t findText(std::string_view text, std::string_view pattern, std::size_t from = 0) {
  if (pattern.empty()) return from <= text.size() ? from : std::string_view::npos;
  if (from >= text.size() || text.size() - from < pattern.size()) return std::string_view::npos;
  const char* const data = text.data();
  const char* at = data + from;
  const char* const last = data + (text.size() - pattern.size());  // the last start possible
  const char first = pattern.front();
  const std::size_t rest = pattern.size() - 1;
  while (at <= last) {
    const void* found = std::memchr(at, first, static_cast<std::size_t>(last - at) + 1);
    if (!found) return std::string_view::npos;
    at = static_cast<const char*>(found);
    if (rest == 0 || std::memcmp(at + 1, pattern.data() + 1, rest) == 0) {
      return static_cast<std::size_t>(at - data);
    }
    ++at;
  }
  return std::string_view::npos;
}

// The number of blanks `text` starts with. Most lines are indented: eight bytes are looked at
// at once.
[[gnu::always_inline]] inline std::size_t leadingBlanks(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; size - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + at, 8);
      // A byte of the word that is not a blank leaves bits set where it stands.
      if (const std::uint64_t other = word ^ 0x2020202020202020u) {
        return at + static_cast<std::size_t>(std::countr_zero(other)) / 8;
      }
    }
  }
  while (at < size && data[at] == ' ') ++at;
  return at;
}

// Whether `text` holds any of Bytes.
template <char... Bytes>
[[gnu::always_inline]] inline bool holdsAnyOf(std::string_view text) {
  return findAnyOf<Bytes...>(text) != std::string_view::npos;
}

// Which of Bytes `text` holds: bit k is set when it holds the k-th of them.
template <char... Bytes>
[[gnu::always_inline]] inline unsigned bytesHeld(std::string_view text) {
  using namespace byte_search;
  static_assert(sizeof...(Bytes) <= 16);
  const char* const data = text.data();
  const std::size_t size = text.size();
  unsigned held = 0;
#if defined(__SSE2__)
  if (size >= 8) {
    // Every byte is looked at once or twice, each block for all the bytes; the bits of the
    // blocks are joined, so a byte looked at twice is found twice.
    Block found[sizeof...(Bytes)] = {};
    auto look = [&found](Block block) {
      std::size_t k = 0;
      ((found[k] = _mm_or_si128(found[k], _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes))), ++k), ...);
    };
    if (size < kBlock) {
      look(load8And8(data, data + size - 8));
    } else {
      std::size_t at = 0;
      for (; at + kBlock <= size; at += kBlock) look(load16(data + at));
      if (at < size) look(load16(data + size - kBlock));
    }
    for (std::size_t k = 0; k < sizeof...(Bytes); ++k) {
      if (_mm_movemask_epi8(found[k]) != 0) held |= 1u << k;
    }
    return held;
  }
#endif
  for (std::size_t at = 0; at < size; ++at) {
    unsigned k = 0;
    ((held |= (data[at] == Bytes ? 1u << k : 0u), ++k), ...);
  }
  return held;
}

}  // namespace transbas

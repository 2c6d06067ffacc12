// Copying the short pieces the screen and the files take by the million: a row's BASIC part,
// its bar, its FORTRAN part, a structured line.
#pragma once

#include <cstddef>
#include <cstring>

namespace transbas {

// Copies `size` bytes from `in` to `out`, which must not overlap. A piece of up to 64 bytes
// (nearly every one) is copied in a few moves of fixed size, the last ones lying over the
// first, in place of a call to memcpy; none reads or writes a byte outside the two pieces.
inline void copyShort(char* out, const char* in, std::size_t size) {
  if (size > 64) {
    std::memcpy(out, in, size);
  } else if (size > 32) {
    std::memcpy(out, in, 16);
    std::memcpy(out + 16, in + 16, 16);
    std::memcpy(out + size - 32, in + size - 32, 16);
    std::memcpy(out + size - 16, in + size - 16, 16);
  } else if (size >= 16) {
    std::memcpy(out, in, 16);
    std::memcpy(out + size - 16, in + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + size - 8, in + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + size - 4, in + size - 4, 4);
  } else if (size > 0) {
    out[0] = in[0];
    out[size / 2] = in[size / 2];
    out[size - 1] = in[size - 1];
  }
}

}  // namespace transbas

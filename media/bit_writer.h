#pragma once
// Writer of the DCT coding's bit streams, the counterpart of BitReader: bits fill each byte
// from the most significant bit down; a field of n bits is written least significant bit
// first.

#include <cstdint>
#include <vector>

namespace media {

class BitWriter {
 public:
  void PutBit(uint32_t bit) {
    if (mask_ == 0) {
      bytes_.push_back(0);
      mask_ = 0x80;
    }
    if (bit) bytes_.back() |= mask_;
    mask_ >>= 1;
  }
  // Writes the low n bits of value, bit 0 first.
  void PutField(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) PutBit(value >> i & 1);
  }
  // The bytes written so far; the last byte is padded with 0 bits.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t mask_ = 0;
};

}  // namespace media

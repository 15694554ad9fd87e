#pragma once
// Reader of the DCT coding's bit streams. Bits are taken from the most significant to the
// least significant bit of each byte, and a field of n bits is assembled least significant
// bit first (the first bit read becomes bit 0). That is an LSB-first reader over bytes whose
// bits are mirrored, which is what this reader does, 64 bits at a time.
// Every read is checked against the end of the stream.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace media {

class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* data, size_t length)
      : data_(data), length_(length), bitsLeft_(length * 8) {}

  // Bits loaded and not yet consumed (the unchecked calls may take up to this many).
  int BufferedBits() const { return count_; }

  // At least the next n (<= 32) bits in reading order without consuming them; bits past the
  // end read 0.
  uint32_t peek(int n) {
    if (count_ < n) Refill();
    return static_cast<uint32_t>(buffer_);
  }

  // Consumes n bits (n <= 32); false, consuming nothing, when fewer are left.
  bool skip(int n) {
    if (bitsLeft_ < static_cast<size_t>(n)) return false;
    if (count_ < n) Refill();
    Drop(n);
    return true;
  }

  // At least `bytes` bytes of input are not yet loaded: that many reads of up to 56 bits
  // each may use the unchecked calls below.
  bool HasBytesAhead(size_t bytes) const { return length_ - next_ >= bytes; }
  // Unchecked: tops the buffer up to at least 56 bits; needs 8 bytes ahead.
  void RefillUnchecked() {
    uint64_t word;
    std::memcpy(&word, data_ + next_, 8);  // little-endian hosts only
    buffer_ |= MirrorBytes(word) << count_;
    next_ += static_cast<size_t>(63 - count_) >> 3;
    count_ |= 56;
  }
  // Unchecked: takes an n-bit field (n <= 56) from a buffer that holds at least n bits.
  uint32_t TakeUnchecked(int n) {
    const uint32_t value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
    Drop(n);
    return value;
  }

  // Reads an n-bit field (0 <= n <= 32); false, reading nothing, when fewer bits are left.
  bool read(int n, uint32_t& value) {
    if (bitsLeft_ < static_cast<size_t>(n)) return false;
    if (count_ < n) Refill();
    value = n == 0 ? 0 : static_cast<uint32_t>(buffer_ & (~uint64_t{0} >> (64 - n)));
    Drop(n);
    return true;
  }

 private:
  // Mirrors the bit order inside each byte of a 64-bit word.
  static uint64_t MirrorBytes(uint64_t w) {
    w = (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
    w = (w >> 2 & 0x3333333333333333ull) | (w & 0x3333333333333333ull) << 2;
    w = (w >> 1 & 0x5555555555555555ull) | (w & 0x5555555555555555ull) << 1;
    return w;
  }

  void Drop(int n) {
    buffer_ = n == 64 ? 0 : buffer_ >> n;
    count_ -= n;
    bitsLeft_ -= static_cast<size_t>(n);
  }

  // Tops the buffer up to at least 56 bits while input remains.
  void Refill() {
    if (length_ - next_ >= 8) {
      RefillUnchecked();
      return;
    }
    while (count_ <= 56 && next_ < length_) {
      buffer_ |= MirrorBytes(data_[next_++]) << count_;
      count_ += 8;
    }
    // Past the end the buffer holds zeros; bitsLeft_ guards every read.
    if (next_ >= length_ && count_ < 56) count_ = 56;
  }

  const uint8_t* data_ = nullptr;
  size_t length_ = 0;
  size_t next_ = 0;      // next byte to load
  uint64_t buffer_ = 0;  // loaded bits, next bit in bit 0
  int count_ = 0;        // valid bits in buffer_
  size_t bitsLeft_ = 0;  // bits of the stream not yet consumed
};

}  // namespace media

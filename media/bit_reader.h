#pragma once
// Reader of the DCT coding's bit streams. Bits are taken from the most significant to the
// least significant bit of each byte, and a field of n bits is assembled least significant
// bit first (the first bit read becomes bit 0). That is an LSB-first reader over bytes whose
// bits are mirrored, which is what this reader does, 64 bits at a time.
// Every read is checked against the end of the stream.

#include <cstddef>
#include <cstdint>
#include <cstring>

// The reads are inlined into each machine's copy of their callers (see machine_copies.h).
#define MEDIA_BITS_INLINE inline __attribute__((always_inline))

namespace media {

class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* data, size_t length)
      : data_(data), length_(length), bitsLeft_(length * 8) {}

  // At least the next n (<= 32) bits in reading order without consuming them; bits past the
  // end read 0.
  MEDIA_BITS_INLINE uint32_t peek(int n) {
    if (count_ < n) Refill();
    return static_cast<uint32_t>(buffer_);
  }

  // Consumes n bits (n <= 32); false, consuming nothing, when fewer are left.
  MEDIA_BITS_INLINE bool skip(int n) {
    if (bitsLeft_ < static_cast<size_t>(n)) return false;
    if (count_ < n) Refill();
    Drop(n);
    return true;
  }

  // The reader's place as plain values for an unchecked loop, which keeps them in
  // registers: every Refill needs 8 bytes of input at `next`, which the loop makes sure of
  // beforehand with Loadable. Borrow hands it out, Return takes it back with the bits it
  // used (all inside the stream: see Holds); the reader is not used in between.
  struct Window {
    const uint8_t* next;  // next byte to load
    uint64_t buffer;      // loaded bits, next bit in bit 0
    int count;            // valid bits in buffer

    // Tops the buffer up to at least 56 bits.
    MEDIA_BITS_INLINE void Refill() {
      uint64_t word;
      std::memcpy(&word, next, 8);  // little-endian hosts only
      buffer |= MirrorBytes(word) << count;
      next += static_cast<size_t>(63 - count) >> 3;
      count |= 56;
    }
    MEDIA_BITS_INLINE void Drop(int n) {  // n < 64, n <= count
      buffer >>= n;
      count -= n;
    }
    // An n-bit field (n <= 56) from a buffer that holds at least n bits.
    MEDIA_BITS_INLINE uint32_t Take(int n) {
      const uint32_t value = static_cast<uint32_t>(buffer & ((uint64_t{1} << n) - 1));
      Drop(n);
      return value;
    }
  };
  MEDIA_BITS_INLINE Window Borrow() const { return {data_ + next_, buffer_, count_}; }
  // Whether `bytes` bytes may be loaded from the window's next byte on, when `padding` bytes
  // past the end of the stream can be read too.
  MEDIA_BITS_INLINE bool Loadable(const Window& window, size_t bytes, size_t padding) const {
    return static_cast<size_t>(window.next - data_) + bytes <= length_ + padding;
  }
  // Whether the bits the window has consumed all lie inside the stream (a window may have
  // loaded bytes past its end, to be read as bits that do not exist).
  MEDIA_BITS_INLINE bool Holds(const Window& window) const {
    return static_cast<size_t>(window.next - data_) * 8 <=
           length_ * 8 + static_cast<size_t>(window.count);
  }
  MEDIA_BITS_INLINE void Return(const Window& window) {
    const size_t next = static_cast<size_t>(window.next - data_);
    bitsLeft_ -=
        (next - next_) * 8 + static_cast<size_t>(count_) - static_cast<size_t>(window.count);
    next_ = next;
    buffer_ = window.buffer;
    count_ = window.count;
  }

  // Reads an n-bit field (0 <= n <= 32); false, reading nothing, when fewer bits are left.
  MEDIA_BITS_INLINE bool read(int n, uint32_t& value) {
    if (bitsLeft_ < static_cast<size_t>(n)) return false;
    if (count_ < n) Refill();
    value = n == 0 ? 0 : static_cast<uint32_t>(buffer_ & (~uint64_t{0} >> (64 - n)));
    Drop(n);
    return true;
  }

 private:
  // Mirrors the bit order inside each byte of a 64-bit word.
  MEDIA_BITS_INLINE static uint64_t MirrorBytes(uint64_t w) {
    w = (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
    w = (w >> 2 & 0x3333333333333333ull) | (w & 0x3333333333333333ull) << 2;
    w = (w >> 1 & 0x5555555555555555ull) | (w & 0x5555555555555555ull) << 1;
    return w;
  }

  MEDIA_BITS_INLINE void Drop(int n) {
    buffer_ = n == 64 ? 0 : buffer_ >> n;
    count_ -= n;
    bitsLeft_ -= static_cast<size_t>(n);
  }

  // Tops the buffer up to at least 56 bits while input remains.
  MEDIA_BITS_INLINE void Refill() {
    if (next_ + 8 <= length_) {
      Window window = Borrow();
      window.Refill();
      Return(window);
      return;
    }
    while (count_ <= 56 && next_ < length_) {
      buffer_ |= MirrorBytes(data_[next_++]) << count_;
      count_ += 8;
    }
    // Past the end the buffer holds zeros, or bytes a window loaded from beyond the stream;
    // bitsLeft_ guards every read.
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

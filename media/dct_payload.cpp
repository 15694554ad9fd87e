#include "media/dct_payload.h"

#include <cstring>

#include "media/dct_tables.h"

namespace media {

namespace {

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The part [offset, offset + want) of a buffer of `length` bytes that exists.
size_t Available(size_t length, size_t offset, size_t want) {
  if (offset >= length) return 0;
  return want < length - offset ? want : length - offset;
}

}  // namespace

bool ParseDctPayload(const uint8_t* bytes, size_t length, DctPayload& payload) {
  payload = DctPayload{};
  if (length < 8) return false;
  const size_t huffmanLength = ReadLe32(bytes);
  payload.symbolCount = ReadLe32(bytes + 4);
  payload.huffman = bytes + 8;
  payload.huffmanLength = Available(length, 8, huffmanLength);
  const size_t acLengthAt = 8 + huffmanLength;
  if (Available(length, acLengthAt, 4) < 4) return true;
  const size_t acBitsLength = ReadLe32(bytes + acLengthAt);
  payload.acBits = bytes + acLengthAt + 4;
  payload.acBitsLength = Available(length, acLengthAt + 4, acBitsLength);
  const size_t dcAt = acLengthAt + 8 + acBitsLength;
  payload.dcLength = Available(length, dcAt, length);
  if (payload.dcLength > 0) payload.dc = bytes + dcAt;
  return true;
}

bool DctBlockReader::DecodeComponent(const std::array<int32_t, 64>& steps, int32_t* coefficients,
                                     bool& dcOnly) {
  uint32_t dc;
  if (!dc_.read(8, dc)) return false;
  coefficients[0] = static_cast<int8_t>(dc) * steps[0];
  dcOnly = nextSymbol_ < symbolCount_ && symbols_[nextSymbol_] == 0x00;
  if (dcOnly) {
    ++nextSymbol_;
    return true;
  }
  std::memset(coefficients + 1, 0, 63 * sizeof(int32_t));
  int k = 1;
  while (k != 64) {
    if (nextSymbol_ == symbolCount_) return false;
    const int symbol = symbols_[nextSymbol_++];
    if (symbol == 0x00) return true;
    if (symbol == 0xF0) {
      k += 16;
      if (k > 64) return false;
      continue;
    }
    k += symbol >> 4;
    if (k > 63) return false;
    const int size = symbol & 15;
    uint32_t bits;
    if (!acBits_.read(size, bits)) return false;
    int32_t value = static_cast<int32_t>(bits);
    if (size > 0 && (bits >> (size - 1) & 1) == 0) value = value - (1 << size) + 1;
    const int position = kZigZag[k];
    coefficients[position] = value * steps[position];
    ++k;
  }
  return true;
}

}  // namespace media

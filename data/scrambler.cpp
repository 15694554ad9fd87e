/*
 * Scrambles a payload in place and undoes it, both loops walking forward and carrying the
 * preceding plain word in `previous`, because its place in the buffer may by then hold the other
 * form.
 */
#include "data/scrambler.h"

namespace {

uint16_t loadWord(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

void storeWord(uint8_t* p, uint16_t word) {
  p[0] = uint8_t(word);
  p[1] = uint8_t(word >> 8);
}

uint16_t complement(uint16_t word) {
  return uint16_t(~word);
}

}  // namespace

void scrambleWords(void* data, uint32_t size) {
  if (size < 4) return;
  auto* bytes = static_cast<uint8_t*>(data);
  uint32_t words = size / 2;
  uint16_t previous = loadWord(bytes);
  storeWord(bytes, complement(previous));
  for (uint32_t i = 1; i < words; ++i) {
    uint16_t plain = loadWord(bytes + 2 * i);
    // The key enters at the second word alone, and the cast wraps the sum: a first word of 0xFFFF
    // gives the mixer 0x1F3C.
    uint16_t mixer = i == 1 ? uint16_t(previous + ScramblerKey) : previous;
    storeWord(bytes + 2 * i, complement(uint16_t(mixer ^ plain)));
    previous = plain;
  }
}

void unscrambleWords(void* data, uint32_t size) {
  if (size < 4) return;
  auto* bytes = static_cast<uint8_t*>(data);
  uint32_t words = size / 2;
  uint16_t previous = complement(loadWord(bytes));
  storeWord(bytes, previous);
  for (uint32_t i = 1; i < words; ++i) {
    uint16_t mixer = i == 1 ? uint16_t(previous + ScramblerKey) : previous;
    uint16_t plain = uint16_t(mixer ^ complement(loadWord(bytes + 2 * i)));
    storeWord(bytes + 2 * i, plain);
    previous = plain;
  }
}

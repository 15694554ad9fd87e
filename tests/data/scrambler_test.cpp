// The word scrambler of package data.
#include "data/scrambler.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

TEST(Scrambler, KnownWords) {
  // Plain words 0x0001 0x0002 0x0003 and an odd last byte 0x77:
  // s0 = ~1, s1 = ~((1 + 0x1F3D) ^ 2) = ~0x1F3C, s2 = ~(2 ^ 3) = ~1; the last byte stays.
  std::vector<uint8_t> bytes = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x77};
  scrambleWords(bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFE, 0xFF, 0xC3, 0xE0, 0xFE, 0xFF, 0x77}));
  unscrambleWords(bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x77}));
}

TEST(Scrambler, RoundTripsAtEverySize) {
  for (uint32_t size : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 255u, 256u, 4097u}) {
    std::vector<uint8_t> plain(size);
    std::iota(plain.begin(), plain.end(), uint8_t(size * 7));
    std::vector<uint8_t> bytes = plain;
    scrambleWords(bytes.data(), size);
    if (size < 4) {
      EXPECT_EQ(bytes, plain) << "payloads under 4 bytes are stored unchanged";
    } else {
      EXPECT_NE(bytes, plain) << size;
    }
    if (size % 2 == 1) {
      EXPECT_EQ(bytes.back(), plain.back()) << size;
    }
    unscrambleWords(bytes.data(), size);
    EXPECT_EQ(bytes, plain) << size;
  }
}

TEST(Scrambler, APrefixUnscramblesAlone) {
  // Readers unscramble only the first bytes of an over-long name payload.
  std::vector<uint8_t> plain(300);
  std::iota(plain.begin(), plain.end(), uint8_t(1));
  std::vector<uint8_t> bytes = plain;
  scrambleWords(bytes.data(), 300);
  unscrambleWords(bytes.data(), 256);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 256, bytes.begin()));
}

}  // namespace

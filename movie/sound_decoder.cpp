/*
 * Decodes a sound chunk's payload, PCM or 4-bit or 2-bit ADPCM, into 8-bit or 16-bit samples.
 * DecodeSoundPayload first fills the output with silence and then writes over it what the payload
 * yields, so short input leaves silence behind. DecodeAdpcm handles one channel after the other,
 * with a predictor and a step index that each code moves on through precomputed tables. SplitCopy
 * is independent of the decoding and spreads bytes over two destinations.
 */
#include "movie/sound_decoder.h"

#include <algorithm>
#include <cstring>

namespace movie {

const std::array<int16_t, StepCount> kAdpcmSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the code without its sign bit: small magnitudes shrink the step slowly, large ones
// widen it quickly.
const std::array<int8_t, 8> kAdpcm4IndexChange = {-1, -1, -1, -1, 2, 4, 6, 8};

namespace {

constexpr int MaxStepIndex = StepCount - 1;

template <int CodeBits>
struct AdpcmTable {
  std::array<std::array<int32_t, 1 << CodeBits>, StepCount> delta{};
  std::array<int8_t, 1 << CodeBits> indexChange{};
};

AdpcmTable<4> MakeAdpcm4Table() {
  AdpcmTable<4> table;
  for (int s = 0; s < StepCount; ++s) {
    const int32_t step = kAdpcmSteps[static_cast<size_t>(s)];
    for (uint32_t c = 0; c < 16; ++c) {
      // The half step keeps code 0 from meaning no change at larger steps. For step 16, code 3
      // gives (48 + 8) / 8 = 7 and code 11, with the sign bit set, gives -7.
      const int32_t magnitude = (static_cast<int32_t>(c & 7) * step + step / 2) / 8;
      table.delta[static_cast<size_t>(s)][c] = c < 8 ? magnitude : -magnitude;
    }
  }
  for (uint32_t c = 0; c < 16; ++c) table.indexChange[c] = kAdpcm4IndexChange[c & 7];
  return table;
}

AdpcmTable<2> MakeAdpcm2Table() {
  AdpcmTable<2> table;
  for (int s = 0; s < StepCount; ++s) {
    const int32_t step = kAdpcmSteps[static_cast<size_t>(s)];
    // The high bit of the code is the sign and the low bit the size: step 16 gives 8, 24, -8 and
    // -24.
    table.delta[static_cast<size_t>(s)] = {step / 2, step / 2 + step, -(step / 2),
                                           -(step / 2) - step};
  }
  table.indexChange = {-1, 1, -1, 1};
  return table;
}

const AdpcmTable<4>& Adpcm4() {
  // Built on the first call and shared from then on; the language makes this initialisation happen
  // once even with several threads.
  static const AdpcmTable<4> table = MakeAdpcm4Table();
  return table;
}
const AdpcmTable<2>& Adpcm2() {
  static const AdpcmTable<2> table = MakeAdpcm2Table();
  return table;
}

int ClampIndex(int index) {
  return std::clamp(index, 0, MaxStepIndex);
}

int16_t ReadS16(const uint8_t* bytes) {
  return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

void StoreSample(int16_t value, uint32_t bits, uint8_t* out) {
  // Eight-bit samples are unsigned around 128, so the value is clamped before the shift: 0 is
  // stored as 128 and 300 as 255.
  if (bits == 8) {
    *out = static_cast<uint8_t>(std::clamp<int>(value, -128, 127) + 128);
  } else {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
  }
}

// One channel's codes, packed from the lowest bits of 32-bit little-endian words.
template <int CodeBits>
class CodeReader {
 public:
  CodeReader(const uint8_t* codes, size_t length) : codes_(codes), length_(length) {}
  // The next code; false once the codes run out.
  bool Next(uint32_t& code) {
    constexpr uint32_t PerWord = 32 / CodeBits;
    const size_t word = index_ / PerWord;
    // Codes come in whole words, so a word cut off by the end of the payload is not used.
    if (word * 4 + 4 > length_) return false;
    const uint8_t* w = codes_ + word * 4;
    const uint32_t bits = static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 |
                          static_cast<uint32_t>(w[2]) << 16 | static_cast<uint32_t>(w[3]) << 24;
    // For 4-bit codes, index 9 lies in word 1 at shift 4.
    code = bits >> (index_ % PerWord * CodeBits) & ((1u << CodeBits) - 1);
    ++index_;
    return true;
  }

 private:
  const uint8_t* codes_;
  size_t length_;
  size_t index_ = 0;
};

struct ChannelState {
  int16_t predictor = 0;
  int32_t index = 0;
};

template <int CodeBits>
void DecodeAdpcm(const AdpcmTable<CodeBits>& table, const SoundFormat& format,
                 const uint8_t* payload, size_t length, uint32_t sampleFrames, uint8_t* output) {
  const uint32_t channels = format.channels;
  // All predictors come first, then all step indexes: for two channels at bytes 0 and 2, then 4
  // and 6.
  const size_t header = 4 * channels;
  if (length < header) return;
  // Room for two channels, so format.channels must not be above 2.
  std::array<ChannelState, 2> state;
  for (uint32_t c = 0; c < channels; ++c) {
    state[c].predictor = ReadS16(payload + 2 * c);
    // A damaged index would reach outside the step table.
    state[c].index = ClampIndex(ReadS16(payload + 2 * channels + 2 * c));
  }
  constexpr uint32_t PerWord = 32 / CodeBits;
  // Each channel's codes fill whole words and lie in one run. 100 sample frames of 4-bit codes
  // take 13 words, or 52 bytes.
  const size_t channelBytes = 4 * ((static_cast<size_t>(sampleFrames) + PerWord - 1) / PerWord);
  const uint32_t sampleBytes = format.bits / 8;
  for (uint32_t c = 0; c < channels; ++c) {
    // In a short payload the start is held at the end, so the channel gets no codes and stays
    // silent.
    const size_t start = std::min(length, header + c * channelBytes);
    CodeReader<CodeBits> codes(payload + start, length - start);
    ChannelState& s = state[c];
    uint8_t* out = output + c * sampleBytes;
    // Input is channel by channel but output is interleaved, hence the step over the other
    // channels' samples.
    for (uint32_t i = 0; i < sampleFrames; ++i, out += sampleBytes * channels) {
      uint32_t code;
      if (!codes.Next(code)) break;
      // The sum wraps to 16 bits instead of saturating: 32760 + 15 becomes -32761.
      s.predictor = static_cast<int16_t>(
          static_cast<uint16_t>(s.predictor + table.delta[static_cast<size_t>(s.index)][code]));
      StoreSample(s.predictor, format.bits, out);
      // Comes after the delta is looked up, as a code is scaled by the step the previous codes led
      // to.
      s.index = ClampIndex(s.index + table.indexChange[code]);
    }
  }
}

void FillSilence(const SoundFormat& format, uint8_t* output, uint32_t bytes) {
  std::memset(output, format.bits == 8 ? 0x80 : 0, bytes);
}

}  // namespace

int32_t Adpcm4Delta(int stepIndex, uint32_t code) {
  return Adpcm4().delta[static_cast<size_t>(ClampIndex(stepIndex))][code & 15];
}

int32_t Adpcm2Delta(int stepIndex, uint32_t code) {
  return Adpcm2().delta[static_cast<size_t>(ClampIndex(stepIndex))][code & 3];
}

void DecodeSoundPayload(const SoundFormat& format, const uint8_t* payload, size_t length,
                        uint32_t decodedBytes, uint8_t* output) {
  if (decodedBytes == 0) return;
  FillSilence(format, output, decodedBytes);
  // Must precede the division below, whose divisor is 0 for no channels or fewer than 8 bits.
  if (!format.known()) return;
  if (format.codec == CodecPcm) {
    std::memcpy(output, payload, std::min<size_t>(length, decodedBytes));
    return;
  }
  // Rounds down: 10 bytes of 16-bit stereo hold 2 sample frames, and the last 2 bytes stay silent.
  const uint32_t sampleFrames = decodedBytes / (format.bits / 8 * format.channels);
  if (format.codec == CodecAdpcm4)
    DecodeAdpcm(Adpcm4(), format, payload, length, sampleFrames, output);
  else
    DecodeAdpcm(Adpcm2(), format, payload, length, sampleFrames, output);
}

void SplitCopy(const uint8_t* source, uint32_t count, void* first, uint32_t firstLength,
               void* second, uint32_t secondLength) {
  // A count of 10 with lengths 6 and 8 puts 6 bytes in the first part and 4 in the second. A null
  // part is skipped but still uses up its share of the source, and bytes beyond both parts are
  // dropped.
  if (firstLength >= count) {
    if (first != nullptr) std::memcpy(first, source, count);
    return;
  }
  if (first != nullptr) std::memcpy(first, source, firstLength);
  if (second != nullptr)
    std::memcpy(second, source + firstLength, std::min(secondLength, count - firstLength));
}

}  // namespace movie

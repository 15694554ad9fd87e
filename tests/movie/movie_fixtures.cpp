/*
 * Builds small movies in memory for the tests, by two routes. Hand-built payloads put header
 * words, code bits and colours together directly, which gives pictures whose content is known in
 * advance. Natural pictures go through the real encoders, and each payload is decoded again at
 * once so that the next predicted frame starts from what a player would have on screen. Both
 * routes hand their chunks to a MovieWriter one frame at a time, after the tracks are added, and
 * Build returns the bytes. WriteTemporary puts such bytes on disk for tests that need a path.
 */
#include "tests/movie/movie_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "movie/intra_frame.h"
#include "movie/movie_tracks.h"
#include "movie/predicted_frame.h"
#include "tests/media/natural_picture.h"

namespace movie_test {

namespace {
// Low byte first: 12 is written as 0C 00 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> GreyIntraPayload() {
  std::vector<uint8_t> p;
  PutU32(p, 0);   // no coefficient bits
  PutU32(p, 0);   // unused
  PutU32(p, 12);  // six DC symbols of 0 bits and six ends of block, all the byte 0
  for (uint8_t b : {0x00, 0x00, 0x0C, 0x00}) p.push_back(b);
  // Codes are read from the top bit down: the twelve 1 bits are the twelve zero symbols and the 0
  // bit after them is the end symbol. The remaining bits only fill the word.
  PutU32(p, 0xFFF00000u);  // symbol 0 has the code 1, the end symbol 0
  return p;
}

std::vector<uint8_t> FillPayload(int blocks, uint16_t colour) {
  // Each block: 11111 (fill). Words: the colour for each block.
  std::vector<uint32_t> codes((static_cast<size_t>(blocks) * 5 + 31) / 32, 0);
  // Sets the first blocks * 5 bits from the top of each word down. Ten blocks need 50 bits, so two
  // words: 0xFFFFFFFF and, with 18 bits set, 0xFFFFC000.
  for (int i = 0; i < blocks * 5; ++i)
    codes[static_cast<size_t>(i) / 32] |= 0x80000000u >> (i % 32);
  std::vector<uint8_t> p;
  PutU32(p, 0);
  PutU32(p, 0);
  // This length and the next are in bytes and must match the two parts appended below. Ten blocks
  // give 8 bytes of codes and 20 of colours, a payload of 48 bytes with the five header words.
  PutU32(p, static_cast<uint32_t>(codes.size() * 4));
  PutU32(p, static_cast<uint32_t>(blocks * 2));
  PutU32(p, 0);
  for (uint32_t w : codes) PutU32(p, w);
  for (int i = 0; i < blocks; ++i) {
    p.push_back(static_cast<uint8_t>(colour));
    p.push_back(static_cast<uint8_t>(colour >> 8));
  }
  return p;
}

EncodedMovie NaturalMovie(int frames, int width, int height, float fps, int keyframeInterval,
                          uint32_t padding) {
  EncodedMovie out;
  movie::MovieWriter writer(fps, "test movie", "made by the tests");
  // Nothing is rounded up here, unlike in SolidMovie: the given size is both the coded and the
  // shown one.
  writer.AddVideoTrack({1, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                        static_cast<uint32_t>(width), static_cast<uint32_t>(height), "video"});
  // At the top of the loop `current` holds the last decoded frame and `back` the one before it.
  // The new frame is decoded into `back`, then the two are swapped.
  std::vector<uint16_t> current(static_cast<size_t>(width) * height), back = current;
  std::vector<uint8_t> symbols;
  const auto offsets = movie::BlockOffsets(width);
  for (int f = 0; f < frames; ++f) {
    // The seed changes every fourth frame: frames 0 to 3 show one picture, frame 4 cuts to
    // another. Predicted frames thus meet both still scenes and sudden changes.
    movie::RgbPicture picture{
        width, height,
        media_test::MakeNaturalPicture(width, height, 100 + static_cast<uint32_t>(f) / 4)};
    std::vector<movie::MediaChunk> chunks;
    // Frame 0 is an intra frame for any interval, as a predicted one would have nothing to start
    // from. The interval must not be 0.
    if (f % keyframeInterval == 0) {
      const auto payload = movie::EncodeIntraFrame(picture, 90);
      chunks.push_back(movie::IntraChunk(1, payload));
      movie::DecodeIntraPayload(payload.data(), payload.size(), back.data(), width, height,
                                symbols);
    } else {
      // The encoder has to see both buffers before the decoder changes `back`, so that the two
      // work from the same state.
      const auto target = movie::ToRgb565(picture);
      const auto payload =
          movie::EncodePredictedFrame(target.data(), current.data(), back.data(), width, height, 8);
      chunks.push_back(movie::PredictedChunk(1, payload));
      movie::DecodePredictedPayload(payload.data(), payload.size(), current.data(), back.data(),
                                    width, height, offsets.data());
    }
    std::swap(current, back);
    if (padding != 0)
      chunks.push_back({{'p', 'a', 'd', ' ', 0}, std::vector<uint8_t>(padding, 0xA5)});
    writer.AddFrame(std::move(chunks));
    // Moved last, since the encoders above still read the picture.
    out.pictures.push_back(std::move(picture));
  }
  out.bytes = writer.Build();
  return out;
}

std::string WriteTemporary(const std::string& name, const std::vector<uint8_t>& bytes) {
  // A prefix of this process keeps test processes running side by side apart.
  static const std::string prefix = std::to_string(std::random_device()()) + "-";
  const std::string path = testing::TempDir() + "/" + prefix + name;
  // The prefix is fixed for the process, so a second call with the same name replaces the earlier
  // content.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

uint32_t Checksum(const std::vector<uint16_t>& words) {
  // Depends on the order of the words, and wraps modulo 2^32. An empty picture gives this start
  // value.
  uint32_t sum = 2166136261u;
  for (uint16_t w : words) sum = (sum ^ w) * 16777619u;
  return sum;
}

std::vector<uint8_t> SolidMovie(int width, int height, const std::vector<uint16_t>& colours,
                                bool sound) {
  // Rounds up to whole macroblocks: 72 x 40 is coded as 80 x 48, which makes 10 x 6 = 60 blocks
  // for the fills.
  const int codedWidth = (width + 15) / 16 * 16, codedHeight = (height + 15) / 16 * 16;
  movie::MovieWriter writer(10, "solid", "");
  writer.AddVideoTrack({1, static_cast<uint32_t>(codedWidth), static_cast<uint32_t>(codedHeight),
                        static_cast<uint32_t>(width), static_cast<uint32_t>(height), ""});
  if (sound) writer.AddSoundTrack({2, movie::CodecPcm, 1, 1000, 8, ""});
  const int blocks = codedWidth / 8 * (codedHeight / 8);
  for (size_t k = 0; k < colours.size(); ++k) {
    std::vector<movie::MediaChunk> chunks;
    if (k == 0) {
      movie::RgbPicture picture{codedWidth, codedHeight, {}};
      const uint16_t c = colours[0];
      // Channels are widened by shifting, with zeros in the low bits: 0x8410 becomes 128, 128,
      // 128. This frame goes through the intra encoder, while later ones carry their colour word
      // directly.
      for (int i = 0; i < codedWidth * codedHeight; ++i)
        picture.rgb.insert(picture.rgb.end(), {static_cast<uint8_t>((c >> 11) << 3),
                                               static_cast<uint8_t>((c >> 5 & 63) << 2),
                                               static_cast<uint8_t>((c & 31) << 3)});
      chunks.push_back(movie::IntraChunk(1, movie::EncodeIntraFrame(picture, 90)));
    } else {
      chunks.push_back(movie::PredictedChunk(1, FillPayload(blocks, colours[k])));
    }
    // 100 bytes of 8-bit mono at 1000 Hz last a tenth of a second, exactly one frame at 10 frames
    // a second.
    if (sound) chunks.push_back(movie::SoundChunk(2, 100, std::vector<uint8_t>(100, 200)));
    writer.AddFrame(std::move(chunks));
  }
  return writer.Build();
}

}  // namespace movie_test

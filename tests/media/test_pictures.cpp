/*
 * Supplies the media tests with pictures and measurements: a synthetic natural picture of a
 * layout's size feeds the encoder, the payload feeds the decoder, and the resulting 16-bit pixels
 * are scored against the RGB source. Pictures and payloads are kept in function-local maps, so
 * each is made once per test process and later calls share it. Decoding is not cached, and its
 * buffer starts at a value the caller picks.
 */
#include "tests/media/test_pictures.h"

#include <cmath>
#include <map>

#include "media/dct_encoder.h"
#include "tests/media/natural_picture.h"

namespace media_test {

const std::vector<uint8_t>& LayoutPicture(media::DctLayout layout) {
  static std::map<media::DctLayout, std::vector<uint8_t>> pictures;
  // Indexing inserts an empty vector on first use, which marks the picture as not made yet.
  // References into a std::map survive later insertions, so returned ones stay valid.
  auto& picture = pictures[layout];
  if (picture.empty())
    picture = MakeNaturalPicture(media::LayoutWidth(layout), media::LayoutHeight(layout), 11);
  return picture;
}

const std::vector<uint8_t>& CodedPicture(media::DctLayout layout, int32_t quality) {
  static std::map<std::pair<media::DctLayout, int32_t>, std::vector<uint8_t>> payloads;
  auto& payload = payloads[{layout, quality}];
  if (payload.empty())
    payload = media::EncodeDctImage(LayoutPicture(layout).data(), layout, quality, nullptr);
  return payload;
}

double Psnr(const std::vector<uint8_t>& rgb, const std::vector<uint16_t>& pixels, int pixelBits) {
  const bool wide = pixelBits != 15;
  double squares = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint16_t p = pixels[i];
    const int r5 = wide ? p >> 11 : p >> 10 & 31;
    // The top bits are repeated below, so full green (63 or 31) becomes 255, not 252 or 248.
    const int g = wide ? (p >> 5 & 63) << 2 | (p >> 9 & 3) : (p >> 5 & 31) << 3 | (p >> 7 & 7);
    const int b5 = p & 31;
    const int channel[3] = {r5 << 3 | r5 >> 2, g, b5 << 3 | b5 >> 2};
    for (int c = 0; c < 3; ++c) {
      const double d = channel[c] - rgb[i * 3 + c];
      squares += d * d;
    }
  }
  const double mse = squares / (pixels.size() * 3.0);
  // Equal pictures give a zero error and therefore infinity, which passes any lower bound.
  return 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint16_t> Decode(const std::vector<uint8_t>& payload, int32_t quality,
                             media::DctLayout layout, int pixelBits, media::DctStatus* status,
                             uint16_t fill) {
  std::vector<uint16_t> pixels(
      static_cast<size_t>(media::LayoutWidth(layout)) * media::LayoutHeight(layout), fill);
  const media::DctStatus result = media::DecodeDctImage(
      pixels.data(), payload.data(), payload.size(), quality, layout, pixelBits, nullptr);
  if (status) *status = result;
  return pixels;
}

}  // namespace media_test

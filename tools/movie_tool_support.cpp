/*
 * Turns 5-6-5 frames into RGB pictures, scores decoded pictures against their sources and builds
 * PCM WAV files. PictureOf yields packed three-channel pixels, the form Psnr expects of its
 * decoded side. WriteWave puts header and samples together in memory, then hands the whole file
 * over in one call.
 */
#include "tools/movie_tool_support.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "render/pixel_convert.h"
#include "tools/file_output.h"

namespace movietool {

imageio::RgbImage PictureOf(const uint16_t* words, int width, int height, int pitch) {
  imageio::RgbImage image = imageio::makeImage(width, height, 3);
  // Converted a row at a time because source rows lie `pitch` words apart while the picture's rows
  // are packed.
  for (int y = 0; y < height; ++y)
    Pixel16ToRgb24(words + static_cast<ptrdiff_t>(y) * pitch, image.row(y), width, 1, width * 3);
  for (size_t i = 0; i < image.pixels.size(); i += 3)
    std::swap(image.pixels[i], image.pixels[i + 2]);  // blue, green, red to R, G, B
  return image;
}

// Averages the squared differences over three channels. The source is stepped by its own channel
// count, so the alpha of an RGBA source is passed over.
double Psnr(const imageio::RgbImage& decoded, const imageio::RgbImage& source) {
  double error = 0;
  const size_t pixels = static_cast<size_t>(decoded.width) * decoded.height;
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) {
      const double d =
          decoded.pixels[i * 3 + static_cast<size_t>(c)] -
          source.pixels[i * static_cast<size_t>(source.channels) + static_cast<size_t>(c)];
      error += d * d;
    }
  error /= 3.0 * static_cast<double>(pixels);
  // Equal pictures would divide by zero and score 99 instead. A mean squared error of 1 gives
  // about 48.13 dB.
  return error == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / error);
}

namespace {
// Appends the low byte first, as RIFF requires: 16 in 4 bytes becomes 16, 0, 0, 0.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

bool WriteWave(const std::string& path, uint32_t rate, uint16_t bits, uint16_t channels,
               const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> file;
  const auto text = [&](const char* id) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(id[i]));
  };
  const auto size = static_cast<uint32_t>(samples.size());
  text("RIFF");
  // Counts what follows this field, pad byte included: 5 sample bytes give 36 + 5 + 1 = 42, while
  // the data chunk still says 5.
  Put(file, 36 + size + (size & 1), 4);
  text("WAVE");
  text("fmt ");
  Put(file, 16, 4);
  Put(file, 1, 2);
  Put(file, channels, 2);
  Put(file, rate, 4);
  Put(file, rate * channels * (bits / 8u), 4);
  Put(file, channels * (bits / 8u), 2);
  Put(file, bits, 2);
  text("data");
  Put(file, size, 4);
  const size_t header = file.size();
  file.resize(header + samples.size() + (size & 1), 0);  // the samples and a pad byte
  if (!samples.empty()) std::memcpy(file.data() + header, samples.data(), samples.size());
  return panotool::writeWholeFile(path, file);
}

}  // namespace movietool

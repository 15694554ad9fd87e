// Decoding a cube panorama (256 x 6144) of a natural picture at quality 75 into 5-6-5
// pixels, side by side with libjpeg-turbo decoding the same picture, coded as a baseline
// 4:4:4 JPEG at quality 75, into dithered 5-6-5 pixels.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "media/dct_encoder.h"
#include "media/dct_image.h"
#include "media/huffman_decoder.h"
#include "tests/media/natural_picture.h"

namespace {

constexpr int kWidth = media::kCubeWidth, kHeight = media::kCubeHeight, kQuality = 75;

// Built on the first call and kept until the program ends, so both codecs get the same pixels and
// the references handed out stay valid.
const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> picture = media_test::MakeNaturalPicture(kWidth, kHeight, 11);
  return picture;
}

// Encoded once, on the first call; the benchmarks fetch it before their loops, which keeps the
// encoding out of the timings.
const std::vector<uint8_t>& WarpPayload() {
  static const std::vector<uint8_t> payload =
      media::EncodeDctImage(Picture().data(), media::DctLayout::Cube, kQuality, nullptr);
  return payload;
}

std::vector<uint8_t> EncodeJpeg() {
  jpeg_compress_struct c;
  jpeg_error_mgr error;
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  // With a null pointer and size 0, jpeg_mem_dest allocates the output and enlarges it as needed;
  // the buffer then belongs to the caller, hence the free below.
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &memory, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, kQuality, TRUE);
  // jpeg_set_defaults gives the luma component of a colour picture factors of 2 x 2, which halves
  // the chroma both ways, so the factors are set to 1 after it to get 4:4:4.
  for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(Picture().data()) + c.next_scanline * kWidth * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // Only jpeg_finish_compress flushes the last bytes and stores the final memory and size, so the
  // copy must follow it.
  std::vector<uint8_t> jpeg(memory, memory + size);
  jpeg_destroy_compress(&c);
  std::free(memory);
  return jpeg;
}

const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> jpeg = EncodeJpeg();
  return jpeg;
}

void BM_WarpDecodeCube565(benchmark::State& state) {
  std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  const std::vector<uint8_t>& payload = WarpPayload();
  for (auto _ : state) {
    media::DecodeDctImage(pixels.data(), payload.data(), payload.size(), kQuality,
                          media::DctLayout::Cube, 16, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["coded_bytes"] = static_cast<double>(payload.size());
}

void BM_LibjpegDecode565Dithered(benchmark::State& state) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 2);
  const std::vector<uint8_t>& jpeg = Jpeg();
  // Argument 0 takes the accurate integer inverse DCT, 1 the faster and less exact one.
  const J_DCT_METHOD method = state.range(0) ? JDCT_IFAST : JDCT_ISLOW;
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr error;
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    // jpeg_read_header sets the default output parameters, so these choices must come after it and
    // before jpeg_start_decompress, which acts on them.
    d.out_color_space = JCS_RGB565;
    d.dither_mode = JDITHER_ORDERED;
    d.dct_method = method;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = pixels.data() + static_cast<size_t>(d.output_scanline) * kWidth * 2;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["coded_bytes"] = static_cast<double>(jpeg.size());
}

// The Huffman stage alone, for seeing where the time goes.
void BM_WarpHuffmanExpand(benchmark::State& state) {
  const std::vector<uint8_t>& payload = WarpPayload();
  // Assembles the length from four bytes, lowest first: 16, 39, 0, 0 give 16 + 39 * 256 = 10000.
  // The coded data passed to Expand starts at byte 8.
  const uint32_t length = payload[0] | payload[1] << 8 | payload[2] << 16 | payload[3] << 24;
  std::vector<uint8_t> symbols(media::kSymbolCapacity);
  media::HuffmanDecoder decoder;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        decoder.Expand(payload.data() + 8, length, symbols.data(), symbols.size()).count);
  }
}

// The fastest repetition: on a loaded machine the least disturbed one.
double Fastest(const std::vector<double>& times) {
  // times must not be empty, since the end iterator cannot be dereferenced.
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_WarpDecodeCube565)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_LibjpegDecode565Dithered)
    ->ComputeStatistics("min", Fastest)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("ifast")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarpHuffmanExpand)->Unit(benchmark::kMillisecond);

}  // namespace

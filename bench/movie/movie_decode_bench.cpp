// Decoding a 640 x 480 movie of intra and predicted frames with 22 kHz 4-bit ADPCM sound,
// from memory and from a file through the reader thread. The counter x_real_time is the
// movie's playing time decoded per second (goal: at least 20 at 15 frames a second); on a
// file, wait_us_per_frame is how long the decoder waited for the reader at each hand-over.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "movie/block_offsets.h"
#include "movie/frame_encoders.h"
#include "movie/intra_frame.h"
#include "movie/movie_player.h"
#include "movie/movie_writer.h"
#include "movie/predicted_frame.h"
#include "tests/media/natural_picture.h"

namespace {

constexpr int Width = 640, Height = 480, Frames = 45, KeyframeInterval = 15;
constexpr float Fps = 15;
constexpr uint32_t SoundRate = 22050;

// A picture wider than the frame, panned across two pixels a frame, with a square that
// changes colour: motion copies, corrections and fills; an intra frame every second.
const std::vector<uint8_t>& TestMovie() {
  static const std::vector<uint8_t> movie = [] {
    const int wide = Width + 2 * Frames;
    const std::vector<uint8_t> strip = media_test::MakeNaturalPicture(wide, Height, 11);
    movie::MovieWriter writer(Fps, "bench", "");
    writer.AddVideoTrack({1, Width, Height, Width, Height, ""});
    const movie::SoundFormat format{movie::CodecAdpcm4, 1, 16};
    writer.AddSoundTrack({2, format.codec, 1, SoundRate, 16, ""});
    std::vector<uint16_t> current(static_cast<size_t>(Width) * Height), back = current;
    std::vector<uint8_t> symbols;
    const auto offsets = movie::BlockOffsets(Width);
    movie::AdpcmEncoderState soundState;
    const uint32_t soundBytes = static_cast<uint32_t>(SoundRate / Fps) * 2;
    for (int f = 0; f < Frames; ++f) {
      movie::RgbPicture picture{Width, Height,
                                std::vector<uint8_t>(static_cast<size_t>(Width) * Height * 3)};
      for (int y = 0; y < Height; ++y)
        std::memcpy(&picture.rgb[static_cast<size_t>(y) * Width * 3],
                    &strip[(static_cast<size_t>(y) * wide + 2 * static_cast<size_t>(f)) * 3],
                    Width * 3);
      for (int y = 200; y < 280; ++y)
        for (int x = 280; x < 360; ++x)
          picture.rgb[(static_cast<size_t>(y) * Width + x) * 3] = static_cast<uint8_t>(f * 5);
      std::vector<movie::MediaChunk> chunks;
      if (f % KeyframeInterval == 0) {
        const auto payload = movie::EncodeIntraFrame(picture, 75);
        movie::DecodeIntraPayload(payload.data(), payload.size(), back.data(), Width, Height,
                                  symbols);
        chunks.push_back(movie::IntraChunk(1, payload));
      } else {
        const auto target = movie::ToRgb565(picture);
        const auto payload = movie::EncodePredictedFrame(target.data(), current.data(), back.data(),
                                                         Width, Height, 12);
        movie::DecodePredictedPayload(payload.data(), payload.size(), current.data(), back.data(),
                                      Width, Height, offsets.data());
        chunks.push_back(movie::PredictedChunk(1, payload));
      }
      std::swap(current, back);
      std::vector<uint8_t> pcm(soundBytes);
      for (uint32_t i = 0; i < soundBytes / 2; ++i) {
        const auto s = static_cast<int16_t>(8000 * std::sin((f * soundBytes / 2 + i) * 0.0627));
        std::memcpy(&pcm[2 * i], &s, 2);
      }
      chunks.push_back(movie::SoundChunk(
          2, soundBytes, movie::EncodeSoundPayload(format, pcm.data(), soundBytes, soundState)));
      writer.AddFrame(std::move(chunks));
    }
    return writer.Build();
  }();
  return movie;
}

// The movie written to a temporary file, removed when the program ends.
struct TemporaryMovieFile {
  TemporaryMovieFile()
      : path((std::filesystem::temp_directory_path() /
              ("panoplay_movie_bench_" + std::to_string(std::random_device()()) + ".kine"))
                 .string()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto& bytes = TestMovie();
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  ~TemporaryMovieFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::string path;
};

const std::string& TestMovieFile() {
  static const TemporaryMovieFile file;
  return file.path;
}

// Plays the movie to its end as fast as it decodes, drawing each frame and copying its sound.
int PlayThrough(movie::MoviePlayer& player) {
  player.EnableTrack(0, movie::KindVideo);
  player.EnableTrack(0, movie::KindSound);
  static std::vector<uint16_t> screen(static_cast<size_t>(Width) * Height);
  static std::vector<uint8_t> sound(SoundRate * 2);
  int frames = 0;
  do {
    player.DrawFrame(0, 0, 0, Width, Height, Width * 2, screen.data(), movie::ConvertNone);
    player.CopySound(0, sound.data(), static_cast<uint32_t>(sound.size()), nullptr, 0);
    ++frames;
  } while (player.Advance());
  return frames;
}

void ReportRealTime(benchmark::State& state, int frames) {
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / Fps,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeMovieFromMemory(benchmark::State& state) {
  const auto& bytes = TestMovie();
  int frames = 0;
  for (auto _ : state) {
    movie::MoviePlayer player;
    player.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
    frames = PlayThrough(player);
  }
  ReportRealTime(state, frames);
}
BENCHMARK(BM_DecodeMovieFromMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeMovieFromFileWithReader(benchmark::State& state) {
  const std::string& path = TestMovieFile();
  int frames = 0;
  double waited = 0;
  for (auto _ : state) {
    movie::MoviePlayer player;
    movie::MovieOptions options;
    options.ringSectors = 128;  // the smallest ring: the reader refills it often
    player.OpenFile(path.c_str(), &options);
    frames = PlayThrough(player);
    waited += player.handOverWaitSeconds();
  }
  ReportRealTime(state, frames);
  state.counters["wait_us_per_frame"] =
      1e6 * waited / (static_cast<double>(frames) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DecodeMovieFromFileWithReader)->Unit(benchmark::kMillisecond);

}  // namespace

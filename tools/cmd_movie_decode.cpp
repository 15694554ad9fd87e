// panotool movie-decode: plays a movie through the player and writes what it shows and
// hands out: each frame as PNG and each sound track as WAV, or with --raw the 5-6-5 words
// of each video track's current picture after opening and after each Advance, and the
// bytes CopySound gives for each sound track, frame after frame.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "movie/movie_player.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/imageio/image_io.h"
#include "tools/movie_tool_support.h"

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message) {
  std::cerr << "panotool movie-decode: " << message << "\n";
  return 1;
}

// Pads the number to at least four digits, so prefix "v0", frame 7 and ".png" give "v0_0007.png",
// which keeps name order equal to play order up to frame 9999. The 32-byte buffer has room for the
// underscore and the longest int.
std::string Numbered(const std::string& prefix, int frame, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "_%04d", frame);
  return prefix + name + extension;
}

// The coded size is what DrawFrame is asked to fill, and width and height are the part of it that
// goes into the PNG. Entries are pushed in track order, so the index in the vector is also the
// track number.
struct VideoOutput {
  int codedWidth, codedHeight, width, height;
};

// Splits each word by shifting instead of copying memory, so the file is the same on a host of
// either byte order: 0xF81F is written as 1F, then F8.
std::vector<uint8_t> LittleEndianWords(const std::vector<uint16_t>& words) {
  std::vector<uint8_t> bytes;
  bytes.reserve(words.size() * 2);
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

// Writes frame `frame` of every video track; false with `error` on a write failure.
bool WriteFrame(movie::MoviePlayer& player, const std::vector<VideoOutput>& video,
                const fs::path& folder, int frame, bool raw, std::string& error) {
  for (size_t t = 0; t < video.size(); ++t) {
    const VideoOutput& v = video[t];
    // The cast comes before the multiplication so that the product is computed in size_t and not
    // in int.
    std::vector<uint16_t> words(static_cast<size_t>(v.codedWidth) * v.codedHeight);
    // The row length handed over is codedWidth * 2, the bytes in a row of 16-bit words, so the
    // rows lie in `words` without gaps. LittleEndianWords and PictureOf both count on that layout.
    player.DrawFrame(static_cast<int>(t), 0, 0, v.codedWidth, v.codedHeight, v.codedWidth * 2,
                     words.data(), movie::ConvertNone);
    const std::string prefix = (folder / ("v" + std::to_string(t))).string();
    if (raw) {
      const std::string path = Numbered(prefix, frame, ".raw");
      // writeWholeFile gives back only a bool, so the message is put together here, while
      // writeImage is handed `error` to fill in itself.
      if (!panotool::writeWholeFile(path, LittleEndianWords(words))) {
        error = path + ": cannot write";
        return false;
      }
    } else if (!imageio::writeImage(
                   Numbered(prefix, frame, ".png"),
                   movietool::PictureOf(words.data(), v.width, v.height, v.codedWidth), error)) {
      return false;
    }
  }
  return true;
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "Decodes a movie as the player plays it: vT_NNNN.png for each frame of video track T "
      "and sT.wav for sound track T, or with --raw vT_NNNN.raw (the coded picture's 5-6-5 "
      "words, little-endian; NNNN 0 after opening, then one after each Advance) and sT.pcm "
      "(the bytes CopySound hands out, frame after frame).",
      "panotool movie-decode"};
  std::string in, out;
  bool raw = false;
  app.add_option("IN", in, "The movie file")->required();
  app.add_option("OUTDIR", out, "The folder to write into (made when missing)")->required();
  app.add_flag("--raw", raw, "Write raw pictures and sound instead of PNG and WAV");
  if (const auto status = panotool::parseArguments(app, args)) return *status;

  std::string logged;
  // The callback holds a reference to `logged`, which is declared before the player and therefore
  // outlives it.
  movie::MoviePlayer player({}, [&](const std::string& message) { logged += message + "\n"; });
  // Zero means the movie opened. On failure the player's own messages are preferred, less their
  // last newline because Fail adds one; with nothing logged the text falls back to "not a movie".
  if (player.OpenFile(in.c_str(), nullptr) != 0)
    return Fail(logged.empty() ? in + ": not a movie" : logged.substr(0, logged.size() - 1));
  std::error_code failure;
  // This overload reports through `failure` instead of throwing, and a folder that is there
  // already counts as success.
  fs::create_directories(out, failure);
  if (failure) return Fail(out + ": cannot make the folder");
  std::vector<VideoOutput> video;
  for (int t = 0; t < player.CountTracks(movie::KindVideo); ++t) {
    // The sizes are read at 1 + n, one word past the start of the header: coded width and height
    // at n = 7 and 8, picture width and height at 9 and 10.
    const uint32_t* h = player.GetTrackHeader(t, movie::KindVideo);
    video.push_back({static_cast<int>(h[1 + 7]), static_cast<int>(h[1 + 8]),
                     static_cast<int>(h[1 + 9]), static_cast<int>(h[1 + 10])});
    // Tracks are switched on before the loop draws frame 0 or asks for its sound.
    player.EnableTrack(t, movie::KindVideo);
  }
  const int soundTracks = player.CountTracks(movie::KindSound);
  // Sound is gathered in memory for the whole movie, one buffer per track, and written only once
  // the last frame has been played.
  std::vector<std::vector<uint8_t>> sound(static_cast<size_t>(soundTracks));
  for (int t = 0; t < soundTracks; ++t) player.EnableTrack(t, movie::KindSound);

  std::string error;
  int frame = 0;
  // Opening already leaves the player on the first frame, so the body runs before the first
  // Advance. Three successful calls to Advance therefore give four frames, numbered 0 to 3.
  do {
    if (!WriteFrame(player, video, out, frame, raw, error)) return Fail(error);
    for (int t = 0; t < soundTracks; ++t) {
      std::vector<uint8_t>& bytes = sound[static_cast<size_t>(t)];
      const auto n = static_cast<uint32_t>(player.GetSoundSize(t));
      // Grow first, then take the address, because resize may move the buffer. With 100 bytes held
      // and n = 20 the buffer becomes 120 bytes and the copy starts at byte 100.
      bytes.resize(bytes.size() + n);
      player.CopySound(t, bytes.data() + bytes.size() - n, n, nullptr, 0);
    }
    // The increment must happen on each pass, whether or not a progress line is printed: it
    // numbers the next frame's files and leaves `frame` as the total for the summary.
    if (++frame % 25 == 0) std::cerr << "movie-decode: " << frame << " frames\n";
  } while (player.Advance());

  for (int t = 0; t < soundTracks; ++t) {
    // For a sound track the same offsets hold channels at 7, rate at 8 and bits at 9; WriteWave
    // takes them as rate, bits, channels.
    const uint32_t* h = player.GetTrackHeader(t, movie::KindSound);
    const std::string base = (fs::path(out) / ("s" + std::to_string(t))).string();
    const bool written =
        raw ? panotool::writeWholeFile(base + ".pcm", sound[static_cast<size_t>(t)])
            : movietool::WriteWave(base + ".wav", h[1 + 8], static_cast<uint16_t>(h[1 + 9]),
                                   static_cast<uint16_t>(h[1 + 7]), sound[static_cast<size_t>(t)]);
    if (!written) return Fail(base + ": cannot write the sound");
  }
  // Messages logged by a movie that did open go to stderr, so stdout carries just the summary
  // line.
  if (!logged.empty()) std::cerr << logged;
  std::cout << in << ": " << frame << " frames, " << video.size() << " video and " << soundTracks
            << " sound tracks written to " << out << "\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("movie-decode", "write a movie's frames (PNG or raw) and sound (WAV or raw)", Run);

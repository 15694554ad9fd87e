// panotool movie-encode: a movie from numbered pictures and an optional WAV sound, with
// intra frames every so many frames and predicted frames between them (motion copies,
// fills and corrections), optionally sent one frame ahead in fragments. The result is
// decoded again and its PSNR against the source pictures reported.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "movie/block_offsets.h"
#include "movie/frame_encoders.h"
#include "movie/intra_frame.h"
#include "movie/movie_player.h"
#include "movie/movie_writer.h"
#include "movie/predicted_frame.h"
#include "sound/wave_file.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/imageio/image_io.h"
#include "tools/movie_tool_support.h"

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& message) {
  std::cerr << "panotool movie-encode: " << message << "\n";
  return 1;
}

// The pictures of a folder (PNG and TGA files in name order) or the files given.
bool CollectFrames(const std::vector<std::string>& inputs, std::vector<std::string>& frames,
                   std::string& error) {
  // Inputs keep the order of the command line and sorting happens only inside a folder, so two
  // folders given as B A play B's pictures first.
  for (const std::string& input : inputs) {
    // Whatever is not a folder is taken as a picture without a look at it; a missing or unreadable
    // file is reported later by readImage.
    if (!fs::is_directory(input)) {
      frames.push_back(input);
      continue;
    }
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(input)) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file() &&
          (imageio::hasExtension(path, ".png") || imageio::hasExtension(path, ".tga")))
        found.push_back(path);
    }
    // Refusing an empty folder means that every input adds at least one frame, which is what lets
    // Run read frames[0] without a check.
    if (found.empty()) {
      error = input + ": the folder holds no PNG or TGA pictures";
      return false;
    }
    // directory_iterator promises no order, so the names are sorted here. The comparison is by
    // character, not by number: "f10.png" comes before "f9.png", while "f09.png" comes before
    // "f10.png".
    std::sort(found.begin(), found.end());
    frames.insert(frames.end(), found.begin(), found.end());
  }
  return true;
}

// The picture at the movie's coded size: the last column and row repeated into the margin.
movie::RgbPicture Coded(const imageio::RgbImage& image, int codedWidth, int codedHeight) {
  movie::RgbPicture picture{
      codedWidth, codedHeight,
      std::vector<uint8_t>(static_cast<size_t>(codedWidth) * codedHeight * 3)};
  for (int y = 0; y < codedHeight; ++y)
    for (int x = 0; x < codedWidth; ++x) {
      // Clamping the position repeats the edge: in a picture 20 wide with a coded width of 32,
      // columns 20 to 31 all read column 19. The source steps by image.channels but three bytes
      // are copied, so a fourth channel is dropped.
      const uint8_t* in = image.row(std::min(y, image.height - 1)) +
                          static_cast<size_t>(std::min(x, image.width - 1)) * image.channels;
      std::copy(in, in + 3, &picture.rgb[3 * (static_cast<size_t>(y) * codedWidth + x)]);
    }
  return picture;
}

struct SoundInput {
  movie::SoundFormat format;
  uint32_t rate = 0;
  std::vector<uint8_t> samples;
};

bool ReadSound(const std::string& path, const std::string& codec, SoundInput& sound,
               std::string& error) {
  // Reading through the stream buffer leaves the stream's state alone, so `in` still tells below
  // whether the file could be opened.
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto wave = sound::parseWave(bytes.data(), bytes.size());
  // A file that did not open has its fail bit set and gives no bytes. An empty file that did open
  // leaves the stream good and goes on to the format check instead.
  if (!in.good() && bytes.empty()) {
    error = path + ": cannot read the sound file";
    return false;
  }
  // Format tag 1 is plain PCM in a WAV header. The limits on bits and channels keep a sample
  // frame, one sample for each channel, at 1, 2 or 4 bytes.
  if (!wave || wave->formatTag != 1 || (wave->format.bits != 8 && wave->format.bits != 16) ||
      (wave->format.channels != 1 && wave->format.channels != 2)) {
    error = path + ": not a PCM WAV file of 8 or 16 bits, mono or stereo";
    return false;
  }
  // The last branch takes every other name as adpcm2; the IsMember check on --sound-codec is what
  // keeps unknown names from getting here.
  const uint32_t codecNumber = codec == "pcm"      ? movie::CodecPcm
                               : codec == "adpcm4" ? movie::CodecAdpcm4
                                                   : movie::CodecAdpcm2;
  sound.format = {codecNumber, wave->format.channels, wave->format.bits};
  sound.rate = wave->format.rate;
  // The wave gives a pointer and a byte count, and the samples are copied so that they outlast
  // this function's file buffer.
  sound.samples.assign(wave->samples, wave->samples + wave->sampleBytes);
  return true;
}

// The decoder's two pictures, kept as the player will have them.
struct DecoderPictures {
  // `current` is the picture shown last, from which a predicted frame is made; `back` receives the
  // new one. CodePicture swaps them after each frame.
  std::vector<uint16_t> current, back;
  std::vector<uint8_t> symbols;
  // Computed from the coded width, so these offsets fit only pictures with rows of that length.
  std::array<int32_t, movie::BlockOffsetCount> offsets;
};

// --fps and --quality are required, so of these defaults only the keyframe interval and the
// fragments flag can stay in effect.
struct EncodeSettings {
  float fps = 15;
  int quality = 75;
  int keyframeInterval = 30;
  bool fragments = false;
};

// Codes one frame's picture, advancing the decoder's pictures as the player will.
std::vector<uint8_t> CodePicture(const movie::RgbPicture& picture, bool intra, int quality,
                                 DecoderPictures& pictures) {
  std::vector<uint8_t> payload;
  if (intra) {
    // An intra frame is coded from the RGB picture alone and does not look at `current`, which is
    // why it can start a movie.
    payload = movie::EncodeIntraFrame(picture, quality);
    movie::DecodeIntraPayload(payload.data(), payload.size(), pictures.back.data(), picture.width,
                              picture.height, pictures.symbols);
  } else {
    // Prediction compares 5-6-5 words with 5-6-5 words, so the source is brought to the decoder's
    // format first.
    const std::vector<uint16_t> target = movie::ToRgb565(picture);
    payload = movie::EncodePredictedFrame(target.data(), pictures.current.data(),
                                          pictures.back.data(), picture.width, picture.height,
                                          movie::PredictedTolerance(quality));
    // The payload just made is decoded at once, so the next frame is predicted from what the
    // player will really hold, coding losses included. Predicting from the source picture instead
    // would let the player's picture drift further off with each frame until the next intra frame.
    movie::DecodePredictedPayload(payload.data(), payload.size(), pictures.current.data(),
                                  pictures.back.data(), picture.width, picture.height,
                                  pictures.offsets.data());
  }
  // Both branches leave the new picture in `back`, so one swap makes it `current` for the next
  // call. Swapping the vectors exchanges their buffers without copying pixels.
  std::swap(pictures.current, pictures.back);
  return payload;
}

// Decodes the movie as the player does and reports the PSNR of each frame's picture.
bool ReportPsnr(const std::vector<uint8_t>& file, const std::vector<std::string>& frames, int width,
                int height) {
  movie::MoviePlayer player;
  // Opens the bytes as built, not the file on disk, so `file` has to stay alive and unchanged
  // while the player is in use.
  if (player.OpenMemory(file.data(), static_cast<uint32_t>(file.size()), nullptr) != 0)
    return false;
  player.EnableTrack(0, movie::KindVideo);
  const uint32_t* header = player.GetTrackHeader(0, movie::KindVideo);
  const int codedWidth = static_cast<int>(header[1 + 7]),
            codedHeight = static_cast<int>(header[1 + 8]);
  std::vector<uint16_t> words(static_cast<size_t>(codedWidth) * codedHeight);
  double sum = 0, lowest = 1e9;
  size_t lowestFrame = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    // The whole coded picture is drawn, then PictureOf cuts it to width x height, so the repeated
    // margin does not count in the PSNR.
    player.DrawFrame(0, 0, 0, codedWidth, codedHeight, codedWidth * 2, words.data(),
                     movie::ConvertNone);
    imageio::RgbImage source;
    std::string error;
    if (!imageio::readImage(frames[f], source, error)) return false;
    const double psnr =
        movietool::Psnr(movietool::PictureOf(words.data(), width, height, codedWidth), source);
    sum += psnr;
    // The strict comparison keeps the earliest frame when several share the lowest value.
    if (psnr < lowest) {
      lowest = psnr;
      lowestFrame = f;
    }
    // The first picture is there after opening, so Advance is called only between frames: three
    // frames need two calls. A movie that ends sooner than the list of pictures counts as a
    // failure.
    if (f + 1 < frames.size() && !player.Advance()) return false;
  }
  std::cout << "PSNR against the source pictures: mean " << sum / static_cast<double>(frames.size())
            << " dB, lowest " << lowest << " dB (frame " << lowestFrame << ")\n";
  return true;
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "Makes a movie from pictures (PNG or TGA, all of one size; a list of files or folders of "
      "numbered files, taken in name order) and an optional PCM WAV sound. Prints its PSNR "
      "against the pictures.",
      "panotool movie-encode"};
  EncodeSettings settings;
  std::string soundPath, soundCodec = "adpcm4";
  std::vector<std::string> paths;
  app.add_option("--fps", settings.fps, "Frames a second")
      ->required()
      ->check(CLI::Range(0.1, 1000.0));
  app.add_option("--quality", settings.quality, "Coding quality, 1 (smallest) to 100 (best)")
      ->required()
      ->check(CLI::Range(1, 100));
  app.add_option("--keyframe-interval", settings.keyframeInterval,
                 "An intra frame every N frames (default 30)")
      ->check(CLI::Range(1, 100000));
  app.add_option("--sound", soundPath, "A PCM WAV file for the sound track");
  app.add_option("--sound-codec", soundCodec, "pcm, adpcm4 (default) or adpcm2")
      ->check(CLI::IsMember({"pcm", "adpcm4", "adpcm2"}));
  app.add_flag("--fragments", settings.fragments,
               "Send each predicted frame in two fragments, the first one frame ahead");
  // A single positional list takes the pictures and the output name together. The minimum of two
  // values leaves at least one picture once the last value has been taken off as the output.
  app.add_option("FRAMES... OUT", paths, "The pictures, then the movie file to write")
      ->required()
      ->expected(2, -1);
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  const std::string out = paths.back();
  paths.pop_back();

  std::vector<std::string> frames;
  std::string error;
  if (!CollectFrames(paths, frames, error)) return Fail(error);
  // The first picture sets the size for the whole movie; the loop below reads it again as frame 0.
  imageio::RgbImage first;
  if (!imageio::readImage(frames[0], first, error)) return Fail(error);
  const int width = first.width, height = first.height;
  if (width > 2048 || height > 2048) return Fail(frames[0] + ": pictures up to 2048 x 2048 only");
  // Rounds up to a multiple of 16 with integer division: 100 gives 115 / 16 = 7, so 112, while 96
  // gives 111 / 16 = 6 and stays 96.
  const int codedWidth = (width + 15) / 16 * 16, codedHeight = (height + 15) / 16 * 16;
  SoundInput sound;
  if (!soundPath.empty() && !ReadSound(soundPath, soundCodec, sound, error)) return Fail(error);

  movie::MovieWriter writer(settings.fps, fs::path(out).stem().string(),
                            "made by panotool movie-encode");
  // The leading 1 is the track id that the video chunks below repeat; the sound track and its
  // chunks use 2. An id changed here has to change there too.
  writer.AddVideoTrack({1, static_cast<uint32_t>(codedWidth), static_cast<uint32_t>(codedHeight),
                        static_cast<uint32_t>(width), static_cast<uint32_t>(height), "video"});
  if (!soundPath.empty())
    writer.AddSoundTrack(
        {2, sound.format.codec, sound.format.channels, sound.rate, sound.format.bits, "sound"});
  // Both pictures start as zeros. Frame 0 is always intra, so `current` holds a decoded picture
  // before the first prediction is made from it.
  DecoderPictures pictures{std::vector<uint16_t>(static_cast<size_t>(codedWidth) * codedHeight),
                           std::vector<uint16_t>(static_cast<size_t>(codedWidth) * codedHeight),
                           {},
                           movie::BlockOffsets(codedWidth)};
  // Bytes in one sample frame: 16-bit stereo gives 2 * 2 = 4. The cuts below are multiples of it,
  // so a frame's sound never begins in the middle of a sample or between two channels.
  const uint32_t frameBytes = sound.format.channels * (sound.format.bits / 8u);
  // Lives outside the loop so that each frame's sound is coded on from the state in which the
  // frame before left it.
  movie::AdpcmEncoderState soundState;
  for (size_t f = 0; f < frames.size(); ++f) {
    imageio::RgbImage image;
    if (!imageio::readImage(frames[f], image, error)) return Fail(error);
    // The coded size, the block offsets and both decoder pictures were set up from the first
    // picture, so a picture of another size cannot be coded into them.
    if (image.width != width || image.height != height)
      return Fail(frames[f] + ": picture is " + std::to_string(image.width) + " x " +
                  std::to_string(image.height) + ", the first was " + std::to_string(width) +
                  " x " + std::to_string(height));
    // With an interval of 30, frames 0, 30 and 60 are intra; with 1, all of them are.
    const bool intra = f % static_cast<size_t>(settings.keyframeInterval) == 0;
    const std::vector<uint8_t> payload =
        CodePicture(Coded(image, codedWidth, codedHeight), intra, settings.quality, pictures);
    std::vector<movie::MediaChunk> chunks;
    // Intra frames go out whole even with --fragments. As frame 0 is intra, the branch that splits
    // is reached only with f at least 1, so there is a frame before it to write to.
    if (intra || !settings.fragments) {
      chunks.push_back(intra ? movie::IntraChunk(1, payload) : movie::PredictedChunk(1, payload));
    } else {
      // The first half goes into the frame before, where it waits for its frame.
      const size_t half = payload.size() / 2;
      const auto total = static_cast<uint32_t>(payload.size());
      const auto number = static_cast<uint32_t>(f);
      // Frame f - 1 was added at the end of the previous pass and can still be extended, because
      // the file is not built until after the loop. A payload of 101 bytes is split into 50 here
      // and 51 in its own frame; both fragments carry the frame number and the full size.
      writer.frame(f - 1).push_back(movie::FragmentChunk(1, number, total, payload.data(), half));
      chunks.push_back(
          movie::FragmentChunk(1, number, total, payload.data() + half, payload.size() - half));
    }
    if (!soundPath.empty()) {
      // Both ends are worked out from the frame number, not added up, so rounding does not pile up
      // and each frame begins where the last one ended. At 22050 Hz and 12 frames a second, frame
      // 0 covers sample frames 0 to 1837 and frame 1 covers 1837 to 3675.
      const auto begin = static_cast<uint64_t>(f * sound.rate / settings.fps) * frameBytes;
      // The end is held to the whole sample frames there are: 10003 bytes of 4-byte sample frames
      // count as 10000.
      const auto end = std::min<uint64_t>(
          static_cast<uint64_t>((f + 1) * sound.rate / settings.fps) * frameBytes,
          sound.samples.size() / frameBytes * frameBytes);
      // Once the sound has run out begin reaches end, and the remaining frames get no sound chunk.
      // Sound longer than the pictures is cut off after the last frame.
      if (begin < end) {
        const auto bytes = static_cast<uint32_t>(end - begin);
        // `bytes` is the size of the sound before coding, passed beside the payload, whose own
        // length depends on the codec.
        chunks.push_back(
            movie::SoundChunk(2, bytes,
                              movie::EncodeSoundPayload(sound.format, sound.samples.data() + begin,
                                                        bytes, soundState)));
      }
    }
    writer.AddFrame(std::move(chunks));
    std::cerr << "movie-encode: frame " << f + 1 << "/" << frames.size()
              << (intra ? " (intra)\n" : "\n");
  }
  // Must wait for the end of the loop, since with --fragments a frame already added still receives
  // part of the one after it.
  const std::vector<uint8_t> file = writer.Build();
  if (!panotool::writeWholeFile(out, file)) return Fail(out + ": cannot write the movie file");
  std::cout << out << ": " << frames.size() << " frames of " << width << " x " << height << " at "
            << settings.fps << " frames a second, " << file.size() << " bytes\n";
  // The check runs after the file has been written, so when it fails the exit status is 1 but the
  // file stays on disk.
  if (!ReportPsnr(file, frames, width, height))
    return Fail(out + ": the movie written does not decode");
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("movie-encode", "make a movie (.kine) from pictures and a WAV sound", Run);

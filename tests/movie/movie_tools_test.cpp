// panotool movie-encode, movie-decode and movie-info as authors run them: pictures and a
// WAV file in, a movie out, decoded again by the player.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "tests/media/natural_picture.h"
#include "tests/tools/panotool_folder.h"
#include "tools/imageio/image_io.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder with twelve numbered pictures and one second of sound. It needs the sox
// program: without it the setup fails and the test bodies do not run.
class MovieTools : public PanotoolFolder {
 protected:
  void SetUp() override {
    PanotoolFolder::SetUp();
    fs::create_directories(directory_ / "frames");
    // Twelve pictures of 72 x 40 (not multiples of 16) that drift to the right.
    for (int f = 0; f < 12; ++f) {
      imageio::RgbImage image = imageio::makeImage(72, 40, 3);
      // The same seed makes the same 96-pixel-wide picture each time, and frame f copies the 72
      // columns from 2 * f on. The last window starts at column 22 and ends before column 94, so
      // the copy stays inside the row.
      const std::vector<uint8_t> wide = media_test::MakeNaturalPicture(96, 40, 5);
      for (int y = 0; y < 40; ++y)
        std::copy_n(&wide[(static_cast<size_t>(y) * 96 + static_cast<size_t>(f) * 2) * 3], 72 * 3,
                    image.row(y));
      std::string error;
      char name[32];
      // Two digits keep the order by name equal to the order by number, so f10 does not come
      // before f2.
      std::snprintf(name, sizeof name, "frames/f%02d.png", f);
      ASSERT_TRUE(imageio::writeImage(Path(name), image, error)) << error;
    }
    ASSERT_EQ(std::system(("sox -n -r 11025 -b 16 -c 1 '" + Path("tone.wav") +
                           "' synth 1 sine 300 vol 0.5 2>/dev/null")
                              .c_str()),
              0);
  }
};

double ReportedMeanPsnr(const std::string& output) {
  std::smatch match;
  // Without a match the result is 0, which fails a minimum check in the caller instead of throwing
  // from stod.
  if (!std::regex_search(output, match, std::regex("mean ([0-9.]+) dB"))) return 0;
  return std::stod(match[1]);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The options are pasted into the command line as they stand.
struct EncodeCase {
  const char* name;
  const char* options;
  double minimumPsnr;
};
// A failing case is printed by its name.
void PrintTo(const EncodeCase& c, std::ostream* out) {
  *out << c.name;
}

class MovieEncode : public MovieTools, public testing::WithParamInterface<EncodeCase> {};

TEST_P(MovieEncode, DecodesWithinTheQualityAsked) {
  const ToolRun run =
      Panotool(std::string("movie-encode --fps 12 ") + GetParam().options + " --sound '" +
               Path("tone.wav") + "' '" + Path("frames") + "' '" + Path("out.kine") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("movie-encode: frame 12/12"), std::string::npos);
  EXPECT_GE(ReportedMeanPsnr(run.output), GetParam().minimumPsnr) << run.output;
  // The player plays it to the end with its sound.
  movie::MoviePlayer player;
  ASSERT_EQ(player.OpenFile(Path("out.kine").c_str(), nullptr), 0);
  player.EnableTrack(0, movie::KindSound);
  // Opening the movie already shows the first frame, so the count starts at 1 and that frame's
  // sound is added before the first Advance.
  int frames = 1, soundBytes = player.GetSoundSize(0);
  while (player.Advance()) {
    ++frames;
    soundBytes += player.GetSoundSize(0);
  }
  EXPECT_EQ(frames, 12);
  // Twelve frames at 12 a second last as long as the tone. The size is that of decoded samples,
  // 22050 bytes, so it is the same for the ADPCM and PCM cases.
  EXPECT_EQ(soundBytes, 11025 * 2);  // one second of 16-bit mono
}

// The limits are decibels of the mean the encoder reports, lower where the options ask for a lower
// quality.
INSTANTIATE_TEST_SUITE_P(
    Options, MovieEncode,
    testing::Values(EncodeCase{"intra_only", "--quality 90 --keyframe-interval 1", 27},
                    EncodeCase{"predicted", "--quality 90 --keyframe-interval 6", 27},
                    EncodeCase{"fragments_adpcm2", "--quality 60 --fragments --sound-codec adpcm2",
                               25},
                    EncodeCase{"pcm", "--quality 75 --sound-codec pcm", 26}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST_F(MovieTools, InfoAndRawDecode) {
  ASSERT_EQ(
      Panotool("movie-encode --fps 12 --quality 80 --keyframe-interval 5 --fragments --sound '" +
               Path("tone.wav") + "' '" + Path("frames") + "' '" + Path("m.kine") + "'")
          .status,
      0);
  const ToolRun info = Panotool("movie-info '" + Path("m.kine") + "'");
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("coded 80 x 48, picture 72 x 40"), std::string::npos) << info.output;
  // No --sound-codec was given, so this also checks that 4-bit ADPCM is the default.
  EXPECT_NE(info.output.find("4-bit ADPCM, 1 channels, 11025 Hz, 16 bits"), std::string::npos);
  EXPECT_NE(info.output.find("frames: 12 ("), std::string::npos) << info.output;
  // With an interval of 5, frames 0, 5 and 10 are intra frames.
  EXPECT_NE(info.output.find("3 ifrm"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("12 snd_"), std::string::npos) << info.output;

  const ToolRun raw = Panotool("movie-decode '" + Path("m.kine") + "' '" + Path("raw") + "' --raw");
  ASSERT_EQ(raw.status, 0) << raw.output;
  // Raw output is the whole coded picture, 80 x 48 at two bytes a pixel, or 7680 bytes. The PNG
  // output below is cut to the 72 x 40 that is shown.
  EXPECT_EQ(ReadFile("raw/v0_0000.raw").size(), 80u * 48 * 2);
  EXPECT_EQ(ReadFile("raw/v0_0011.raw").size(), 80u * 48 * 2);
  // Frame numbers start at 0, so 0011 is the twelfth and last.
  EXPECT_FALSE(fs::exists(Path("raw/v0_0012.raw")));
  EXPECT_EQ(ReadFile("raw/s0.pcm").size(), 11025u * 2);

  const ToolRun png = Panotool("movie-decode '" + Path("m.kine") + "' '" + Path("png") + "'");
  ASSERT_EQ(png.status, 0) << png.output;
  imageio::RgbImage image;
  std::string error;
  ASSERT_TRUE(imageio::readImage(Path("png/v0_0011.png"), image, error)) << error;
  EXPECT_EQ(image.width, 72);
  EXPECT_EQ(image.height, 40);
  // The WAV holds the same 22050 bytes of samples as s0.pcm plus its header, hence larger and not
  // equal.
  EXPECT_GT(ReadFile("png/s0.wav").size(), 11025u * 2);
}

TEST_F(MovieTools, ClearMessagesForBadInput) {
  // A file that exists and can be read but is of another kind, so the message must differ from the
  // one for a missing file below.
  const ToolRun notMovie = Panotool("movie-info '" + Path("tone.wav") + "'");
  EXPECT_EQ(notMovie.status, 1);
  EXPECT_NE(notMovie.output.find("is not a movie"), std::string::npos) << notMovie.output;
  const ToolRun missing = Panotool("movie-decode '" + Path("none.kine") + "' '" + Path("x") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot be opened"), std::string::npos) << missing.output;
  // The frames are good and only the sound is a PNG, so the error can come only from the sound.
  // The encoder must then leave no movie behind.
  const ToolRun badSound =
      Panotool("movie-encode --fps 10 --quality 50 --sound '" + Path("frames/f00.png") + "' '" +
               Path("frames") + "' '" + Path("o.kine") + "'");
  EXPECT_EQ(badSound.status, 1);
  EXPECT_NE(badSound.output.find("not a PCM WAV file"), std::string::npos) << badSound.output;
  EXPECT_FALSE(fs::exists(Path("o.kine")));
  EXPECT_EQ(Panotool("movie-encode --help").status, 0);
}

}  // namespace

// WAV files written by real tools (sox, espeak-ng) are found by name relative to the current
// directory, whatever the separators and letter case, and play at their own rate and length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "data/file_layer.h"
#include "platform/audio/audio.h"
#include "sound/sound_system.h"
#include "sound/wave_file.h"
#include "tests/sound/wave_builder.h"

namespace {

constexpr uint32_t Rate = 44100;
constexpr float Pi = 3.14159265f;
constexpr sound::ViewDirection Ahead{0, Pi / 2};

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

double powerAt(const std::vector<int16_t>& stereo, size_t first, size_t frames, double hz) {
  const double w = 2 * M_PI * hz / Rate, coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (frames - 1));
    const double s0 = stereo[2 * (first + i)] * window + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

class ToolMadeWaves : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    dir = std::filesystem::temp_directory_path() /
          ("panoplay-waves-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir / "Sounds");
    ASSERT_TRUE(setCurrentDir(dir.c_str()));
  }
  static void TearDownTestSuite() {
    setCurrentDir(PANOPLAY_BINARY_DIR);
    std::filesystem::remove_all(dir);
  }
  void SetUp() override {
    auto made = platform::createHeadlessSoundDevice({Rate, 16, 2}, clock);
    device = made.get();
    ASSERT_TRUE(system.useSoundDevice(std::move(made)));
  }
  static void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
  }
  void frame() {
    clock->microseconds += 10000;
    ticks += 80;
    system.UpdateSounds(Ahead, {[this] { return ticks; }, 8000});
  }
  // Plays a sound once and returns how long it stayed active, in 10 ms frames.
  int playOnce(const std::string& name) {
    system.PlaySound(name.c_str(), 1.0f, 1, 0, 0, 0, ticks, Ahead);
    int frames = 0;
    for (; system.channel(1).active && frames < 1000; ++frames) frame();
    frame();  // frees the channel for the next sound
    return frames;
  }

  static inline std::filesystem::path dir;
  std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
  platform::HeadlessSoundDevice* device = nullptr;
  sound::SoundSystem system;  // files relative to the current directory
  uint32_t ticks = 100;
};

TEST_F(ToolMadeWaves, SoxFilesOfEveryCommonShapePlayAtTheirRateAndLength) {
  struct Case {
    uint32_t rate;
    uint16_t bits, channels;
    const char* encoding;  // sox's -e
    uint16_t expectedTag;
  };
  const Case cases[] = {
      {11025, 8, 1, "unsigned", 1}, {22050, 16, 1, "signed", 1}, {44100, 16, 2, "signed", 1},
      {48000, 8, 2, "unsigned", 1}, {32000, 16, 2, "signed", 1}, {16000, 8, 1, "a-law", 6},
  };
  for (const Case& c : cases) {
    const std::string base = "Tone_" + std::to_string(c.rate) + "_" + std::to_string(c.bits) + "_" +
                             std::to_string(c.channels) + "_" + c.encoding;
    SCOPED_TRACE(base);
    run("sox -n -r " + std::to_string(c.rate) + " -b " + std::to_string(c.bits) + " -c " +
        std::to_string(c.channels) + " -e " + c.encoding + " --comment 'panoplay test' '" +
        (dir / "Sounds" / (base + ".WAV")).string() + "' synth 0.25 sine 440 vol 0.5");
    // Asked for with backslashes and another letter case, as game scripts do.
    std::string name = "sounds\\" + base + ".wav";
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));

    auto buffer = system.loadWaveSound(name);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->format().rate, c.rate);
    EXPECT_EQ(buffer->format().bits, c.bits);
    EXPECT_EQ(buffer->format().channels, c.channels);
    EXPECT_EQ(buffer->size(), c.rate / 4 * c.channels * c.bits / 8);
    buffer.reset();

    device->discardOutput();
    const int frames = playOnce(name);
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 27);
    if (c.expectedTag != 1) continue;  // other codings play as PCM: not a tone
    const auto& out = device->output();
    const double tone = powerAt(out, 1000, 8192, 440);
    EXPECT_GT(10 * std::log10(tone / powerAt(out, 1000, 8192, 520)), 30);
    // Raised to the output rate without an image at the source rate minus the tone.
    if (c.rate < Rate) {
      EXPECT_GT(10 * std::log10(tone / powerAt(out, 1000, 8192, c.rate - 440.0)), 50);
    }
  }
}

// Everything the mixer made of playing `name` once, from its start.
std::vector<int16_t> heard(ToolMadeWaves& test, const std::string& name) {
  test.device->discardOutput();
  test.playOnce(name);
  return test.device->output();
}

struct DeepCase {
  const char* name;
  uint32_t rate;
  int channels;
  const char* format;  // sox's output options
  uint16_t expectedTag;
};

// sox's 24 and 32-bit integer and 32-bit float files, with the plain header (-t wavpcm) and
// with the extensible one (sox's default for integers of these depths), heard through the headless
// mixer within one step of the same sound written with 16 bits.
class DeepWaves : public ToolMadeWaves, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DeepWaves, PlayWithinOneStepOfTheirSixteenBitTwin) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
  const DeepCase& c = GetParam();
  // Two tones in stereo, so that the channels differ; no dither, so 16 bits is plain rounding.
  const std::string tone = " synth 0.2 sine 440 sine 660 vol 0.8";
  const std::string shape =
      "sox -D -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " ";
  const auto twinPath = dir / (std::string(c.name) + "_16.wav");
  const auto path = dir / (std::string(c.name) + ".wav");
  run(shape + "-b 16 -e signed '" + twinPath.string() + "'" + tone);
  run(shape + c.format + " '" + path.string() + "'" + tone);
  const auto header = fileBytes(path);
  ASSERT_GE(header.size(), 22u);
  ASSERT_EQ(header[20] | header[21] << 8, c.expectedTag) << "the premise: the header sox wrote";

  std::vector<std::string> messages;
  system.setLog([&](const std::string& message) { messages.push_back(message); });
  const auto twin = heard(*this, twinPath.filename().string());
  const auto deep = heard(*this, path.filename().string());
  EXPECT_TRUE(messages.empty()) << messages.front();
  ASSERT_EQ(deep.size(), twin.size());
  int loud = 0, furthest = 0;
  for (size_t i = 0; i < twin.size(); ++i) {
    loud += std::abs(twin[i]) > 10000;
    furthest = std::max(furthest, std::abs(twin[i] - deep[i]));
  }
  EXPECT_GT(loud, 1000) << "the twin is heard";
  EXPECT_LE(furthest, 1);
}

void PrintTo(const DeepCase& c, std::ostream* out) {
  *out << c.name;
}

std::string DeepCaseName(const ::testing::TestParamInfo<DeepCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sox, DeepWaves,
    ::testing::Values(
        DeepCase{"int24_stereo", 44100, 2, "-b 24 -e signed", 0xFFFE},
        DeepCase{"int24_mono_plain", 44100, 1, "-t wavpcm -b 24 -e signed", 1},
        DeepCase{"int32_stereo_plain", 44100, 2, "-t wavpcm -b 32 -e signed", 1},
        DeepCase{"int32_mono", 44100, 1, "-b 32 -e signed", 0xFFFE},
        DeepCase{"float_stereo", 44100, 2, "-b 32 -e floating-point", 3},
        DeepCase{"float_mono_plain", 44100, 1, "-t wavpcm -b 32 -e floating-point", 3},
        DeepCase{"float_22050_plain", 22050, 2, "-t wavpcm -b 32 -e floating-point", 3},
        DeepCase{"int24_22050", 22050, 1, "-b 24 -e signed", 0xFFFE}),
    DeepCaseName);

// sox writes float samples under the plain header only; the same samples under an extensible
// header with the float sub-format, as other editors write them, play the same.
TEST_F(ToolMadeWaves, FloatSamplesUnderAnExtensibleHeaderPlayAsUnderThePlainOne) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
  run("sox -D -n -r 32000 -c 2 -t wavpcm -b 32 -e floating-point '" + (dir / "plain.wav").string() +
      "' synth 0.2 sine 300 sine 500");
  const auto plain = fileBytes(dir / "plain.wav");
  const auto wave = sound::parseWave(plain.data(), plain.size());
  ASSERT_TRUE(wave.has_value());
  ASSERT_EQ(wave->coding, sound::SampleCoding::Float);
  const auto rewritten = wave_test::riff(
      {wave_test::fmt(0xFFFE, 2, 32000, 32, wave_test::extensible(3, 32)),
       wave_test::data(std::vector<uint8_t>(wave->samples, wave->samples + wave->sampleBytes))});
  std::ofstream(dir / "extensible.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(rewritten.data()), std::streamsize(rewritten.size()));
  const auto fromPlain = heard(*this, "plain.wav");
  EXPECT_EQ(heard(*this, "extensible.wav"), fromPlain);
  int loud = 0;
  for (const int16_t v : fromPlain) loud += std::abs(v) > 10000;
  EXPECT_GT(loud, 1000);
}

TEST_F(ToolMadeWaves, SpeechFromEspeakPlaysWhole) {
  run("espeak-ng -w '" + (dir / "Speech.wav").string() + "' 'the door is locked'");
  auto buffer = system.loadWaveSound("SPEECH.WAV");
  ASSERT_NE(buffer, nullptr);
  const uint32_t ms = buffer->size() * 1000 / buffer->format().rate / buffer->format().blockAlign();
  buffer.reset();
  device->discardOutput();
  const int frames = playOnce("speech.wav");
  EXPECT_NEAR(frames * 10, int(ms), 20);
  const auto& out = device->output();
  int loud = 0;
  for (size_t i = 0; i < out.size(); i += 2) loud += std::abs(out[i]) > 1000;
  EXPECT_GT(loud, 1000);
}

}  // namespace

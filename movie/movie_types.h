#pragma once
// Records a movie hands out or is given: the open options, the statistics, the "std_"
// record, and the track kinds and pixel conversions.

#include <cstdint>

namespace movie {

// Track kinds; a kind mask selects the tracks whose kind & mask is not 0.
constexpr uint32_t KindVideo = 1, KindSound = 2, KindAny = KindVideo | KindSound;

// Pixel conversions of DrawFrame and Blit.
constexpr int ConvertTo555 = 1, ConvertNone = 2, ConvertTo32 = 3;

constexpr uint32_t RingSectorBytes = 2048;
constexpr uint32_t DefaultRingSectors = 1024;
constexpr uint32_t MinRingSectors = 128, MaxRingSectors = 4096;

struct MovieOptions {
  float framesPerSecond = 0;                  // not above 0: the file's frame rate
  uint32_t ringSectors = DefaultRingSectors;  // 2048-byte units; 0 or outside 128...4096: 1024
  int32_t loopCount = 0;                      // restarts after the end
  uint8_t allowFrameDrop = 1;
  uint8_t noReaderThread = 0;
};

// The ring size in sectors that the options ask for, with the rule for values out of range.
constexpr uint32_t RingSectorsFor(const MovieOptions* options) {
  if (options == nullptr) return DefaultRingSectors;
  const uint32_t sectors = options->ringSectors;
  return sectors >= MinRingSectors && sectors <= MaxRingSectors ? sectors : DefaultRingSectors;
}

// The movie's "std_" chunk: a value kept and handed out unread, and the frame rate.
struct StdRecord {
  uint32_t value = 0;
  float framesPerSecond = 0;
};

struct MovieStatistics {
  float frameRate = 0;
  float achievedRate = 0;   // frames advanced a second of playing
  float displayedRate = 0;  // frames drawn a second of playing
  int32_t frames = 0;
  int32_t framesNotDrawn = 0;
  float decodingShare = 0, readingShare = 0, drawingShare = 0;  // percent of their sum
  int32_t slowestFrame = 0, secondSlowestFrame = 0;
  float slowestRate = 0, secondSlowestRate = 0;  // 1 / decode time of those frames
  uint32_t peakFragmentBytes = 0;
};

}  // namespace movie

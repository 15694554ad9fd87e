#pragma once
// Writes every presented frame of the engine as DIRECTORY/frame_NNNNNN.png (24-bit),
// numbered from 0 in presentation order.

#include <string>

#include "tools/imageio/image_io.h"

class Engine;

// The frame the engine presented last, as 8-bit RGB.
imageio::RgbImage presentedFrame(Engine& engine);

class FrameDumper {
 public:
  explicit FrameDumper(std::string directory) : directory_(std::move(directory)) {}
  // Writes the engine's current frame as the next file. After the first failure (reported
  // once on standard error) nothing more is written.
  void dumpFrame(Engine& engine);
  int framesWritten() const { return framesWritten_; }

 private:
  std::string directory_;
  int framesWritten_ = 0;
  bool failed_ = false;
};

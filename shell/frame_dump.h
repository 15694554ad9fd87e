#pragma once
// Writes every presented frame of the engine as DIRECTORY/frame_NNNNNN.png (24-bit),
// numbered from 0 in presentation order.

#include <string>

class Engine;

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

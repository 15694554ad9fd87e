#pragma once
// An initialised headless engine for the warp manager, zone and input tests: warp and zone
// files written into the level directory, a REC command that records its argument, and a
// snapshot of the view and cursor at every presented frame.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/test_warp.h"

namespace warptest {

constexpr float Degree = 0.017453292f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = 6.2831855f;

// What REC(...) recorded, in order.
inline std::vector<std::string> recorded;
inline int recordCommand(EngineInterface*, int, int argc, char** argv) {
  recorded.push_back(argc > 1 ? argv[1] : "");
  return 0;
}
inline const GameCommand recordCommands[] = {{"REC", recordCommand}, {nullptr, nullptr}};

// The bytes of a cube-panorama warp file of one colour (coded once, then reused).
inline const std::string& cubeWarpFile() {
  static const std::string file = testfiles::warpFileOf(
      std::vector<uint8_t>(size_t(media::kCubeWidth) * media::kCubeHeight * 3, 120),
      media::DctLayout::Cube, 50);
  return file;
}

// A zone file: one record of four little-endian floats a shape, given in degrees as
// {yaw A, yaw B, pitch A, pitch B}.
inline std::string zoneFile(const std::vector<std::array<float, 4>>& shapesInDegrees) {
  std::string bytes;
  for (const auto& shape : shapesInDegrees) {
    for (float edge : shape) {
      const float radians = edge * Degree;
      uint32_t bits;
      std::memcpy(&bits, &radians, sizeof bits);
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(bits >> shift));
    }
  }
  return bytes;
}

// The view and cursor as a presented frame found them.
struct Snapshot {
  float yaw = 0, pitch = 0, fov = 0;
  float cursorYaw = 0, cursorPitch = 0;
  float cursorX = 0, cursorY = 0;
  int warp = -1;
};

}  // namespace warptest

class WarpEngineTest : public HeadlessEngineTest {
 protected:
  // Windowed: developer level 1, so "!" messages are logged without ending the run.
  void SetUp() override {
    initialise(true);
    warptest::recorded.clear();
    engine_->SetGameCommandTable(warptest::recordCommands);
    engine_->setPresentHook([this](Engine& engine) {
      warptest::Snapshot shot;
      engine.GetView(&shot.yaw, &shot.pitch, &shot.fov);
      engine.getCursorDirection(&shot.cursorYaw, &shot.cursorPitch);
      engine.getNormalisedCursor(&shot.cursorX, &shot.cursorY);
      shot.warp = engine.currentWarp();
      snapshots_.push_back(shot);
      if (onFrame_) onFrame_(engine);
    });
  }

  void writeLevelFile(const std::string& name, const std::string& bytes) {
    tree_.write("level/" + name, bytes);
  }
  void writeFlatWarp(const std::string& name) { writeLevelFile(name, testfiles::flatWarpFile()); }
  void writeCubeWarp(const std::string& name) { writeLevelFile(name, warptest::cubeWarpFile()); }

  // Runs the loaded script from its first warp until `frames` more frames were presented.
  bool runFrames(uint64_t frames) {
    platform::Message quit;
    quit.kind = platform::MessageKind::Quit;
    platform_->scheduleMessage(platform_->framesPresented() + frames, quit);
    snapshots_.clear();
    return engine_->RunFromFirstWarp();
  }
  // Queues a message once `frame` frames of the next run have been presented.
  void scheduleInRun(uint64_t frame, const platform::Message& message) {
    platform_->scheduleMessage(platform_->framesPresented() + frame, message);
  }
  void schedulePointer(uint64_t frame, platform::MessageKind kind, int x, int y, unsigned flags) {
    platform::Message message;
    message.kind = kind;
    message.x = x;
    message.y = y;
    message.flags = flags;
    scheduleInRun(frame, message);
  }
  void scheduleKey(uint64_t frame, platform::MessageKind kind, int key) {
    platform::Message message;
    message.kind = kind;
    message.key = key;
    scheduleInRun(frame, message);
  }
  // A key held for one iteration of the loop.
  void scheduleKeyPress(uint64_t frame, int key) {
    scheduleKey(frame, platform::MessageKind::KeyDown, key);
    scheduleKey(frame + 1, platform::MessageKind::KeyUp, key);
  }
  int countLogged(const std::string& message) const {
    return static_cast<int>(std::count(logged_.begin(), logged_.end(), message));
  }

  std::vector<warptest::Snapshot> snapshots_;
  std::function<void(Engine&)> onFrame_;
};

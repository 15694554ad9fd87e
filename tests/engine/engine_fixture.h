#pragma once
// An Engine on the headless platform, with a temporary tree for its scripts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "tests/engine/test_files.h"
#include "tests/engine/test_warp.h"

class HeadlessEngineTest : public testing::Test {
 protected:
  explicit HeadlessEngineTest(platform::HeadlessSettings settings = {})
      : platform_(platform::createHeadlessPlatform(settings)),
        engine_(std::make_unique<Engine>(*platform_)) {
    engine_->setLogSink([this](const std::string& message) { logged_.push_back(message); });
  }

  // Initialises the engine with the software renderer.
  void initialise(bool windowed = false) { ASSERT_TRUE(engine_->Initialise(nullptr, windowed, 0)); }

  // Writes a script into the tree, with the warp file first.vr beside it, and loads it as a
  // level would be loaded.
  bool loadScript(const std::string& text) {
    tree_.write("level/first.vr", testfiles::flatWarpFile());
    tree_.write("level/script.lst", text);
    return engine_->LoadScript(tree_.path("level").c_str(), "script.lst");
  }

  testfiles::CurrentDirectoryGuard directoryGuard_;
  testfiles::TempTree tree_;
  std::unique_ptr<platform::HeadlessPlatform> platform_;
  std::unique_ptr<Engine> engine_;
  std::vector<std::string> logged_;
};

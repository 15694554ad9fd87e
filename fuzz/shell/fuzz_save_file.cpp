// Fuzz target: a save file of any content read as LOAD_SLOT reads it, its state checked and
// restored into a script of a few variables (names of any length and no NUL included).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/stream.h"
#include "engine/engine.h"
#include "engine/state_blob.h"
#include "platform/headless/headless_platform.h"
#include "shell/save_file.h"

namespace {

constexpr char Script[] =
    "[VAR] : apples = 1\n[VAR] : pears = 2\n[VAR] : can_save = 1\n"
    "[WARP] : first.vr , first.zon\n";

// One engine for the whole run, with the script compiled once.
Engine& engineWithScript() {
  static std::unique_ptr<platform::HeadlessPlatform> platform =
      platform::createHeadlessPlatform(platform::HeadlessSettings{});
  static std::unique_ptr<Engine> engine = [] {
    auto created = std::make_unique<Engine>(*platform);
    MemoryStream stream(Script, sizeof Script - 1);
    created->CompileScript(&stream);
    return created;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  savefile::SaveFile save;
  std::string reason;
  savefile::readSaveFile(bytes, save, reason);
  stateblob::DecodedState state;
  stateblob::readBlob(save.blob.data(), save.blob.size(), state, &reason);
  // The bytes as a blob of their own too, so that the blob's fields are reached directly.
  Engine& engine = engineWithScript();
  engine.CheckState(data, int(size));
  engine.RestoreState(data, int(size));
  engine.RestoreState(save.blob.data(), int(save.blob.size()));
  return 0;
}

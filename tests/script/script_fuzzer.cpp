// fuzz_script: compiles arbitrary text as a script and runs every block it declares, with
// a do-nothing engine. Command handlers for warp switches and events make blocks reenter.

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/values.h"
#include "tests/script/fake_engine.h"

namespace {

// Compiles the input bytes and, when that succeeds, walks the warps in order, running the entry
// block and then the click block and three events of each zone. Afterwards the lines are executed
// one by one and then as a single block. No result is checked, so a failure shows itself as a
// crash, a hang or a sanitizer report.
int gotoWarp(EngineInterface* engine, int, int argc, char** argv) {
  if (argc == 2) engine->GotoWarp(argv[1]);
  return 1;
}

int fireEvent(EngineInterface* engine, int, int argc, char** argv) {
  float index = 0, kind = 2;
  if (argc < 2 || !engine->EvaluateToken(argv[1], &index)) return 0;
  if (argc == 3) engine->EvaluateToken(argv[2], &kind);
  int result = engine->FireZoneEvent(script::truncateToInt(index), script::truncateToInt(kind));
  return argc == 2 ? result : 0;
}

const GameCommand gameCommands[] = {
    {"GOTO_WARP", gotoWarp}, {"EVENT", fireEvent}, {nullptr, nullptr}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeEngine engine;
  engine.keepLog = false;
  engine.SetGameCommandTable(gameCommands);
  if (!engine.compile(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  script::Script& s = engine.script;
  for (int w = 0; w < static_cast<int>(s.warps().size()); ++w) {
    engine.currentWarp = w;
    s.runEntryBlock(engine, w);
    for (size_t z = 0; z < s.warps()[static_cast<size_t>(w)].zones.size(); ++z) {
      script::TestZone zone = s.warps()[static_cast<size_t>(w)].zones[z];
      // Set again for each zone, because a block run earlier may have switched warps through
      // GOTO_WARP.
      engine.currentWarp = w;
      s.runClickBlock(engine, zone);
      for (int event : {script::InEvent, script::OutEvent, script::ClicEvent}) {
        s.fireZoneEvent(engine, w, zone.index, event);
      }
    }
  }
  char line[script::LineSize];
  for (int i = 0; i < s.lineCount(); ++i) {
    if (s.getLine(i, line)) s.executeLine(engine, line);
  }
  // Both bounds lie just outside the table, whose lines are numbered from 0 to lineCount() - 1.
  s.runBlock(engine, -1, s.lineCount());
  return 0;
}

#include "script/movie_commands.h"

#include "script/command_arguments.h"

namespace script {

// PLAY_MOVIE and PLAY_ANIMBLOC need their names (PLAY_ANIMBLOC all four arguments, the
// two numbers may be empty); without them they log the count message and do nothing.
// Arguments beyond those listed are ignored.

int commandPlayMovie(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptNames(1)) return 0;
  engine->PlayMovie(call.text(1), 0, 0);
  return 0;
}

int commandPlayAnimBlock(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (call.count() < 4) {
    call.logCountError("number of parameters error");
    return 0;
  }
  if (!call.acceptNames(2)) return 0;
  engine->PlayAnimBlock(call.text(1), call.text(2), call.numberOr(3, 0), call.numberOr(4, 25));
  return 0;
}

int commandStopAnimBlock(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1, 2}, "number of parameters error (1 or 2)")) return 0;
  engine->StopAnimBlock(call.text(1), call.numberOr(2, 0) != 0.0f ? 1 : 0);
  return 0;
}

}  // namespace script

/*
 * Turns sound and music statements into engine calls. Each handler wraps its arguments in a
 * CommandCall, checks the names or the count where it needs to, and fills in defaults while it
 * builds the call. No handler keeps state, and each returns 0 whether it acted or refused.
 */
#include "script/sound_commands.h"

#include "script/command_arguments.h"

namespace script {
namespace {

// The music's yaw is written in hundredths of a degree (game scripts rely on that unit).
float musicYaw(const CommandCall& call, int index) {
  // An argument of 9000 is 90 degrees, about 1.571 radians; the pitch beside it is read in plain
  // degrees.
  return call.numberOr(index, 0) * PercentToFraction * DegreesToRadians;
}

uint8_t flagOr(const CommandCall& call, int index, int fallback) {
  return call.integerOr(index, fallback) != 0 ? 1 : 0;
}

}  // namespace

// The play commands need their file name; without one they log the count message and
// play nothing.

int commandPlaySound(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptNames(1)) return 0;
  engine->PlaySound(call.text(1), call.percentOr(2, 100), call.integerOr(3, 1), 0, 0, 0);
  return 0;
}

int commandPlay3DSound(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptNames(1)) return 0;
  // The angles come before volume and count, which therefore move to arguments 4 and 5. PLAY_SOUND
  // passes 0 for the flag and both angles.
  engine->PlaySound(call.text(1), call.percentOr(4, 100), call.integerOr(5, 1), 1,
                    call.degreesOr(2, 0), call.degreesOr(3, 90));
  return 0;
}

int commandStopSound(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0, 1}, "number of parameters error")) return 0;
  if (call.count() == 0) {
    engine->StopAllSounds();
  } else {
    engine->StopSound(call.text(1));
  }
  return 0;
}

int commandPlayMusic(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptNames(1)) return 0;
  // The script gives the play count last, as argument 6, but the engine takes it third, before the
  // flag and angles.
  engine->PlayMusic(call.text(1), call.numberOr(2, 1), call.integerOr(6, 1), flagOr(call, 3, 0),
                    musicYaw(call, 4), call.degreesOr(5, 90));
  return 0;
}

int commandStopMusic(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0}, "number of parameters error")) return 0;
  engine->StopMusic();
  return 0;
}

int commandSetMusicVolume(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  // No count is checked, so a bare SET_MUSIC_VOLUME applies volume 1, flag 0, yaw 0 and pitch 90
  // degrees.
  engine->SetMusicVolume(call.numberOr(1, 1), flagOr(call, 2, 0), musicYaw(call, 3),
                         call.degreesOr(4, 90));
  return 0;
}

}  // namespace script

/*
 * Three handlers that read their arguments through a CommandCall and hand view angles to the
 * engine. Each checks the argument count first, and a wrong count or an argument that does not
 * evaluate ends the command. They return 0 on every path, so a view command does not stop the
 * block.
 */
#include "script/view_commands.h"

#include "script/command_arguments.h"

namespace script {

int commandSetViewAngle(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({2, 3}, "number of parameters error (2 or 3)")) return 0;
  // Applied one by one: an argument that does not evaluate ends the command, the angles
  // before it stay set.
  for (int index = 1; index <= call.count(); ++index) {
    // A blank leaves its angle alone: with the first argument empty, only the pitch is set.
    if (call.isBlank(index)) continue;
    float angle = 0;
    if (!call.degrees(index, &angle)) return 0;
    if (index == 1) {
      engine->SetViewYaw(angle);
    } else if (index == 2) {
      engine->SetViewPitch(angle);
    } else {
      engine->SetViewFov(angle);
    }
  }
  return 0;
}

int commandSetViewClip(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({2}, "number of parameters error (2)")) return 0;
  float yawSpan = 0, pitchSpan = 0;
  // Both spans are read before the engine call, so a failure in either leaves the clip unchanged.
  if (!call.degrees(1, &yawSpan) || !call.degrees(2, &pitchSpan)) return 0;
  engine->SetViewClip(yawSpan, pitchSpan);
  return 0;
}

int commandInterpolateView(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({4}, "number of parameters error (4)")) return 0;
  float yaw = 0, pitch = 0, fov = 0, seconds = 1;
  // Has to come before the arguments are read, as it supplies the angles that blank arguments
  // keep.
  engine->GetView(&yaw, &pitch, &fov);
  if (!call.degrees(1, &yaw) || !call.degrees(2, &pitch) || !call.degrees(3, &fov) ||
      !call.number(4, &seconds)) {
    return 0;
  }
  engine->InterpolateView(yaw, pitch, fov, seconds);
  return 0;
}

}  // namespace script

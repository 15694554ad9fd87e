#pragma once
// View commands of the engine command table. Angles are given in degrees.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// SET_VIEW_ANGLE (yaw, pitch [, field of view]): each non-empty angle is applied in turn.
int commandSetViewAngle(EngineInterface* engine, int line, int argc, char** argv);
// SET_VIEW_CLIP (yaw span, pitch span): SetViewClip.
int commandSetViewClip(EngineInterface* engine, int line, int argc, char** argv);
// INTERPOLATE_VIEW (yaw, pitch, field of view, seconds): moves the view from where it is;
// empty angles keep the current ones, an empty duration is 1 second.
int commandInterpolateView(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script

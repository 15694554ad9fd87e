#pragma once
// Sound and music commands of the engine command table. Volumes of sounds are given in
// percent, of music as a fraction; angles in degrees, the music's yaw in hundredths of a
// degree. Optional numbers that do not evaluate keep their defaults and arguments beyond
// those listed are ignored. A play count of 0 loops until stopped.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// PLAY_SOUND (file [, volume % = 100 [, play count = 1]]).
int commandPlaySound(EngineInterface* engine, int line, int argc, char** argv);
// PLAY_3DSOUND (file [, yaw = 0 [, pitch = 90 [, volume % = 100 [, play count = 1]]]]).
int commandPlay3DSound(EngineInterface* engine, int line, int argc, char** argv);
// STOP_SOUND ([file]): that sound, or every sound when no name is given.
int commandStopSound(EngineInterface* engine, int line, int argc, char** argv);
// PLAY_MUSIC (file [, volume = 1 [, 3D flag = 0 [, yaw = 0 [, pitch = 90 [, count = 1]]]]]).
int commandPlayMusic(EngineInterface* engine, int line, int argc, char** argv);
// STOP_MUSIC: StopMusic.
int commandStopMusic(EngineInterface* engine, int line, int argc, char** argv);
// SET_MUSIC_VOLUME ([volume = 1 [, 3D flag = 0 [, yaw = 0 [, pitch = 90]]]]).
int commandSetMusicVolume(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script

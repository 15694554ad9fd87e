#pragma once
// The game commands the shell adds to the script language (levels, the countdown, delayed
// sounds, the light overlay, the quit page, view limits, save slots, stored values) and
// the two callbacks it gives the engine. Command handlers and callbacks receive only the
// engine: they work on the shell state attached to it.

#include <cstdint>
#include <string>

#include "engine/engine_interface.h"

struct ShellState;

// The 22 game commands in their fixed order, ended by an entry with a null name.
extern const GameCommand GameCommandTable[23];

// Makes `state` the shell state of the commands and callbacks run with `engine` (null
// detaches it); handlers run with any other engine do nothing.
void attachShellState(EngineInterface* engine, ShellState* state);
// The state attached to `engine`, or null (also for a null engine).
ShellState* attachedShellState(EngineInterface* engine);

// Run first in every frame: the save keys, the countdown, the pending sounds and the view
// pitch limits, in that order. Always 0 (the frame goes on).
int ShellFrameCallback(EngineInterface* engine);
// Lights the finished software frame with the light image, if there is one. Always 0.
int LightOverlayCallback(EngineInterface* engine, void* pixels, int pitch, int bits);

// ---- Pieces of the callbacks and commands, shared between their files ----
// The ambient sound's volume (PLAY_AMB, and ENTER_LEVEL when it starts it again).
constexpr float AmbientVolume = 1.0f;
// The C library's conversions of an argument: the leading number, 0 when there is none
// (integers out of range are clamped).
int leadingInt(const char* text);
float leadingFloat(const char* text);
// The system's millisecond tick count.
uint32_t systemMilliseconds(const ShellState& state);
// Stops the countdown: "can_save" 1, its picture cleared, its sprites unloaded.
void stopCountdown(EngineInterface& engine, ShellState& state);
// The frame steps.
void stepSaveKeys(EngineInterface& engine, ShellState& state);
void stepCountdown(EngineInterface& engine, ShellState& state);
void applyPitchLimits(EngineInterface& engine, const ShellState& state);

// The save-slot commands (save_slots.cpp).
int commandSaveSlot(EngineInterface* engine, int line, int argc, char** argv);
int commandLoadSlot(EngineInterface* engine, int line, int argc, char** argv);
int commandTestSlot(EngineInterface* engine, int line, int argc, char** argv);
int commandEnterLevel(EngineInterface* engine, int line, int argc, char** argv);
int commandLeaveSave(EngineInterface* engine, int line, int argc, char** argv);
int commandStoreState(EngineInterface* engine, int line, int argc, char** argv);
int commandRetrieveState(EngineInterface* engine, int line, int argc, char** argv);

// The folder for save files: the start directory when files can be created there,
// otherwise $XDG_DATA_HOME/panoplay/GAME (GAME the start directory's last folder name).
std::string chooseSavesDirectory(const std::string& startDirectory);

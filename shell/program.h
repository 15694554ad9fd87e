#pragma once
// The panoplay program: the platform chosen on the command line, the game shell on it, and
// the developer outputs (log, variables, frames) attached to the engine.

#include <vector>

#include "platform/platform.h"
#include "shell/program_options.h"
#include "shell/replay.h"

// Runs the program; its exit code (0 normal end, -1 when the engine could not start,
// 1 for other start-up failures, each reported on standard error).
int runProgram(const ProgramOptions& options);

// The messages that replay `events` on the headless platform, each with the frame before
// which it arrives; button flag words follow the buttons held.
struct ScheduledMessage {
  uint64_t frame;
  platform::Message message;
};
std::vector<ScheduledMessage> replayMessages(const std::vector<ReplayEvent>& events);

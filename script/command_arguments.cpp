/*
 * Checks and evaluates the arguments of one script command for its handler. Text goes to the
 * engine's EvaluateToken, and the methods differ in what they do when that fails: the required
 * readers log the line and return false, while the ones ending in Or quietly fall back. Handlers
 * check the count first, then read values.
 */
#include "script/command_arguments.h"

#include "script/values.h"

namespace script {

bool CommandCall::acceptCount(std::initializer_list<int> accepted, const char* wording) const {
  for (int count : accepted) {
    if (count == this->count()) return true;
  }
  logCountError(wording);
  return false;
}

bool CommandCall::acceptNames(int count) const {
  for (int index = 1; index <= count; ++index) {
    // An argument given as an empty string fails just like an absent one, and the first such
    // argument ends the check with a single message.
    if (isBlank(index)) {
      logCountError("number of parameters error");
      return false;
    }
  }
  return true;
}

void CommandCall::logCountError(const char* wording) const {
  engine_->Log("!Line %d: %s - %s", line_, name(), wording);
}

bool CommandCall::number(int index, float* value) const {
  if (engine_->EvaluateToken(text(index), value)) return true;
  engine_->Log("!Line %d: unknown token '%s'", line_, text(index));
  return false;
}

bool CommandCall::integer(int index, int* value) const {
  // A blank argument succeeds without writing, so the caller's initial value serves as the
  // default.
  if (isBlank(index)) return true;
  float number = 0;
  if (!this->number(index, &number)) return false;
  *value = truncateToInt(number);
  return true;
}

bool CommandCall::degrees(int index, float* value) const {
  if (isBlank(index)) return true;
  float number = 0;
  if (!this->number(index, &number)) return false;
  *value = number * DegreesToRadians;
  return true;
}

bool CommandCall::oneInteger(int* value) const {
  return acceptCount({1}, "number of parameters error (1)") && integer(1, value);
}

float CommandCall::numberOr(int index, float fallback) const {
  float value = fallback;
  // Evaluation may succeed without giving a value, as for an empty argument, so value has to start
  // out as the fallback.
  if (!engine_->EvaluateToken(text(index), &value)) return fallback;
  return value;
}

int CommandCall::integerOr(int index, int fallback) const {
  float value = static_cast<float>(fallback);
  if (!engine_->EvaluateToken(text(index), &value)) return fallback;
  return truncateToInt(value);
}

// The fallback is converted as well: pass 90, not 1.57, for a right angle.
float CommandCall::degreesOr(int index, float fallbackDegrees) const {
  return numberOr(index, fallbackDegrees) * DegreesToRadians;
}

float CommandCall::percentOr(int index, float fallbackPercent) const {
  return numberOr(index, fallbackPercent) * PercentToFraction;
}

}  // namespace script

// The input step of the main loop: the cursor step, then the keyboard step. The cursor
// modes, the engine's keys and the jump keys come with the input work; until then the step
// takes the mouse movement so that it never accumulates.

#include "engine/engine.h"

void Engine::cursorStep() {
  mouseMoveX_ = mouseMoveY_ = 0;
}

void Engine::keyboardStep() {}

void Engine::drawZoneEditor() {}

void Engine::drawOverlay(bool /*opaqueText*/) {}

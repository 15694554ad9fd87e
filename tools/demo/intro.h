#pragma once
// The demo game's intro movie: a slow pan across the hall with the game's title fading in,
// and a chime we synthesise, played once before the first scene (Escape or Space skips it).

#include <cstdint>
#include <vector>

namespace demo {

inline constexpr const char* kIntroMovie = "intro.kine";
inline constexpr int kIntroFrames = 30;
inline constexpr float kIntroFramesPerSecond = 10;

// The movie file's bytes (the same on every run).
std::vector<uint8_t> introMovie();

}  // namespace demo

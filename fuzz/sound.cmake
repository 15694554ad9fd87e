# The WAV loader on any bytes: parsed, and loaded into a headless sound buffer.
panoplay_add_fuzzer(fuzz_wav
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/fuzz_wav.cpp
  LIBS panoplay_sound panoplay_platform_audio)

# The sound system's heaviest load: 127 positional sounds and music, mixed in real time.
panoplay_add_benchmark(sound_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/sound_bench.cpp
  LIBS panoplay_sound panoplay_platform_audio)

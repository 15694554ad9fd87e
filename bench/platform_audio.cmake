# The sound mixer with 128 buffers, at the output rate and resampled.
panoplay_add_benchmark(platform_audio_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_audio/mixer_bench.cpp
  LIBS panoplay_platform_audio)

# The sound mixer: headless on the virtual clock, and SDL through its disk audio driver.
panoplay_add_test(platform_audio_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/platform_audio/headless_mixer_test.cpp
  LIBS panoplay_platform_audio)
panoplay_add_test(platform_audio_sdl_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/platform_audio/sdl_disk_audio_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/lsan_options.cpp
  LIBS panoplay_platform_audio)

# The sound system: WAV parsing and sample conversion, the channels over the headless mixer, WAV files made by
# real tools, and positional sound through SDL's disk audio driver.
panoplay_add_test(sound_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sound/wave_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/sample_conversion_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/sound_system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/wave_tools_test.cpp
  LIBS panoplay_sound panoplay_platform_audio)
panoplay_add_test(sound_disk_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/sound_disk_audio_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/lsan_options.cpp
  LIBS panoplay_sound panoplay_platform_audio)

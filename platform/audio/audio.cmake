# The sound mixer with its SDL and headless devices.
add_library(panoplay_platform_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/resampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless_sound_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_sound_device.cpp)
target_link_libraries(panoplay_platform_audio
  PUBLIC panoplay_options Threads::Threads
  PRIVATE PkgConfig::SDL2)
# The mixing loops are written for the vectoriser, which -O2 runs only in its cheapest form.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/resampler.cpp ${CMAKE_CURRENT_LIST_DIR}/voice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer.cpp
  PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
target_link_libraries(panoplay_platform INTERFACE panoplay_platform_audio)
